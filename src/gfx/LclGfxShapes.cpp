// The Qt backend's shapes: rounded rectangles, circles, lines and polygons,
// small ones stamped from images kept by their pixel box, large polygons
// filled in bands.
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <algorithm>
#include <cmath>

#include "gfx/LclGfx.h"
#include "gfx/LclGfxPixels.h"

namespace pegloft {

using namespace lcl;

namespace {

// Shapes up to this size are stamped from cached images; the cache starts
// afresh when it would hold more than this many bytes.
constexpr int kMaxStampSide = 256;
constexpr size_t kMaxStampPoints = 64;
// Line bodies are stamped only up to this area: a long diagonal line is
// mostly transparent box, and blitting that costs more than drawing it.
constexpr int kMaxLineStampArea = 64 * 64;
constexpr int kMaxPolygonStampArea = kMaxStampSide * kMaxStampSide;
constexpr size_t kMaxStampBytes = 16u << 20;

// Strokes stay inside the shape's pixel box: the outer edge of an outline is
// the edge of the same shape filled, and every pen width lands on whole pixels.
QRectF StrokeBox(const QRect& box, int pen) {
  const double half = pen / 2.0;
  return QRectF(box.x() + half, box.y() + half, box.width() - pen, box.height() - pen);
}

}  // namespace

size_t TLclGfx::TShapeHash::operator()(const TShapeKey& k) const {
  uint64_t v = k.shape;
  for (int part : {k.color, k.w, k.h, k.corner, k.pen})
    v = v * 1000003u + static_cast<uint32_t>(part);
  return std::hash<uint64_t>()(v);
}

namespace {

// Draws a shape of the cache's kind into its box at `at`.
void PaintShape(QPainter& p, bool ellipse, const QColor& color, QRect box, int corner, int pen) {
  // An outline as wide as half the box covers all of it.
  if (pen * 2 >= std::min(box.width(), box.height())) pen = 0;
  if (pen == 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
  } else {
    p.setPen(QPen(color, pen, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::NoBrush);
  }
  const QRectF geom = pen ? StrokeBox(box, pen) : QRectF(box);
  if (ellipse) {
    p.drawEllipse(geom);
  } else {
    const double r = std::max(0.0, corner / 2.0 - pen / 2.0);
    p.drawRoundedRect(geom, r, r);
  }
}

}  // namespace

const QImage& TLclGfx::Stamp(const TShapeKey& key) {
  auto it = stamps_.find(key);
  if (it != stamps_.end()) return it->second;
  ReserveStamp(static_cast<size_t>(key.w) * key.h * 4);
  QImage img(key.w, key.h, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  PaintShape(p, key.shape == shEllipse, ToColor(key.color), QRect(0, 0, key.w, key.h), key.corner,
             key.pen);
  p.end();
  return stamps_.emplace(key, std::move(img)).first->second;
}

void TLclGfx::ReserveStamp(size_t bytes) {
  if (stampBytes_ + bytes > kMaxStampBytes) {
    stamps_.clear();
    pathStamps_.clear();
    stampBytes_ = 0;
  }
  stampBytes_ += bytes;
}

namespace {

// The part of a polygon between lo and hi on one axis (Sutherland-Hodgman).
// Inside the kept slab every point keeps its winding number, so either fill
// rule fills the same pixels there.
QPolygonF ClipSlab(const QPolygonF& in, double lo, double hi, bool alongY) {
  QPolygonF out = in;
  for (const int side : {1, -1}) {  // keep >= lo, then <= hi
    const double bound = side > 0 ? lo : hi;
    const auto inside = [&](const QPointF& p) {
      return side * ((alongY ? p.y() : p.x()) - bound) >= 0;
    };
    QPolygonF next;
    for (int i = 0; i < out.size(); ++i) {
      const QPointF a = out[i], b = out[(i + 1) % out.size()];
      if (inside(a)) next << a;
      if (inside(a) != inside(b)) {
        const double ca = alongY ? a.y() : a.x(), cb = alongY ? b.y() : b.x();
        next << a + (b - a) * ((bound - ca) / (cb - ca));
      }
    }
    out = std::move(next);
  }
  return out;
}

// Qt's anti-aliasing rasterizer slows down sharply on shapes that span many
// rows or reach far off the surface (its cell pool overflows and it starts
// over with a larger one): a ray of the celebration took 0.7 ms. So a large
// polygon is cut to the surface and filled in bands of 32 rows, which costs a
// tenth; band edges lie on pixel rows, so edge pixels differ by at most a
// couple of levels. The outline is traced once over the polygon cut to the
// surface: the cut edges run off the surface, the visible ones are unchanged.
// Bands start at whole multiples of kBand rows of the screen (the canvas's
// row 0 is row originY there), so a polygon is cut alike on any image.
void FillLargePolygon(QPainter& p, const QPolygonF& poly, const QColor& color, int originY) {
  constexpr int kBand = 32;
  constexpr int kMargin = 4;  // the cut edges stay off the surface
  const int w = p.device()->width(), h = p.device()->height();
  const QPolygonF across = ClipSlab(poly, -kMargin, w + kMargin, false);
  if (across.size() < 3) return;
  const QRectF box = across.boundingRect();
  const int visibleTop = static_cast<int>(std::max<double>(-kMargin, std::floor(box.top())));
  const int top =
      static_cast<int>(std::floor((visibleTop + originY) / double(kBand))) * kBand - originY;
  const int bottom = static_cast<int>(std::min<double>(h + kMargin, std::ceil(box.bottom())));
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  for (int y = top; y < bottom; y += kBand) {
    const QPolygonF band =
        ClipSlab(across, std::max(y, visibleTop), std::min(y + kBand, bottom), true);
    if (band.size() >= 3) p.drawPolygon(band);
  }
  const QPolygonF visible = ClipSlab(across, -kMargin, h + kMargin, true);
  if (visible.size() < 2) return;
  p.setPen(QPen(color, 1));
  p.setBrush(Qt::NoBrush);
  p.drawPolygon(visible);
}

}  // namespace

// Draws what `paint` draws within `bounds`: through a cached image when it is
// small (drawing on a small image is far cheaper than on the window-sized one
// in Qt's raster engine, and the next paint reuses it), else directly.
void TLclGfx::Stamped(std::string key, QRect bounds, int maxArea, const TPaintAt& paint) {
  if (static_cast<int64_t>(bounds.width()) * bounds.height() > maxArea ||
      !canvas_->testRenderHint(QPainter::Antialiasing)) {
    return paint(*canvas_, QPoint(0, 0));
  }
  auto it = pathStamps_.find(key);
  if (it == pathStamps_.end()) {
    ReserveStamp(static_cast<size_t>(bounds.width()) * bounds.height() * 4);
    QImage img(bounds.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p, -bounds.topLeft());
    p.end();
    it = pathStamps_.emplace(std::move(key), std::move(img)).first;
  }
  canvas_->drawImage(bounds.topLeft(), it->second);
}

void TLclGfx::Shape(const TShapeKey& key, QPoint at) {
  if (key.w <= 0 || key.h <= 0) return;
  if (key.w <= kMaxStampSide && key.h <= kMaxStampSide &&
      canvas_->testRenderHint(QPainter::Antialiasing)) {
    canvas_->drawImage(at, Stamp(key));
  } else {
    PaintShape(*canvas_, key.shape == shEllipse, ToColor(key.color), QRect(at, QSize(key.w, key.h)),
               key.corner, key.pen);
  }
}

void TLclGfx::RoundRect(int color, double x, double y, double w, double h, double radius, int pen) {
  const QRect box = DeviceRect(x, y, w, h);
  const int corner =
      std::clamp(Px(Dev(radius) * 2), 0, std::max(0, std::min(box.width(), box.height())));
  if (corner == 0 && pen == 0) return canvas_->fillRect(box, ToColor(color));
  Shape({shRoundRect, color & 0xFFFFFF, box.width(), box.height(), corner, pen}, box.topLeft());
}

void TLclGfx::FillRoundRect(int color, double x, double y, double w, double h, double radius) {
  if (canvas_) RoundRect(color, x, y, w, h, radius, 0);
}

void TLclGfx::StrokeRoundRect(int color, double x, double y, double w, double h, double radius,
                              double width) {
  if (canvas_) RoundRect(color, x, y, w, h, radius, DevicePen(width));
}

// The circle's pixel box includes its right and bottom edge pixel (a
// logical pixel: two device pixels at scale 2).
void TLclGfx::Ellipse(int color, double cx, double cy, double r, int pen) {
  const int l = Px(Dev(cx - r)), t = Px(Dev(cy - r));
  const int edge = RoundWithin(scale_, 1, 8);
  Shape(
      {shEllipse, color & 0xFFFFFF, Px(Dev(cx + r)) + edge - l, Px(Dev(cy + r)) + edge - t, 0, pen},
      QPoint(l, t) - origin_);
}

void TLclGfx::FillCircle(int color, double cx, double cy, double r) {
  if (canvas_) Ellipse(color, cx, cy, r, 0);
}

void TLclGfx::StrokeCircle(int color, double cx, double cy, double r, double width) {
  if (canvas_) Ellipse(color, cx, cy, r, DevicePen(width));
}

// Lines run through pixel centres for odd widths and along pixel edges for
// even ones, so every width is crisp; the ends are round. Qt strokes round
// caps slowly, so wide lines are a flat-ended body plus two stamped discs,
// and level or upright ones a plain rectangle.
void TLclGfx::DrawLine(int color, double x1, double y1, double x2, double y2, double width) {
  if (!canvas_) return;
  const int pen = DevicePen(width);
  const QPoint a = DevicePoint(x1, y1), b = DevicePoint(x2, y2);
  const int ax = a.x(), ay = a.y(), bx = b.x(), by = b.y();
  const QColor c = ToColor(color);
  const int back = pen / 2;  // from the line's centre to the body's top or left edge
  if (pen == 1 && (ax == bx || ay == by)) {
    return canvas_->fillRect(QRect(QPoint(std::min(ax, bx), std::min(ay, by)),
                                   QPoint(std::max(ax, bx), std::max(ay, by))),
                             c);
  }
  const double off = pen % 2 ? 0.5 : 0.0;
  const bool aa = canvas_->testRenderHint(QPainter::Antialiasing);
  if (pen == 1 || !aa || pen > kMaxStampSide) {
    canvas_->setPen(QPen(c, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    canvas_->drawLine(QPointF(ax + off, ay + off), QPointF(bx + off, by + off));
    return;
  }
  if (ay == by) {
    canvas_->fillRect(QRect(std::min(ax, bx), ay - back, std::abs(bx - ax), pen), c);
  } else if (ax == bx) {
    canvas_->fillRect(QRect(ax - back, std::min(ay, by), pen, std::abs(by - ay)), c);
  } else {
    const int dx = bx - ax, dy = by - ay, pad = back + 2;
    const QRect bounds = QRect(QPoint(std::min(ax, bx), std::min(ay, by)),
                               QPoint(std::max(ax, bx), std::max(ay, by)))
                             .adjusted(-pad, -pad, pad, pad);
    const int geom[5] = {-1, color & 0xFFFFFF, pen, dx, dy};  // -1: not a point count
    Stamped(std::string(reinterpret_cast<const char*>(geom), sizeof geom), bounds,
            kMaxLineStampArea, [&](QPainter& p, QPoint shift) {
              p.setPen(QPen(c, pen, Qt::SolidLine, Qt::FlatCap));
              p.drawLine(QPointF(ax + shift.x() + off, ay + shift.y() + off),
                         QPointF(bx + shift.x() + off, by + shift.y() + off));
            });
  }
  const TShapeKey cap{shEllipse, color & 0xFFFFFF, pen, pen, 0, 0};
  Shape(cap, QPoint(ax - back, ay - back));
  if (ax != bx || ay != by) Shape(cap, QPoint(bx - back, by - back));
}

namespace {

// The points moved by shift, each at the centre of its pixel.
QPolygonF PixelCentres(const QPolygon& pts, QPoint shift) {
  QPolygonF poly;
  poly.reserve(pts.size());
  for (const QPoint& q : pts) poly << QPointF(q + shift) + QPointF(0.5, 0.5);
  return poly;
}

// The point count, the colour and the points relative to bounds. Keys start
// with the point count, so they never equal a line's key.
std::string PolygonKey(const QPolygon& pts, const QRect& bounds, int color) {
  std::string key;
  const int head[2] = {static_cast<int>(pts.size()), color};
  key.append(reinterpret_cast<const char*>(head), sizeof head);
  for (const QPoint& q : pts) {
    const int rel[2] = {q.x() - bounds.x(), q.y() - bounds.y()};
    key.append(reinterpret_cast<const char*>(rel), sizeof rel);
  }
  return key;
}

}  // namespace

// The outline runs through the pixel centres of the rounded points, so a
// polygon covers its boundary pixels as a plain canvas would.
void TLclGfx::FillPolygon(const TPointFArray& points, int color) {
  if (!canvas_ || points.empty()) return;
  QPolygon pts;
  pts.reserve(static_cast<int>(points.size()));
  for (const TPointF& p : points) pts << DevicePoint(p.X, p.Y);
  constexpr int kPad = 2;  // room for the outline's bevelled corners
  const QRect bounds = pts.boundingRect().adjusted(-kPad, -kPad, kPad, kPad);
  const bool stampable =
      pts.size() <= static_cast<int>(kMaxStampPoints) &&
      static_cast<int64_t>(bounds.width()) * bounds.height() <= kMaxPolygonStampArea;
  if (!stampable && canvas_->testRenderHint(QPainter::Antialiasing)) {
    return FillLargePolygon(*canvas_, PixelCentres(pts, QPoint(0, 0)), ToColor(color), origin_.y());
  }
  const TPaintAt paint = [&](QPainter& p, QPoint shift) {
    p.setPen(QPen(ToColor(color), 1));
    p.setBrush(ToColor(color));
    p.drawPolygon(PixelCentres(pts, shift));
  };
  if (!stampable) return paint(*canvas_, QPoint(0, 0));
  Stamped(PolygonKey(pts, bounds, color), bounds, kMaxPolygonStampArea, paint);
}

}  // namespace pegloft
