// A backend that draws nothing and measures text at half its size a byte:
// for running the renderer where only its decisions matter (fuzzing, the
// sizes a paint asks for).
#pragma once

#include <string>

#include "gfx/CribGfx.h"

namespace pegloft {

class TNullGfx : public TGfx {
 public:
  void FillRect(int, double, double, double, double) override {}
  void FillRectAlpha(int, double, double, double, double, double) override {}
  void FillRoundRect(int, double, double, double, double, double) override {}
  void StrokeRoundRect(int, double, double, double, double, double, double) override {}
  void FillCircle(int, double, double, double) override {}
  void StrokeCircle(int, double, double, double, double) override {}
  void DrawLine(int, double, double, double, double, double) override {}
  void FillPolygon(const TPointFArray&, int) override {}
  void DrawText(const std::string&, int, TTextAlign, bool, double, double, double) override {}
  double TextWidth(const std::string& text, bool, double size) override {
    return 0.5 * size * static_cast<double>(text.size());
  }
  void DrawCard(int, double, double, double, double) override {}
  void DrawPicture(int, double, double, double, double) override {}
  void SetClip(double, double, double, double) override {}
  void ResetClip() override {}
};

}  // namespace pegloft
