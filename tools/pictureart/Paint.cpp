/*
 * Turns short lists of outline points into Qt paths and paints them with flat, gradient, stroked
 * or blurred colour. Smooth does the curve work, directly or through Mirrored, and the fill and
 * stroke helpers paint the paths. Soft gives a callback a second painter on a transparent layer,
 * blurs the result with BoxPass and draws it back through the caller's clip; Form builds its
 * shading on that. The helpers put the painter's state back when done, but they paint over what is
 * there, so the order of calls matters. Scattered strokes advance the caller's TRng, so their
 * places depend on what was drawn from it before.
 */
#include "Paint.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <algorithm>
#include <cmath>

namespace pictureart {

QColor Hex(int rgb, int alpha) {
  return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255, alpha);
}

// t is not clamped: outside 0..1 a channel can leave 0..255, which QColor treats as an invalid
// colour. From 233 to 26 at t = 0.12 a channel becomes 208.
QColor Mix(const QColor& a, const QColor& b, double t) {
  const auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
  return QColor(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()),
                ch(a.alpha(), b.alpha()));
}

QColor WithAlpha(const QColor& c, double alpha) {
  QColor out = c;
  out.setAlpha(std::clamp(static_cast<int>(std::lround(alpha * 255)), 0, 255));
  return out;
}

double TRng::Unit() {
  // The state stays in 1..2147483646: the modulus is prime, so a nonzero state never reaches 0,
  // where the generator would stick. The product needs the 64-bit type. Seed 0 starts at state 1,
  // and the first step gives 48271.
  state_ = state_ * 48271u % 2147483647u;
  return static_cast<double>(state_ - 1) / 2147483646.0;
}

QPainterPath Smooth(const TNodes& nodes, bool closed, double tension) {
  QPainterPath path;
  const int n = static_cast<int>(nodes.size());
  if (n < 2) return path;
  const auto at = [&](int i) -> const TNode& {
    // The extra + n brings negative indices round: with n = 5, index -1 becomes 4. An open outline
    // repeats its end nodes instead, so its end tangents come from one neighbour.
    if (closed) return nodes[(i % n + n) % n];
    return nodes[std::clamp(i, 0, n - 1)];
  };
  // Tangent at node i; a corner has none, so both curves meet it straight.
  const auto tangent = [&](int i) {
    if (at(i).sharp) return QPointF(0, 0);
    return (at(i + 1).p - at(i - 1).p) * (tension / 6.0);
  };
  path.moveTo(nodes[0].p);
  // A closed outline has one more segment, from the last node back to the first.
  const int segments = closed ? n : n - 1;
  for (int i = 0; i < segments; ++i) {
    path.cubicTo(at(i).p + tangent(i), at(i + 1).p - tangent(i + 1), at(i + 1).p);
  }
  if (closed) path.closeSubpath();
  return path;
}

// Node order is kept, so the reflected outline runs the opposite way round.
TNodes Flip(const TNodes& nodes) {
  TNodes out;
  out.reserve(nodes.size());
  for (const TNode& n : nodes) out.push_back({QPointF(-n.p.x(), n.p.y()), n.sharp});
  return out;
}

QPainterPath Mirrored(const TNodes& rightHalf) {
  TNodes all = rightHalf;
  // Walks back up the left side and skips both end nodes, which lie on the axis and would
  // otherwise appear twice. Four nodes give an outline of six.
  for (int i = static_cast<int>(rightHalf.size()) - 2; i >= 1; --i) {
    all.push_back({QPointF(-rightHalf[i].p.x(), rightHalf[i].p.y()), rightHalf[i].sharp});
  }
  return Smooth(all, true);
}

QPainterPath Ellipse(QPointF c, double rx, double ry) {
  QPainterPath path;
  path.addEllipse(c, rx, ry);
  return path;
}

