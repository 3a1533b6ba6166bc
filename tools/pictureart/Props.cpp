/*
 * Draws cards, paws, fists, cups, goblets and spectacles from the path and fill helpers in Paint.
 * Apart from Spectacles, which works straight in the caller's coordinates, each prop saves the
 * painter, moves to its centre, paints its parts in a local frame and restores. The parts go on
 * from back to front, and later ones hide the joints of earlier ones, so their order matters.
 * Gradients live in the local frame too, so the lit side turns with a rotated prop.
 */
#include "Props.h"

#include "Paint.h"

namespace pictureart {

namespace {

const QColor kCardRed(0xB8, 0x1E, 0x2E);
const QColor kCardBlack(0x1A, 0x1A, 0x22);
const QColor kGoldDeep(0x8A, 0x5C, 0x16);

// Suit symbols in a box from -1 to 1.
QPainterPath Suit(int suit) {
  switch (suit) {
    case 0: {
      QPainterPath club;
      // With the default odd-even rule, places where the circles and the stem overlap would become
      // holes. Simplifying then merges them into one outline.
      club.setFillRule(Qt::WindingFill);
      for (const QPointF c : {QPointF(0, -0.5), QPointF(-0.5, 0.1), QPointF(0.5, 0.1)})
        club.addEllipse(c, 0.42, 0.42);
      club.addPolygon(
          QPolygonF({QPointF(-0.1, 0), QPointF(0.1, 0), QPointF(0.35, 1), QPointF(-0.35, 1)}));
      return club.simplified();
    }
    case 1:
      // Sharp nodes have no tangent, so the four sides come out straight.
      return Smooth({{{0, -1}, true}, {{0.75, 0}, true}, {{0, 1}, true}, {{-0.75, 0}, true}});
    case 2:
      // Only the right half is listed. The sharp ends make the notch and the tip, while the
      // rounded nodes between them form the lobe.
      return Mirrored({{{0, -0.5}, true}, {{0.55, -0.95}}, {{0.95, -0.35}}, {{0, 1}, true}});
    // Takes 3 and anything above it. Negative suits do not get here, since PlayingCard draws the
    // back for them.
    default: {
      QPainterPath spade =
          Mirrored({{{0, -1}, true}, {{0.95, 0.15}}, {{0.5, 0.62}}, {{0, 0.3}, true}});
      // Set before the stem is added, so that its overlap with the leaf stays filled.
      spade.setFillRule(Qt::WindingFill);
      spade.addPolygon(QPolygonF(
          {QPointF(-0.08, 0.2), QPointF(0.08, 0.2), QPointF(0.35, 1), QPointF(-0.35, 1)}));
      return spade.simplified();
    }
  }
}

}  // namespace

void PlayingCard(QPainter& p, QPointF centre, double angle, double height, int suit) {
  const double w = height * 0.7;
  p.save();
  p.translate(centre);
  p.rotate(angle);
  QPainterPath body;
  body.addRoundedRect(QRectF(-w / 2, -height / 2, w, height), w * 0.1, w * 0.1);
  // The offset is in the card's own frame, so the shadow turns with the card, while the blur
  // radius is in canvas pixels. At height 120 the radius is 7.2.
  Soft(p, height * 0.06, 0.5, [&](QPainter& lp) {
    FillFlat(lp, body.translated(height * 0.03, height * 0.04), palette::kNight);
  });
  if (suit < 0) {
    FillLinear(p, body, QPointF(0, -height / 2), QPointF(0, height / 2),
               {{0, QColor(0x8E, 0x24, 0x30)}, {1, QColor(0x52, 0x12, 0x1C)}});
    QPainterPath inner;
    inner.addRoundedRect(QRectF(-w * 0.36, -height * 0.4, w * 0.72, height * 0.8), w * 0.06,
                         w * 0.06);
    Stroke(p, inner, WithAlpha(palette::kGold, 0.8), height * 0.02);
  } else {
    FillLinear(p, body, QPointF(-w / 2, -height / 2), QPointF(w / 2, height / 2),
               {{0, palette::kCream.lighter(108)}, {1, Mix(palette::kCream, kCardBlack, 0.12)}});
    const QColor ink = suit == 1 || suit == 2 ? kCardRed : kCardBlack;
    const QPainterPath pip = Suit(suit);
    // Each pip gets its own save and restore, so the corner one starts from the card's frame and
    // not from the scale of the middle one. The symbol box is two units high: on a card of height
    // 100 the middle pip fits 32 and the corner pip 12, centred at (-21, -32).
    p.save();
    p.scale(height * 0.16, height * 0.16);
    FillFlat(p, pip, ink);
    p.restore();
    p.save();
    p.translate(-w * 0.3, -height * 0.32);
    p.scale(height * 0.06, height * 0.06);
    FillFlat(p, pip, ink);
    p.restore();
  }
  Stroke(p, body, WithAlpha(palette::kNight, 0.5), 1.2);
  p.restore();
}

void Paw(QPainter& p, QPointF centre, double size, double angle, const QColor& fur,
         const QColor& dark) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  // From here lengths are in units of size, pen widths included. The outline runs from -1 to 1.05,
  // so size 40 gives a paw about 82 long, and the 0.07 toe lines come out 2.8 wide.
  p.scale(size, size);
  const QPainterPath paw = Mirrored(
      {{{0, -1.0}}, {{0.5, -0.92}}, {{0.8, -0.45}}, {{0.78, 0.4}}, {{0.5, 1.0}}, {{0, 1.05}}});
  FillRadial(p, paw, QPointF(-0.3, -0.5), 1.8, {{0, fur.lighter(118)}, {0.6, fur}, {1, dark}});
  for (double x : {-0.36, 0.0, 0.36}) {
    QPainterPath toe(QPointF(x, -0.95));
    // The factors above 1 spread the outer lines a little apart as they run back from the toes;
    // the middle one stays straight.
    toe.quadTo(QPointF(x * 1.1, -0.6), QPointF(x * 1.15, -0.35));
    Stroke(p, toe, WithAlpha(dark, 0.85), 0.07);
  }
  for (double x : {-0.48, -0.16, 0.16, 0.48}) {  // claws peeking out
    // The sharp tip reaches -1.12, past the paw's edge at about -1, while the rounded base sits on
    // the fur.
    FillFlat(p, Smooth({{{x - 0.06, -0.9}}, {{x, -1.12}, true}, {{x + 0.06, -0.9}}}),
             Mix(dark, palette::kCream, 0.35));
  }
  p.restore();
}

