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
  double R = 0;      // corner radius or circle radius
  double Width = 0;  // stroke width
  double Alpha = 0;  // FillRectAlpha
  std::string Text;  // DrawText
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
    AddRect(TOp::FillRect, color, x, y, w, h);
  }
  void FillRectAlpha(int color, double x, double y, double w, double h, double alpha) override {
    AddRect(TOp::FillRectAlpha, color, x, y, w, h).Alpha = alpha;
  }
  void FillRoundRect(int color, double x, double y, double w, double h, double radius) override {
    AddRect(TOp::FillRoundRect, color, x, y, w, h).R = radius;
  }
  void StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                       double width) override {
    TCall& k = AddRect(TOp::StrokeRoundRect, color, x, y, w, h);
    k.R = radius;
    k.Width = width;
  }
  void FillCircle(int color, double cx, double cy, double r) override {
    TCall& k = Add(TOp::FillCircle, color);
    k.X = cx;
    k.Y = cy;
    k.R = r;
  }
  void StrokeCircle(int color, double cx, double cy, double r, double width) override {
    TCall& k = Add(TOp::StrokeCircle, color);
    k.X = cx;
    k.Y = cy;
    k.R = r;
    k.Width = width;
  }
  void DrawLine(int color, double x1, double y1, double x2, double y2, double width) override {
    TCall& k = Add(TOp::DrawLine, color);
    k.X = x1;
    k.Y = y1;
    k.X2 = x2;
    k.Y2 = y2;
    k.Width = width;
  }
  void FillPolygon(const TPointFArray& points, int color) override {
    Add(TOp::FillPolygon, color).Points = points;
  }
  void DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x, double y,
                double size) override {
    TCall& k = Add(TOp::DrawText, color);
    k.Text = text;
    k.Align = align;
    k.Bold = bold;
    k.X = x;
    k.Y = y;
    k.Size = size;
  }
  double TextWidth(const std::string& text, bool bold, double size) override {
    return static_cast<double>(text.size()) * (bold ? BoldAdvance : CharAdvance) * size;
  }
  void DrawCard(int card, double x, double y, double w, double h) override {
    AddRect(TOp::DrawCard, -1, x, y, w, h).Card = card;
  }
  void DrawPicture(int picture, double x, double y, double w, double h) override {
    AddRect(TOp::DrawPicture, -1, x, y, w, h).Card = picture;
  }
  void SetClip(double x, double y, double w, double h) override {
    AddRect(TOp::SetClip, -1, x, y, w, h);
  }
  void ResetClip() override { Add(TOp::ResetClip, -1); }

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
  TCall& Add(TOp op, int color) {
    TCall& k = Calls.emplace_back();
    k.Op = op;
    k.Color = color;
    return k;
  }
  TCall& AddRect(TOp op, int color, double x, double y, double w, double h) {
    TCall& k = Add(op, color);
    k.X = x;
    k.Y = y;
    k.W = w;
    k.H = h;
    return k;
  }
};

}  // namespace pegloft::testing