namespace {

template <typename Gradient>
void FillWith(QPainter& p, const QPainterPath& path, Gradient g, TStops stops) {
  for (const auto& [at, color] : stops) g.setColorAt(at, color);
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(g);
  p.drawPath(path);
  p.restore();
}

// Three passes of a box blur come close to a Gaussian; premultiplied
// channels keep transparent pixels from darkening the edges.
void BoxPass(QImage& img, int radius, bool horizontal) {
  const int w = img.width(), h = img.height();
  const int lines = horizontal ? h : w, length = horizontal ? w : h;
  // A copy of the line is needed because the results overwrite pixels that the window still has to
  // subtract.
  std::vector<uint32_t> line(length);
  const int window = 2 * radius + 1;
  for (int l = 0; l < lines; ++l) {
    const auto px = [&](int i) -> QRgb& {
      return horizontal ? reinterpret_cast<QRgb*>(img.scanLine(l))[i]
                        : reinterpret_cast<QRgb*>(img.scanLine(i))[l];
    };
    for (int i = 0; i < length; ++i) line[i] = px(i);
    int sum[4] = {0, 0, 0, 0};
    const auto add = [&](int i, int sign) {
      // Past either end the edge pixel is repeated, so the window always holds 2 * radius + 1
      // samples.
      const uint32_t v = line[std::clamp(i, 0, length - 1)];
      for (int c = 0; c < 4; ++c) sum[c] += sign * static_cast<int>((v >> (8 * c)) & 255);
    };
    for (int i = -radius; i <= radius; ++i) add(i, 1);
    for (int i = 0; i < length; ++i) {
      uint32_t v = 0;
      // Adding half the window rounds to nearest. With radius 1, the values 0, 90, 0 become 30,
      // 30, 30.
      for (int c = 0; c < 4; ++c)
        v |= static_cast<uint32_t>((sum[c] + window / 2) / window) << (8 * c);
      px(i) = v;
      // Slides the window one pixel by adding the entering sample and dropping the leaving one, so
      // the cost per pixel does not grow with the radius.
      add(i + radius + 1, 1);
      add(i - radius, -1);
    }
  }
}

}  // namespace

void FillLinear(QPainter& p, const QPainterPath& path, QPointF from, QPointF to, TStops stops) {
  FillWith(p, path, QLinearGradient(from, to), stops);
}

void FillRadial(QPainter& p, const QPainterPath& path, QPointF centre, double radius,
                TStops stops) {
  FillWith(p, path, QRadialGradient(centre, radius), stops);
}

void FillFlat(QPainter& p, const QPainterPath& path, const QColor& color) {
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(color);
  p.drawPath(path);
  p.restore();
}

void Glow(QPainter& p, QPointF centre, double rx, double ry, const QColor& color) {
  // A zero scale would leave the brush transform without an inverse.
  if (rx <= 0 || ry <= 0) return;
  QRadialGradient g(QPointF(0, 0), 1);
  g.setColorAt(0, color);
  g.setColorAt(0.45, WithAlpha(color, color.alphaF() * 0.5));
  g.setColorAt(1, WithAlpha(color, 0));
  QBrush brush(g);
  // The unit circle is scaled first and moved second, so the centre is not scaled. The fade ends
  // exactly on the ellipse drawn below.
  brush.setTransform(QTransform::fromScale(rx, ry) *
                     QTransform::fromTranslate(centre.x(), centre.y()));
  p.save();
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  p.drawEllipse(centre, rx, ry);
  p.restore();
}

namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect InkBounds(const QImage& img) {
  int top = img.height(), bottom = -1, left = img.width(), right = -1;
  for (int y = 0; y < img.height(); ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (!qAlpha(row[x])) continue;
      top = std::min(top, y);
      bottom = y;
      left = std::min(left, x);
      right = std::max(right, x);
    }
  }
  // An empty layer leaves bottom at -1 and gives a null rectangle. Both corners are inclusive.
  return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

void Soft(QPainter& p, double radius, double opacity, const std::function<void(QPainter&)>& draw) {
  QImage layer(p.device()->width(), p.device()->height(), QImage::Format_ARGB32_Premultiplied);
  layer.fill(Qt::transparent);
  {
    QPainter lp(&layer);
    lp.setRenderHint(QPainter::Antialiasing);
    // The layer matches the device pixel for pixel, so the callback can use the caller's
    // coordinates. The clip is not copied; it takes effect when the layer is drawn back.
    lp.setTransform(p.transform());
    draw(lp);
  }
  // Three box passes of r/sqrt(3) have about the spread of one of radius r.
  // Only the part that was drawn on, with room for the spread, is blurred:
  // beyond it everything is transparent and stays so.
  const int box = std::max(1, static_cast<int>(std::lround(radius / 1.7)));
  const QRect ink = InkBounds(layer);
  if (ink.isEmpty()) return;
  // Each pass spreads colour by box pixels, so three passes stay inside this margin. Radius 12
  // gives box 7 and reach 22.
  const int reach = 3 * box + 1;
  const QRect part = ink.adjusted(-reach, -reach, reach, reach).intersected(layer.rect());
  QImage soft = layer.copy(part);
  for (int pass = 0; pass < 3; ++pass) {
    BoxPass(soft, box, true);
    BoxPass(soft, box, false);
  }
  p.save();
  // The blurred part is already in device pixels, so the transform must not be applied again. For
  // the same reason radius does not follow the painter's scale.
  p.resetTransform();
  p.setOpacity(opacity);
  p.drawImage(part.topLeft(), soft);
  p.restore();
}