void Fist(QPainter& p, QPointF centre, double size, double angle, const QColor& fur,
          const QColor& dark) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  // The outline is about two units wide, so halving size makes the fist about as wide as size: 100
  // gives 104.
  p.scale(size / 2, size / 2);
  TNodes outline;
  for (int k = 0; k < 4; ++k) {  // four knuckles across the top
    // Each knuckle adds a sharp valley and then a rounded peak, from left to right. The two outer
    // ones sit 0.08 lower, which arches the row: the peaks are at -0.64, -0.72, -0.72 and -0.64.
    const double x = -0.75 + k * 0.5;
    outline.push_back({{x - 0.22, -0.5 + (k == 0 || k == 3 ? 0.08 : 0)}, true});
    outline.push_back({{x, -0.72 + (k == 0 || k == 3 ? 0.08 : 0)}});
  }
  // Continues clockwise down the right side and back along the bottom. Smooth closes the outline
  // to the first valley.
  outline.push_back({{0.98, -0.42}, true});
  outline.push_back({{1.04, 0.2}});
  outline.push_back({{0.8, 0.62}});
  outline.push_back({{-0.8, 0.62}});
  outline.push_back({{-1.04, 0.2}});
  const QPainterPath fist = Smooth(outline);
  FillRadial(p, fist, QPointF(-0.4, -0.6), 1.9, {{0, fur.lighter(125)}, {0.6, fur}, {1, dark}});
  for (double x : {-0.5, 0.0, 0.5}) {  // the folds between the fingers
    QPainterPath fold(QPointF(x, -0.52));
    fold.quadTo(QPointF(x + 0.04, -0.2), QPointF(x - 0.02, 0.05));
    Stroke(p, fold, WithAlpha(dark, 0.9), 0.06);
  }
  QPainterPath thumb(QPointF(-1.0, 0.2));  // the thumb folded across the front
  thumb.cubicTo(QPointF(-0.6, 0.02), QPointF(-0.1, 0.08), QPointF(0.1, 0.24));
  Stroke(p, thumb, WithAlpha(dark, 0.9), 0.07);
  // Highlights sit 0.05 left of each peak, towards the key light.
  for (int k = 0; k < 4; ++k)
    FillFlat(p, Ellipse(QPointF(-0.8 + k * 0.5, -0.6), 0.1, 0.06),
             WithAlpha(palette::kCream, 0.35));
  p.restore();
}

