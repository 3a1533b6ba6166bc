/*
 * Supplies the pieces from which outdoor scenes are put together, painted straight onto the
 * caller's painter; sizes come from its device where a piece spans the canvas. Whatever is
 * scattered at random is drawn from a generator started with the caller's seed, or handed in by
 * the caller, so a scene can be repeated. The pieces don't depend on each other's state, but later
 * ones cover earlier ones, and FinishScene must come last.
 */
#include "SceneKit.h"

#include <cmath>

#include "Frame.h"

namespace pictureart {

void Sky(QPainter& p, TStops stops, int count, double starsBelow, unsigned seed) {
  const double w = p.device()->width(), h = p.device()->height();
  QPainterPath all;
  all.addRect(QRectF(0, 0, w, h));
  FillLinear(p, all, QPointF(0, 0), QPointF(0, h), stops);
  TRng rng(seed);
  for (int i = 0; i < count; ++i) {
    // Multiplying two draws between 0 and 1 favours small values, so stars crowd towards the top
    // of the canvas.
    const double x = rng.Range(0, w), y = rng.Range(0, 1) * rng.Range(0, 1) * starsBelow * h;
    // `starsBelow` must be above 0 when there are stars, as it divides here. With 0.5 on a height
    // of 600 the limit is 300, and a star at y = 75 gets a fade of 0.75.
    const double r = rng.Range(0.6, 1.8), fade = 1 - y / (starsBelow * h);
    FillFlat(p, Ellipse(QPointF(x, y), r, r), WithAlpha(palette::kCream, 0.85 * fade));
    if (r > 1.5) Glow(p, QPointF(x, y), r * 5, r * 5, WithAlpha(palette::kCream, 0.25 * fade));
  }
}

void Moon(QPainter& p, QPointF centre, double radius, double phase, const QColor& sky) {
  const QColor moon(0xF2, 0xEA, 0xD0);
  Glow(p, centre, radius * 4, radius * 4, WithAlpha(moon, 0.22));
  QPainterPath disc = Ellipse(centre, radius, radius);
  // The shadow is a slightly smaller disc moved right and up, so the lit part stays on the left.
  // At radius 40 and phase 0.5 it is centred 20 to the right and has radius 38. A smaller phase
  // leaves a thinner crescent.
  if (phase > 0)
    disc = disc.subtracted(
        Ellipse(centre + QPointF(radius * phase, -radius * 0.2), radius * 0.95, radius * 0.95));
  FillRadial(p, disc, centre - QPointF(radius * 0.3, radius * 0.3), radius * 1.3,
             {{0, moon}, {1, Mix(moon, sky, 0.25)}});
  if (phase == 0) {
    for (const QPointF spot : {QPointF(0.25, 0.2), QPointF(-0.3, 0.3), QPointF(0.1, -0.35)}) {
      FillFlat(p, Ellipse(centre + spot * radius, radius * 0.18, radius * 0.15),
               WithAlpha(Mix(moon, sky, 0.4), 0.5));
    }
  }
}

QPainterPath Pine(QPointF base, double height, TRng& rng) {
  const double w = height * rng.Range(0.3, 0.4);
  TNodes right;
  right.push_back({base + QPointF(0, -height), true});
  const int tiers = 5;
  for (int t = 1; t <= tiers; ++t) {
    const double f = static_cast<double>(t) / tiers;
    const double y = -height + height * 0.92 * f;
    const double reach = w * 0.5 * f * rng.Range(0.85, 1.15);
    // Out to the tip of the branch, then back in to a notch a little higher up, which makes the
    // branches droop. The lowest tier has no notch and runs on into the trunk.
    right.push_back({base + QPointF(reach, y), true});
    if (t < tiers) right.push_back({base + QPointF(reach * 0.45, y - height * 0.04), true});
  }
  right.push_back({base + QPointF(w * 0.06, -height * 0.08), true});
  right.push_back({base + QPointF(w * 0.06, 4), true});
  TNodes all = right;
  // Goes back up the left side and stops at 1, because point 0 is the shared tip. The new factor
  // for each point keeps the halves from matching exactly.
  for (int i = static_cast<int>(right.size()) - 1; i >= 1; --i) {
    const QPointF d = right[i].p - base;
    all.push_back({base + QPointF(-d.x() * rng.Range(0.9, 1.1), d.y()), true});
  }
  return Smooth(all, true, 0.6);
}

void PineRow(QPainter& p, double x0, double x1, double ground, double lo, double hi,
             const QColor& color, unsigned seed) {
  TRng rng(seed);
  QPainterPath row;
  // Trees overlap one another and the ground; with the odd-even rule those places would turn into
  // holes.
  row.setFillRule(Qt::WindingFill);
  row.addRect(QRectF(x0 - 40, ground, x1 - x0 + 80, p.device()->height() - ground + 40));
  for (double x = x0; x < x1; x += rng.Range(18, 40)) {
    row.addPath(Pine(QPointF(x, ground + rng.Range(-6, 8)), rng.Range(lo, hi), rng));
  }
  FillFlat(p, row, color);
}

void Mist(QPainter& p, double y, double height, const QColor& color, double opacity) {
  const double w = p.device()->width();
  Soft(p, height * 0.5, opacity, [&](QPainter& lp) {
    QPainterPath band;
    // Sticks out 40 past both sides, so the blurred ends of the band fall off the canvas.
    band.addRect(QRectF(-40, y - height / 2, w + 80, height));
    FillFlat(lp, band, color);
  });
}

double TopAt(const QPainterPath& shape, double x) {
  const QRectF box = shape.boundingRect();
  // Walks down one unit at a time, so the answer is good to about 1. A column that misses the
  // shape gives the bottom of its box.
  for (double y = box.top(); y <= box.bottom(); y += 1) {
    if (shape.contains(QPointF(x, y))) return y;
  }
  return box.bottom();
}

void GrassTufts(QPainter& p, const QPainterPath& ground, double x0, double x1, int count,
                const QColor& color, double height, unsigned seed) {
  TRng rng(seed);
  p.save();
  p.setPen(QPen(color, 2.2, Qt::SolidLine, Qt::RoundCap));
  p.setBrush(Qt::NoBrush);
  for (int i = 0; i < count; ++i) {
    // Roots the tuft 3 below the edge, so no gap shows under the blades.
    const double x = rng.Range(x0, x1), y = TopAt(ground, x) + 3;
    for (int b = 0; b < 4; ++b) {
      const double lean = rng.Range(-0.6, 0.6), h = height * rng.Range(0.5, 1.0);
      QPainterPath blade(QPointF(x + b * 2 - 3, y));
      blade.quadTo(QPointF(x + b * 2 - 3 + lean * h * 0.3, y - h * 0.6),
                   QPointF(x + b * 2 - 3 + lean * h, y - h));
      p.drawPath(blade);
    }
  }
  p.restore();
}

void FinishScene(QPainter& p) {
  Vignette(p, 0.7);
  Frame(p);
  p.end();
}

}  // namespace pictureart
