// Drawing calls kept as data: what one paint of the screen draws. Two paints
// are compared to find where they differ, so a frame repaints only that, and
// a list is replayed onto a backend, whole or only where it meets a rectangle.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "gfx/CribGfx.h"

namespace pegloft {

enum class TGfxOpKind : uint8_t {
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
  Layer
};

struct TGfxClip {
  bool On = false;
  TRectF Rect;
};

// One call. N holds its numbers in the order TGfx takes them, after the
// colour: a rectangle's X, Y, W, H, then its radius, alpha and stroke width;
// a circle's CX, CY, R, width; a line's X1, Y1, X2, Y2, width; a text's X, Y,
// size; a card's or picture's X, Y, W, H; a layer's bounds.
struct TGfxOp {
  TGfxOpKind Kind = TGfxOpKind::FillRect;
  uint8_t Align = 0;
  bool Bold = false;
  int Color = 0;  // the colour; the card or picture; a layer's background
  double N[6] = {};
  std::string Text;    // the text drawn; a layer's name
  uint32_t First = 0;  // FillPolygon: its first point in Points()
  uint32_t Count = 0;  // FillPolygon: its points; Layer: the calls inside it, which follow it
  TGfxClip Clip;       // the clip it is drawn under
  TRectF Bounds;       // logical pixels it may change, within its clip; empty when none
};

class TGfxList;

// A backend that draws recorded layers itself (from an image it keeps).
class TLayerTarget {
 public:
  virtual ~TLayerTarget() = default;
  // Draws the layer recorded at index at of list; its calls follow it there.
  virtual void DrawLayer(const TGfxList& list, size_t at) = 0;
};

class TGfxList final : public TGfx {
 public:
  // Text is measured by measure, the backend the list will be drawn on, so
  // that wrapping and fitting come out as they will look. Without one, text
  // measures 0 pixels.
  explicit TGfxList(TGfx* measure = nullptr) : measure_(measure) {}
  void SetMeasure(TGfx* measure) { measure_ = measure; }

  // Forgets every call, keeping the memory for the next paint.
  void Clear();
  const std::vector<TGfxOp>& Ops() const { return ops_; }
  const std::vector<TPointF>& Points() const { return points_; }
  size_t Size() const { return ops_.size(); }

  void FillRect(int color, double x, double y, double w, double h) override;
  void FillRectAlpha(int color, double x, double y, double w, double h, double alpha) override;
  void FillRoundRect(int color, double x, double y, double w, double h, double radius) override;
  void StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                       double width) override;
  void FillCircle(int color, double cx, double cy, double r) override;
  void StrokeCircle(int color, double cx, double cy, double r, double width) override;
  void DrawLine(int color, double x1, double y1, double x2, double y2, double width) override;
  void FillPolygon(const TPointFArray& points, int color) override;
  void DrawText(const std::string& text, int color, TTextAlign align, bool bold, double x, double y,
                double size) override;
  double TextWidth(const std::string& text, bool bold, double size) override;
  void DrawCard(int card, double x, double y, double w, double h) override;
  void DrawPicture(int picture, double x, double y, double w, double h) override;
  void SetClip(double x, double y, double w, double h) override;
  void ResetClip() override;
  void Layer(const std::string& name, const TRectF& bounds, int background,
             const TDraw& draw) override;

  // Draws the calls onto g in their order, with their clips, and leaves g
  // without a clip. With only, calls whose bounds miss it are left out (g
  // should be clipped to it). Layers go to layers when given, else their
  // calls are drawn in place.
  void Replay(TGfx& g, const TRectF* only = nullptr, TLayerTarget* layers = nullptr) const;
  // The same for the calls from begin up to end.
  void Replay(TGfx& g, size_t begin, size_t end, const TRectF* only = nullptr,
              TLayerTarget* layers = nullptr) const;
  // out becomes a list of the calls from begin up to end.
  void CopyTo(size_t begin, size_t end, TGfxList& out) const;

 private:
  TGfxOp& Add(TGfxOpKind kind, int color, std::initializer_list<double> numbers, TRectF bounds);
  void ReplayRange(TGfx& g, size_t begin, size_t end, const TRectF* only, TLayerTarget* layers,
                   TGfxClip& applied) const;

  TGfx* measure_ = nullptr;
  std::vector<TGfxOp> ops_;
  std::vector<TPointF> points_;
  TGfxClip clip_;
};

// Whether the calls a[aBegin, aEnd) draw exactly what b[bBegin, bEnd) draws.
bool SameCalls(const TGfxList& a, size_t aBegin, size_t aEnd, const TGfxList& b, size_t bBegin,
               size_t bEnd);

// Rectangles, in logical pixels, outside which painting after gives the
// same pixels as painting before: the part of the screen a frame repaints.
std::vector<TRectF> Damage(const TGfxList& before, const TGfxList& after);

}  // namespace pegloft