void Teacup(QPainter& p, QPointF centre, double size, const QColor& china, const QColor& band) {
  p.save();
  p.translate(centre);
  // The cup spans -50 to 50, so size is its width; the saucer is wider, at 1.56 times size.
  p.scale(size / 100.0, size / 100.0);
  const QPainterPath saucer = Ellipse(QPointF(0, 42), 78, 16);
  FillLinear(p, saucer, QPointF(0, 26), QPointF(0, 58),
             {{0, china.lighter(110)}, {1, china.darker(150)}});
  Stroke(p, Ellipse(QPointF(0, 40), 62, 11), WithAlpha(band, 0.8), 2.5);
  QPainterPath handle;
  handle.addEllipse(QPointF(52, 6), 20, 17);
  // Cutting out the smaller ellipse leaves a ring. It is painted before the cup, which then covers
  // its inner end.
  handle = handle.subtracted(Ellipse(QPointF(52, 6), 11, 9));
  FillLinear(p, handle, QPointF(34, -10), QPointF(70, 20), {{0, china}, {1, china.darker(140)}});
  QPainterPath cup(QPointF(-50, -16));
  cup.cubicTo(QPointF(-50, 28), QPointF(-28, 42), QPointF(0, 42));
  cup.cubicTo(QPointF(28, 42), QPointF(50, 28), QPointF(50, -16));
  cup.closeSubpath();
  FillLinear(p, cup, QPointF(-50, 0), QPointF(50, 0),
             {{0, china.lighter(112)}, {0.35, china}, {1, china.darker(160)}});
  // Clipping a plain rectangle to the cup makes the band's ends follow the curved sides.
  QPainterPath stripe = cup.intersected([] {
    QPainterPath r;
    r.addRect(QRectF(-60, -8, 120, 9));
    return r;
  }());
  FillFlat(p, stripe, band);
  // Covers the cup's flat top edge with an oval opening. The drink is a smaller oval set 2 units
  // lower, which leaves a lip of china around it.
  FillLinear(p, Ellipse(QPointF(0, -16), 50, 10), QPointF(0, -26), QPointF(0, -6),
             {{0, china.darker(120)}, {1, china.lighter(105)}});
  FillLinear(p, Ellipse(QPointF(0, -14), 44, 7), QPointF(0, -20), QPointF(0, -8),
             {{0, QColor(0x7A, 0x3E, 0x16)}, {1, QColor(0x4A, 0x22, 0x0C)}});
  FillFlat(p, Ellipse(QPointF(-30, 6), 6, 14), WithAlpha(palette::kCream, 0.6));
  // Soft does not scale its blur with the painter, so the radius is multiplied by hand: 5 at size
  // 100, 3 at size 60. The step of 2 gives two wisps, at k = -1 and k = 1.
  Soft(p, 5 * size / 100.0, 0.4, [&](QPainter& lp) {  // steam
    for (int k = -1; k <= 1; k += 2) {
      QPainterPath s(QPointF(k * 14, -24));
      s.cubicTo(QPointF(k * 14 + 16, -50), QPointF(k * 14 - 16, -64), QPointF(k * 14 + 4, -92));
      Stroke(lp, s, palette::kCream, 6);
    }
  });
  p.restore();
}