void Form(QPainter& p, const QPainterPath& path, QPointF light, const QColor& shadow,
          const QColor& rim, double depth) {
  p.save();
  // Keeps the blur from spilling outside the form.
  p.setClipPath(path, Qt::IntersectClip);
  // Subtracting a copy moved towards the light leaves a crescent on the far side. With kKeyLight
  // and depth 18 the copy moves by about (-9.9, -14.9). The rim uses the opposite, much shorter
  // move, about (2.2, 3.3), so it is thinner.
  const QPainterPath away = path.subtracted(path.translated(light * depth));
  const QPainterPath lit = path.subtracted(path.translated(-light * depth * 0.22));
  Soft(p, depth * 0.45, 1.0, [&](QPainter& lp) {
    FillFlat(lp, away, shadow);
    FillFlat(lp, lit, rim);
  });
  p.restore();
}

void Stroke(QPainter& p, const QPainterPath& path, const QColor& color, double width) {
  p.save();
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  p.restore();
}

void Line(QPainter& p, QPointF a, QPointF b, const QColor& color, double width) {
  QPainterPath path(a);
  path.lineTo(b);
  Stroke(p, path, color, width);
}

void FurStrokes(QPainter& p, const QPainterPath& area, TRng& rng, int count, double length,
                const QColor& color, double width, QPointF flow, double spread) {
  const QRectF box = area.boundingRect();
  p.save();
  p.setClipPath(area, Qt::IntersectClip);
  p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  // Points are picked in the bounding box and those outside the area are rejected. The limit of 20
  // tries per stroke ends the loop for thin or empty areas, which may then get fewer than count
  // strokes.
  for (int placed = 0, tries = 0; placed < count && tries < count * 20; ++tries) {
    const QPointF at(rng.Range(box.left(), box.right()), rng.Range(box.top(), box.bottom()));
    const double turn = rng.Range(-spread, spread);
    const double len = length * rng.Range(0.6, 1.2);
    // Tested after the random numbers are drawn, so a rejected try uses up as many as an accepted
    // one.
    if (!area.contains(at)) continue;
    const double a = std::atan2(at.y() - flow.y(), at.x() - flow.x()) + turn;
    const QPointF dir(std::cos(a), std::sin(a));
    // At right angles to the stroke. The control point is off by 15% of the length, so the middle
    // of the curve bows by 7.5%.
    const QPointF bend(-dir.y() * len * 0.15, dir.x() * len * 0.15);
    QPainterPath s(at);
    s.quadTo(at + dir * (len / 2) + bend, at + dir * len);
    p.drawPath(s);
    ++placed;
  }
  p.restore();
}

namespace {

// Each letter in a box one unit high and its width.
QPainterPath Letter(char c, double& width) {
  QPainterPath s;
  width = 0.62;
  switch (c) {
    case 'O':
      s.addEllipse(QRectF(0, 0, 0.66, 1));
      width = 0.66;
      break;
    case 'P':
      s.moveTo(0.05, 1);
      s.lineTo(0.05, 0);
      s.lineTo(0.35, 0);
      s.cubicTo(0.66, 0, 0.66, 0.52, 0.35, 0.52);
      s.lineTo(0.05, 0.52);
      break;
    case 'E':
      s.moveTo(0.56, 0);
      s.lineTo(0.05, 0);
      s.lineTo(0.05, 1);
      s.lineTo(0.56, 1);
      s.moveTo(0.05, 0.5);
      s.lineTo(0.45, 0.5);
      break;
    case 'N':
      s.moveTo(0.05, 1);
      s.lineTo(0.05, 0);
      s.lineTo(0.6, 1);
      s.lineTo(0.6, 0);
      width = 0.66;
      break;
    // Other characters draw nothing but keep the default width, so they leave a gap.
    default:
      break;
  }
  return s;
}

}  // namespace

void StrokeWord(QPainter& p, const char* word, QPointF topLeft, double height, const QColor& color,
                double width) {
  p.save();
  p.translate(topLeft);
  p.scale(height, height);
  // The painter is scaled by height, so the pen is divided by it to come out at width: 3 at height
  // 30 is a pen of 0.1. Height must not be zero.
  p.setPen(QPen(color, width / height, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  for (const char* c = word; *c; ++c) {
    double w = 0;
    p.drawPath(Letter(*c, w));
    // Moves on in letter units: an O at height 40 advances (0.66 + 0.22) * 40 = 35.2.
    p.translate(w + 0.22, 0);
  }
  p.restore();
}

}  // namespace pictureart
