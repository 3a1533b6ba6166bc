// Painting helpers shared by every campaign picture: smooth outlines from a
// few points, gradient fills lit from one side, soft (blurred) layers and a
// small seeded generator for the scattered details. Nothing here reads a
// font or an outside image, so the pictures come out the same everywhere.
#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace pictureart {

// 0xRRGGBB, the way the game writes its colours.
QColor Hex(int rgb, int alpha = 255);
// a + (b - a) * t per channel, alpha included.
QColor Mix(const QColor& a, const QColor& b, double t);
QColor WithAlpha(const QColor& c, double alpha);

// The game's palette, which every picture is lit to sit beside.
namespace palette {
inline const QColor kNight = QColor(0x14, 0x18, 0x1E);
inline const QColor kPanel = QColor(0x22, 0x2B, 0x38);
inline const QColor kGold = QColor(0xD7, 0xA2, 0x3A);
inline const QColor kCream = QColor(0xE9, 0xE2, 0xD0);
inline const QColor kEmber = QColor(0xF0, 0x9A, 0x3E);
}  // namespace palette

// The key light comes from the upper left in every picture (a lamp or the
// last of the dusk), so the whole set is shaded alike.
inline const QPointF kKeyLight(-0.55, -0.83);

// Park and Miller's minimal standard generator: scattered details (stars,
// moss, leaves) land in the same places on every run.
class TRng {
 public:
  explicit TRng(uint32_t seed) : state_(seed % 2147483646u + 1) {}
  double Unit();  // 0 <= x < 1
  double Range(double lo, double hi) { return lo + (hi - lo) * Unit(); }

 private:
  uint64_t state_;
};

// An outline point; a sharp one is a corner, the others are passed through
// smoothly (Catmull-Rom turned into cubic Beziers).
struct TNode {
  QPointF p;
  bool sharp = false;
};
using TNodes = std::vector<TNode>;

QPainterPath Smooth(const TNodes& nodes, bool closed = true, double tension = 1.0);
// A closed outline symmetric about x = 0 from its right half, listed from
// the top centre down to the bottom centre (both ends on x = 0).
QPainterPath Mirrored(const TNodes& rightHalf);
// The same nodes reflected about x = 0.
TNodes Flip(const TNodes& nodes);
QPainterPath Ellipse(QPointF c, double rx, double ry);

// Gradient stops as (position 0..1, colour).
using TStops = std::initializer_list<std::pair<double, QColor>>;
void FillLinear(QPainter& p, const QPainterPath& path, QPointF from, QPointF to, TStops stops);
void FillRadial(QPainter& p, const QPainterPath& path, QPointF centre, double radius, TStops stops);
void FillFlat(QPainter& p, const QPainterPath& path, const QColor& color);

// A soft round light or shadow: colour at the centre fading to nothing at
// rx, ry. Composes with whatever clip is set.
void Glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& color);

// Paints whatever `draw` paints (with the painter's current transform) into
// a separate layer, blurs it by `radius` pixels and lays it over the canvas
// at `opacity`: soft shadows, mist, smoke and light spill.
void Soft(QPainter& p, double radius, double opacity, const std::function<void(QPainter&)>& draw);

// Shades `path` as a rounded form lit from `light` (a direction, roughly
// unit length): a darker edge away from the light and a rim of `rim` on the
// lit side. Call after filling the path with its base colour.
void Form(QPainter& p, const QPainterPath& path, QPointF light, const QColor& shadow,
          const QColor& rim, double depth);

// A stroke with round ends.
void Stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width);
void Line(QPainter& p, QPointF a, QPointF b, const QColor& color, double width);

// Short curved strokes scattered inside `area`, for fur; each points away
// from `flow` (where the fur grows from), give or take `spread` radians.
void FurStrokes(QPainter& p, const QPainterPath& area, TRng& rng, int count, double length,
                const QColor& color, double width, QPointF flow, double spread);

// Letters as strokes in a box one unit high, for the few words painted on
// signs (only the letters those words use).
void StrokeWord(QPainter& p, const char* word, QPointF topLeft, double height, const QColor& color,
                double width);

}  // namespace pictureart