void Goblet(QPainter& p, QPointF centre, double size, double angle) {
  p.save();
  p.translate(centre);
  p.rotate(angle);
  p.scale(size / 100.0, size / 100.0);
  const QColor gold = palette::kGold;
  const QPainterPath foot = Ellipse(QPointF(0, 46), 24, 6);
  FillLinear(p, foot, QPointF(-24, 0), QPointF(24, 0), {{0, gold.lighter(120)}, {1, kGoldDeep}});
  QPainterPath stem;
  stem.addRect(QRectF(-4, 4, 8, 42));
  FillLinear(p, stem, QPointF(-4, 0), QPointF(4, 0), {{0, gold.lighter(125)}, {1, kGoldDeep}});
  FillFlat(p, Ellipse(QPointF(0, 22), 8, 5), gold);
  // The bowl reaches down to y = 6 and the stem starts at 4, so painting the bowl later hides the
  // joint.
  QPainterPath bowl(QPointF(-30, -50));
  bowl.cubicTo(QPointF(-30, -6), QPointF(-14, 6), QPointF(0, 6));
  bowl.cubicTo(QPointF(14, 6), QPointF(30, -6), QPointF(30, -50));
  bowl.closeSubpath();
  FillLinear(p, bowl, QPointF(-30, 0), QPointF(30, 0),
             {{0, gold.lighter(130)}, {0.3, gold}, {1, kGoldDeep.darker(130)}});
  FillLinear(p, Ellipse(QPointF(0, -50), 30, 7), QPointF(0, -57), QPointF(0, -43),
             {{0, QColor(0x3A, 0x04, 0x0E)}, {1, QColor(0x8A, 0x10, 0x22)}});
  // Painted after the drink so that the gold rim lies over its edge.
  Stroke(p, Ellipse(QPointF(0, -50), 30, 7), gold.lighter(115), 2);
  FillFlat(p, Ellipse(QPointF(0, -24), 6, 7), QColor(0xA0, 0x10, 0x28));
  FillFlat(p, Ellipse(QPointF(-1.5, -26), 2, 2.2), WithAlpha(palette::kCream, 0.8));
  FillFlat(p, Ellipse(QPointF(-18, -28), 3.5, 14), WithAlpha(palette::kCream, 0.55));
  p.restore();
}

void Spectacles(QPainter& p, QPointF centre, double spread, double radius) {
  const QColor wire(0xB8, 0xB0, 0x98);
  for (int side : {-1, 1}) {
    const QPointF c = centre + QPointF(side * spread, 0);
    FillFlat(p, Ellipse(c, radius, radius), WithAlpha(palette::kCream, 0.1));
    p.save();
    // Keeps the two glints inside the lens. The clip is lifted before the rim and the arm, which
    // reach outside it. The glints do not use side, so both lenses catch the light from the same
    // direction.
    p.setClipPath(Ellipse(c, radius, radius), Qt::IntersectClip);
    Line(p, c + QPointF(-radius * 0.2, -radius), c + QPointF(-radius, -radius * 0.1),
         WithAlpha(palette::kCream, 0.55), radius * 0.22);
    Line(p, c + QPointF(radius * 0.5, -radius), c + QPointF(-radius * 0.2, radius * 0.1),
         WithAlpha(palette::kCream, 0.3), radius * 0.1);
    p.restore();
    Stroke(p, Ellipse(c, radius, radius), wire, 3.2);
    // side mirrors the arm, which runs 40 units outwards from the rim whatever the lens size.
    Line(p, c + QPointF(side * radius, -radius * 0.2),
         c + QPointF(side * (radius + 40), -radius * 0.45), wire, 3);
  }
  // Joins the inner edges of the lenses, so spread should be larger than radius: with 60 and 40
  // the bridge runs from -20 to 20, while with a smaller spread its ends would cross over.
  QPainterPath bridge(centre + QPointF(-spread + radius, -2));
  bridge.quadTo(centre + QPointF(0, -radius * 0.5), centre + QPointF(spread - radius, -2));
  Stroke(p, bridge, wire, 3);
}

}  // namespace pictureart
