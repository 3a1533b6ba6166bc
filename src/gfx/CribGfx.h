// The one drawing interface every screen goes through, with its colour
// helpers; its points and rectangles are the controller's. No toolkit here:
// tests record calls instead.
#pragma once

#include <functional>
#include <string>

#include "campaign/CribPicture.h"
#include "core/CribGeometry.h"

namespace pegloft {

enum TTextAlign { taLeft, taCenter, taRight };

// Colours are 0xRRGGBB; there is no alpha in a colour.
class TGfx {
 public:
  virtual ~TGfx() = default;
  virtual void FillRect(int color, double x, double y, double w, double h) = 0;
  virtual void FillRectAlpha(int color, double x, double y, double w, double h, double alpha) = 0;
  virtual void FillRoundRect(int color, double x, double y, double w, double h, double radius) = 0;
  virtual void StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                               double width) = 0;
  virtual void FillCircle(int color, double cx, double cy, double r) = 0;
  virtual void StrokeCircle(int color, double cx, double cy, double r, double width) = 0;
  virtual void DrawLine(int color, double x1, double y1, double x2, double y2, double width) = 0;
  virtual void FillPolygon(const TPointFArray& points, int color) = 0;
  virtual void DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x,
                        double y, double size) = 0;
  virtual double TextWidth(const std::string& text, bool bold, double size) = 0;
  virtual void DrawCard(int card, double x, double y, double w, double h) = 0;
  virtual void DrawPicture(int picture, double x, double y, double w, double h) = 0;
  virtual void SetClip(double x, double y, double w, double h) = 0;
  virtual void ResetClip() = 0;

  using TDraw = std::function<void(TGfx&)>;
  // A part of the screen that stays the same from frame to frame: what draw
  // draws, all inside bounds, where until now only the plain background
  // colour shows. A backend may keep it as an image, named by name and keyed
  // by every call draw makes (and the size it has on the screen), and copy
  // that while the calls stay the same; drawing it directly, as here, gives
  // the same pixels.
  virtual void Layer(const std::string& name, const TRectF& bounds, int background,
                     const TDraw& draw) {
    (void)name, (void)bounds, (void)background;
    draw(*this);
  }
};

constexpr int RGB(int r, int g, int b) { return (r << 16) | (g << 8) | b; }
int MixColor(int a, int b, double t);
// Nearest integer, ties to even: the one rounding of every drawing rule.
long RoundEven(double v);

}  // namespace pegloft
