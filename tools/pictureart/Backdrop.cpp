/*
 * Paints the scenery behind and in front of the portrait figures as layers of gradient-filled
 * paths, each covering what was painted before it. DenWall and ShopShelves fill the whole picture,
 * so they have to come before the figure, while TableEdge and ShopCounter cover only the bottom
 * and go over whatever should stand behind them. The den's wall and the table take their size from
 * the painter's device, the shop's parts from the fixed portrait size.
 */
#include "Backdrop.h"

#include "Paint.h"
#include "PictureArt.h"

namespace pictureart {

namespace {

const QColor kShelf(0x3A, 0x26, 0x22);

// A jar or bottle on a shelf whose top is at `y`, lit from the left.
void Jar(QPainter& p, double x, double y, double w, double h, const QColor& glass, bool bottle) {
  // The outline is built upwards from the shelf, centred on `x`. A bottle 40 wide and 80 high at x
  // 100, y 190 has a neck about 11 wide at y 110, reaches its full width at y 158 and keeps it
  // down to 190.
  QPainterPath body;
  if (bottle) {
    body = Smooth({{{x - w * 0.14, y - h}, true},
                   {{x + w * 0.14, y - h}, true},
                   {{x + w * 0.16, y - h * 0.62}},
                   {{x + w * 0.5, y - h * 0.4}},
                   {{x + w * 0.5, y}, true},
                   {{x - w * 0.5, y}, true},
                   {{x - w * 0.5, y - h * 0.4}},
                   {{x - w * 0.16, y - h * 0.62}}});
  } else {
    body.addRoundedRect(QRectF(x - w / 2, y - h, w, h), w * 0.2, w * 0.2);
  }
  // Both gradient points have y 0, so the shading runs purely from left to right, whatever the
  // jar's height.
  FillLinear(p, body, QPointF(x - w / 2, 0), QPointF(x + w / 2, 0),
             {{0, WithAlpha(glass.lighter(150), 0.9)},
              {0.4, WithAlpha(glass, 0.85)},
              {1, WithAlpha(glass.darker(250), 0.9)}});
  // On a bottle the highlight starts at 0.32 of the height, below the shoulder at 0.4; higher up
  // it would fall outside the narrow neck.
  Line(p, QPointF(x - w * 0.3, y - h * (bottle ? 0.32 : 0.8)), QPointF(x - w * 0.3, y - h * 0.12),
       WithAlpha(palette::kCream, 0.5), 3);
  if (!bottle) {
    QPainterPath lid;
    // The lid is a tenth wider than the jar and starts 8 above it; being 12 high, it overlaps the
    // glass by 4 and leaves no gap.
    lid.addRoundedRect(QRectF(x - w * 0.55, y - h - 8, w * 1.1, 12), 4, 4);
    FillLinear(p, lid, QPointF(0, y - h - 8), QPointF(0, y - h + 4),
               {{0, palette::kGold}, {1, palette::kGold.darker(200)}});
  }
}

void Candle(QPainter& p, QPointF base, double h) {
  // The wide glow goes down before the wax so that it lies behind the candle; its centre is the
  // flame's, 14 above the wax.
  Glow(p, base - QPointF(0, h + 14), 120, 120, WithAlpha(palette::kEmber, 0.3));
  QPainterPath wax;
  wax.addRoundedRect(QRectF(base.x() - 9, base.y() - h, 18, h), 4, 4);
  FillLinear(p, wax, base - QPointF(9, 0), base + QPointF(9, 0),
             {{0, palette::kCream}, {1, palette::kCream.darker(170)}});
  const QPointF flame = base - QPointF(0, h + 14);
  FillRadial(p,
             Smooth({{flame + QPointF(0, -16), true},
                     {flame + QPointF(7, 4)},
                     {flame + QPointF(0, 11)},
                     {flame + QPointF(-7, 4)}}),
             flame + QPointF(0, 4), 16,
             {{0, QColor(0xFF, 0xF6, 0xD0)},
              {0.6, QColor(0xFF, 0xB8, 0x40)},
              {1, QColor(0xE0, 0x60, 0x10)}});
  Glow(p, flame, 30, 30, WithAlpha(QColor(0xFF, 0xD8, 0x80), 0.5));
}

}  // namespace

void DenWall(QPainter& p, const QColor& tint, unsigned seed) {
  const double w = p.device()->width(), h = p.device()->height();
  QPainterPath all;
  all.addRect(QRectF(0, 0, w, h));
  // The brightest point lies at the upper left, near the centre of the last glow below, so wall
  // and lamp agree on where the light comes from.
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
  // Painted after the posts, so the beam crosses in front of them.
  QPainterPath beam;
  beam.addRect(QRectF(0, h * 0.06, w, 40));
  FillLinear(p, beam, QPointF(0, h * 0.06), QPointF(0, h * 0.06 + 40),
             {{0, WithAlpha(Mix(tint, palette::kEmber, 0.25), 0.9)},
              {1, WithAlpha(palette::kNight, 0.9)}});
  for (int i = 0; i < 5; ++i) {  // roots through the ceiling, thinning as they hang
    // The seed shapes nothing but these roots. They start 2 above the beam's lower edge, so no gap
    // shows. With a sway of 10, a root is 14 wide at the top, 6 wide halfway down with its middle
    // moved by 5, and ends in a point moved by 10.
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
  // The lamp's glow comes last so that it also warms the posts, beam and roots.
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
  // The cloth starts 14 below the edge, which leaves a strip of wood showing as the rim; `top` has
  // to be more than 14 above the picture's bottom.
  baize.addRect(QRectF(0, top + 14, w, h - top - 14));
  FillLinear(p, baize, QPointF(0, top + 14), QPointF(0, h),
             {{0, QColor(0x1F, 0x5A, 0x3A)}, {1, QColor(0x0E, 0x2A, 0x1C)}});
  Glow(p, QPointF(w * 0.35, top + 30), w * 0.5, 60, WithAlpha(palette::kEmber, 0.18));
}

// Her shop: dark shelves of jars and bottles, a candle burning on one.
void ShopShelves(QPainter& p) {
  QPainterPath all;
  all.addRect(QRectF(0, 0, kPortraitWidth, kPortraitHeight));
  FillRadial(
      p, all, QPointF(140, 200), 800,
      {{0, QColor(0x4A, 0x2C, 0x3A)}, {0.5, QColor(0x28, 0x1C, 0x2A)}, {1, palette::kNight}});
  const QColor glass[] = {QColor(0x3A, 0x6A, 0x5A), QColor(0x6A, 0x2A, 0x4A),
                          QColor(0x8A, 0x6A, 0x2A), QColor(0x3A, 0x4A, 0x7A)};
  TRng rng(91);
  // Each `y` is the top of a shelf. On the lower one the tallest jar, 96 high with its lid 8
  // above, reaches up to 316, well clear of the upper shelf's shade, which ends at 226.
  for (double y : {190.0, 420.0}) {
    // Steps of at least 44 match the widest jar, 44, so neighbouring glass can touch but not
    // overlap; widen the jars and the steps must grow too.
    for (double x = 40; x < kPortraitWidth - 40; x += rng.Range(44, 70)) {
      // The index needs Unit() to stay below 1: 0.99 gives 3, the last of the four colours.
      const int g = static_cast<int>(rng.Unit() * 4);
      Jar(p, x, y, rng.Range(30, 44), rng.Range(50, 96), glass[g], rng.Unit() < 0.5);
    }
    QPainterPath plank;
    plank.addRect(QRectF(0, y, kPortraitWidth, 20));
    FillLinear(p, plank, QPointF(0, y), QPointF(0, y + 20),
               {{0, kShelf.lighter(160)}, {1, kShelf.darker(160)}});
    // The shade under the plank has to be drawn with the painter Soft passes in, not with `p`, to
    // be softened.
    Soft(p, 10, 0.7, [&](QPainter& lp) {
      QPainterPath shade;
      shade.addRect(QRectF(0, y + 20, kPortraitWidth, 16));
      FillFlat(lp, shade, palette::kNight);
    });
  }
  // Stands on the upper shelf, with its flame centred at y 116. It is painted after both shelves
  // so that its glow falls on the jars, but before the darkness, which dims it a little too.
  Candle(p, QPointF(88, 190), 60);
  // The room's own darkness closing in on the shelves.
  FillRadial(p, all, QPointF(kPortraitWidth / 2.0, 380), 480,
             {{0, WithAlpha(palette::kNight, 0.1)}, {1, WithAlpha(palette::kNight, 0.75)}});
}

// The shop counter across the bottom, a bell and a little ledger on it.
void ShopCounter(QPainter& p) {
  QPainterPath top;
  // The counter's top is at 790, the same height Barnaby's portrait gives its table.
  top.addRect(QRectF(0, 790, kPortraitWidth, kPortraitHeight - 790));
  FillLinear(p, top, QPointF(0, 790), QPointF(0, kPortraitHeight),
             {{0, QColor(0x5A, 0x32, 0x26)},
              {0.1, QColor(0x3A, 0x1E, 0x16)},
              {1, QColor(0x14, 0x0A, 0x08)}});
  Line(p, QPointF(0, 791), QPointF(kPortraitWidth, 791), WithAlpha(palette::kGold, 0.5), 2);
  // The middle of the bell's base lies 10 below the counter's edge, so it stands on the surface
  // and not on the rim.
  const QPointF bell(480, 800);
  FillRadial(
      p,
      Smooth({{bell + QPointF(-34, 0), true},
              {bell + QPointF(-26, -30)},
              {bell + QPointF(0, -40)},
              {bell + QPointF(26, -30)},
              {bell + QPointF(34, 0), true}}),
      bell + QPointF(-12, -28), 50,
      {{0, palette::kGold.lighter(140)}, {0.6, palette::kGold}, {1, QColor(0x5A, 0x38, 0x0C)}});
  // The knob's centre is 4 above the dome's top and its half-height is 5, so the two overlap by 1.
  FillFlat(p, Ellipse(bell + QPointF(0, -44), 6, 5), palette::kGold.lighter(120));
}

}  // namespace pictureart
