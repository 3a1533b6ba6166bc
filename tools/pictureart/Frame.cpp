/*
 * Supplies the blank canvas a picture starts from and the edge treatment that ends it. Vignette
 * and Frame take their size from the painter's device, so they expect a painter with no leftover
 * translation or scale. Frame paints opaque night colour over the margin and belongs last, or
 * Vignette would dull the gold.
 */
#include "Frame.h"

#include <cmath>

#include "Paint.h"

namespace pictureart {

namespace {

constexpr double kInset = 10;
constexpr double kCorner = 14;

QRectF Inner(const QPaintDevice& d) {
  return QRectF(kInset, kInset, d.width() - 2 * kInset, d.height() - 2 * kInset);
}

}  // namespace

QImage NewCanvas(int width, int height) {
  QImage img(width, height, QImage::Format_RGB32);
  img.fill(palette::kNight);
  return img;
}

void Vignette(QPainter& p, double strength) {
  const QRectF r(0, 0, p.device()->width(), p.device()->height());
  QPainterPath all;
  all.addRect(r);
  // Half the diagonal is 0.5, so a corner lies at 0.5 / 0.56, about 0.89 of the radius, and gets
  // roughly 0.71 of strength rather than the full 0.95.
  const double radius = std::hypot(r.width(), r.height()) * 0.56;
  FillRadial(p, all, r.center(), radius,
             {{0.0, WithAlpha(palette::kNight, 0)},
              {0.62, WithAlpha(palette::kNight, 0.1 * strength)},
              {1.0, WithAlpha(palette::kNight, 0.95 * strength)}});
}

void Frame(QPainter& p) {
  const QPaintDevice& d = *p.device();
  QPainterPath outside;
  outside.addRect(QRectF(0, 0, d.width(), d.height()));
  QPainterPath inner;
  inner.addRoundedRect(Inner(d), kCorner, kCorner);
  FillFlat(p, outside.subtracted(inner), palette::kNight);
  QPainterPath rule;
  // Insetting by half the 3 wide stroke puts its outer edge on the cut-out; the radius shrinks
  // equally to keep the corners concentric.
  rule.addRoundedRect(Inner(d).adjusted(1.5, 1.5, -1.5, -1.5), kCorner - 1.5, kCorner - 1.5);
  Stroke(p, rule, Mix(palette::kGold, palette::kNight, 0.15), 3);
  QPainterPath hair;
  hair.addRoundedRect(Inner(d).adjusted(6, 6, -6, -6), kCorner - 5, kCorner - 5);
  Stroke(p, hair, WithAlpha(palette::kGold, 0.35), 1);
}

}  // namespace pictureart
