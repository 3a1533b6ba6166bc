#include "Backdrop.h"

#include "Paint.h"

namespace pictureart {

void DenWall(QPainter& p, const QColor& tint, unsigned seed) {
  const double w = p.device()->width(), h = p.device()->height();
  QPainterPath all;
  all.addRect(QRectF(0, 0, w, h));
  FillRadial(p, all, QPointF(w * 0.22, h * 0.2), h * 0.95,
             {{0, Mix(tint, palette::kEmber, 0.28)}, {0.45, tint}, {1, palette::kNight}});
  // Planks shoring up the wall, and roots hanging between them.
  TRng rng(seed);
  for (double x : {w * 0.08, w * 0.86}) {
    QPainterPath post;
    post.addRect(QRectF(x - 24, 0, 48, h));
    FillLinear(p, post, QPointF(x - 24, 0), QPointF(x + 24, 0),
               {{0, WithAlpha(palette::kNight, 0.2)},
                {0.3, WithAlpha(Mix(tint, palette::kEmber, 0.2), 0.8)},
                {1, WithAlpha(palette::kNight, 0.85)}});
  }
  QPainterPath beam;
  beam.addRect(QRectF(0, h * 0.06, w, 40));
  FillLinear(p, beam, QPointF(0, h * 0.06), QPointF(0, h * 0.06 + 40),
             {{0, WithAlpha(Mix(tint, palette::kEmber, 0.25), 0.9)},
              {1, WithAlpha(palette::kNight, 0.9)}});
  for (int i = 0; i < 5; ++i) {  // roots through the ceiling, thinning as they hang
    const double x = rng.Range(0.12, 0.88) * w, len = rng.Range(50, 130), top = h * 0.06 + 38;
    const double sway = rng.Range(-18, 18);
    const QPainterPath root = Smooth({{{x - 7, top}},
                                      {{x - 3 + sway * 0.5, top + len * 0.5}},
                                      {{x + sway, top + len}, true},
                                      {{x + 3 + sway * 0.5, top + len * 0.5}},
                                      {{x + 7, top}}});
    FillLinear(p, root, QPointF(x - 7, 0), QPointF(x + 7, 0),
               {{0, WithAlpha(Mix(tint, palette::kEmber, 0.3), 0.8)},
                {1, WithAlpha(palette::kNight, 0.8)}});
  }
  Glow(p, QPointF(w * 0.18, h * 0.16), w * 0.5, h * 0.32, WithAlpha(palette::kEmber, 0.22));
}

void TableEdge(QPainter& p, double top) {
  const double w = p.device()->width(), h = p.device()->height();
  QPainterPath table;
  table.addRect(QRectF(0, top, w, h - top));
  FillLinear(p, table, QPointF(0, top), QPointF(0, h),
             {{0, QColor(0x6B, 0x45, 0x2A)},
              {0.06, QColor(0x4A, 0x2E, 0x1C)},
              {1, QColor(0x22, 0x16, 0x10)}});
  Line(p, QPointF(0, top + 1), QPointF(w, top + 1), WithAlpha(palette::kGold, 0.45), 2);
  QPainterPath baize;
  baize.addRect(QRectF(0, top + 14, w, h - top - 14));
  FillLinear(p, baize, QPointF(0, top + 14), QPointF(0, h),
             {{0, QColor(0x1F, 0x5A, 0x3A)}, {1, QColor(0x0E, 0x2A, 0x1C)}});
  Glow(p, QPointF(w * 0.35, top + 30), w * 0.5, 60, WithAlpha(palette::kEmber, 0.18));
}

}  // namespace pictureart
