// A TGfx that draws nothing and records every call, so renderer tests can
// check what was drawn, where, in which colour and in which order.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gfx/CribGfx.h"

namespace pegloft::testing {

enum class TOp {
  FillRect,
  FillRectAlpha,
  FillRoundRect,
  StrokeRoundRect,
  FillCircle,
  StrokeCircle,
  DrawLine,
  FillPolygon,
  DrawText,
  DrawCard,
  DrawPicture,
  SetClip,
  ResetClip
};

// One recorded call. Rectangles use X, Y, W, H; circles X, Y (centre) and R;
// lines X, Y to X2, Y2. Unused fields keep their defaults.
struct TCall {
  TOp Op = TOp::FillRect;
  int Color = -1;
  double X = 0, Y = 0, W = 0, H = 0;
  double X2 = 0, Y2 = 0;
  double R = 0;       // corner radius or circle radius
  double Width = 0;   // stroke width
  double Alpha = 0;   // FillRectAlpha
  std::string Text;   // DrawText
  TTextAlign Align = taLeft;
  bool Bold = false;
  double Size = 0;
  int Card = -1;  // DrawCard card or DrawPicture picture
  TPointFArray Points;

  TRectF Rect() const { return RectF(X, Y, W, H); }
};

class TRecordingGfx : public TGfx {
 public:
  std::vector<TCall> Calls;
  // Text widths are a fixed advance per character times the size, so a test
  // can compute exactly which sizes fit.
  double CharAdvance = 0.5;
  double BoldAdvance = 0.55;

  void FillRect(int color, double x, double y, double w, double h) override {
    Add({.Op = TOp::FillRect, .Color = color, .X = x, .Y = y, .W = w, .H = h});
  }
  void FillRectAlpha(int color, double x, double y, double w, double h, double alpha) override {
    Add({.Op = TOp::FillRectAlpha, .Color = color, .X = x, .Y = y, .W = w, .H = h, .Alpha = alpha});
  }
  void FillRoundRect(int color, double x, double y, double w, double h, double radius) override {
    Add({.Op = TOp::FillRoundRect, .Color = color, .X = x, .Y = y, .W = w, .H = h, .R = radius});
  }
  void StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                       double width) override {
    Add({.Op = TOp::StrokeRoundRect,
         .Color = color,
         .X = x,
         .Y = y,
         .W = w,
         .H = h,
         .R = radius,
         .Width = width});
  }
  void FillCircle(int color, double cx, double cy, double r) override {
    Add({.Op = TOp::FillCircle, .Color = color, .X = cx, .Y = cy, .R = r});
  }
  void StrokeCircle(int color, double cx, double cy, double r, double width) override {
    Add({.Op = TOp::StrokeCircle, .Color = color, .X = cx, .Y = cy, .R = r, .Width = width});
  }
  void DrawLine(int color, double x1, double y1, double x2, double y2, double width) override {
    Add({.Op = TOp::DrawLine,
         .Color = color,
         .X = x1,
         .Y = y1,
         .X2 = x2,
         .Y2 = y2,
         .Width = width});
  }
  void FillPolygon(const TPointFArray& points, int color) override {
    Add({.Op = TOp::FillPolygon, .Color = color, .Points = points});
  }
  void DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x,
                double y, double size) override {
    Add({.Op = TOp::DrawText,
         .Color = color,
         .X = x,
         .Y = y,
         .Text = text,
         .Align = align,
         .Bold = bold,
         .Size = size});
  }
  double TextWidth(const std::string& text, bool bold, double size) override {
    return static_cast<double>(text.size()) * (bold ? BoldAdvance : CharAdvance) * size;
  }
  void DrawCard(int card, double x, double y, double w, double h) override {
    Add({.Op = TOp::DrawCard, .X = x, .Y = y, .W = w, .H = h, .Card = card});
  }
  void DrawPicture(int picture, double x, double y, double w, double h) override {
    Add({.Op = TOp::DrawPicture, .X = x, .Y = y, .W = w, .H = h, .Card = picture});
  }
  void SetClip(double x, double y, double w, double h) override {
    Add({.Op = TOp::SetClip, .X = x, .Y = y, .W = w, .H = h});
  }
  void ResetClip() override { Add({.Op = TOp::ResetClip}); }

  // Queries over the record.
  std::vector<TCall> Find(TOp op) const {
    return Where([op](const TCall& c) { return c.Op == op; });
  }
  std::vector<TCall> Where(const std::function<bool(const TCall&)>& pred) const {
    std::vector<TCall> out;
    for (const TCall& c : Calls) {
      if (pred(c)) out.push_back(c);
    }
    return out;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const TCall& c : Calls) {
      if (c.Op == TOp::DrawText) out.push_back(c.Text);
    }
    return out;
  }
  // The first DrawText of exactly this text, or nullptr.
  const TCall* Text(const std::string& text) const {
    for (const TCall& c : Calls) {
      if (c.Op == TOp::DrawText && c.Text == text) return &c;
    }
    return nullptr;
  }
  // Index of the first call matching pred, or -1: to check drawing order.
  int IndexOf(const std::function<bool(const TCall&)>& pred) const {
    for (std::size_t i = 0; i < Calls.size(); ++i) {
      if (pred(Calls[i])) return static_cast<int>(i);
    }
    return -1;
  }
  void Clear() { Calls.clear(); }

 private:
  void Add(TCall call) { Calls.push_back(std::move(call)); }
};

}  // namespace pegloft::testing
