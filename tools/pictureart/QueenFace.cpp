/*
 * Paints a lady's head in two passes, so that the caller can put neck and gown between them: first
 * the hair that hangs behind, then the face with its features and the front hair. Both passes work
 * around an origin between the eyes, in whatever transform the caller has set, with y growing
 * downwards. The mood reaches the eyes and the mouth, where it sets the drop of the lids, the
 * glow, the lift of the brows and the parting of the lips; skin, nose, hair and ear stay the same.
 * Overlaps are settled by the order of the calls alone.
 */
#include "QueenFace.h"

#include "Paint.h"
#include "QueenStyle.h"

namespace pictureart {

using namespace queen;

namespace {

const QColor kHair(0x16, 0x12, 0x1C);
const QColor kSheen(0x5A, 0x4E, 0x78);
const QColor kLips(0x8E, 0x14, 0x28);
const QColor kIris(0xC4, 0x1C, 0x30);
const QColor kLash(0x12, 0x0C, 0x14);
const QColor kRuby(0xB0, 0x10, 0x2A);

// The right half of the outline, from the hairline at y = -150 to the chin at 154, mirrored for
// the left. It is widest, 96 from the middle, just above the eye line.
QPainterPath FaceShape() {
  return Mirrored({{{0, -150}},
                   {{70, -136}},
                   {{92, -82}},
                   {{96, -10}},
                   {{90, 50}},
                   {{70, 104}},
                   {{36, 140}},
                   {{0, 154}}});
}

// Sheen on the hair: soft pale arcs following the way it falls.
void HairSheen(QPainter& p, const QPainterPath& hair, std::initializer_list<QPainterPath> arcs) {
  // The clip lets the arcs run past the outline of the hair and still leaves no sheen on the skin
  // or background. It is set on the outer painter, around the whole soft layer, so the blurred
  // edges are held in as well.
  p.save();
  p.setClipPath(hair, Qt::IntersectClip);
  Soft(p, 5, 0.7, [&](QPainter& lp) {
    for (const QPainterPath& a : arcs) Stroke(lp, a, kSheen, 7);
  });
  p.restore();
}

void Ear(QPainter& p) {
  // Pointed, just showing through the hair on her left (our right).
  const QPainterPath ear = Smooth(
      {{{88, -20}}, {{112, -58}}, {{128, -86}, true}, {{118, -30}}, {{100, 24}}, {{88, 20}}});
  // Shaded across its width: dark at the root by the head, paler towards the tip at x = 128.
  FillLinear(p, ear, QPointF(88, 0), QPointF(128, 0), {{0, kSkinShadow}, {1, kSkinMid}});
  Line(p, QPointF(98, -10), QPointF(114, -52), WithAlpha(kSkinShadow, 0.8), 3);
  // The wire of the earring ends at y = 52 and the ruby begins at 50, so there is no gap between
  // them.
  Line(p, QPointF(102, 26), QPointF(104, 52), QColor(0xC8, 0x98, 0x3C), 2);
  FillRadial(p, Smooth({{{104, 50}, true}, {{112, 66}}, {{104, 82}, true}, {{96, 66}}}),
             QPointF(101, 60), 18, {{0, kRuby.lighter(160)}, {0.6, kRuby}, {1, kRuby.darker(200)}});
}

void Face(QPainter& p) {
  const QPainterPath face = FaceShape();
  // The light sits up and to the left. Skin stays even out to 120 from that point, then dims: the
  // chin is about 186 away, or 0.93 of the radius, and so is some five sixths of the way to
  // kSkinMid.
  FillRadial(p, face, QPointF(-30, -30), 200, {{0, kSkin}, {0.6, kSkin}, {1, kSkinMid}});
  p.save();
  // Keeps the blurred patches from spreading over the hair that was painted behind the face.
  p.setClipPath(face, Qt::IntersectClip);
  Soft(p, 16, 0.55, [&](QPainter& lp) {  // hollows under the cheekbones
    // The hollow on the right is larger and darker than the one on the left, in keeping with light
    // from the left.
    FillFlat(lp, Ellipse(QPointF(72, 70), 26, 40), kSkinShadow);
    FillFlat(lp, Ellipse(QPointF(-76, 70), 18, 34), kSkinMid);
  });
  Soft(p, 14, 0.35, [&](QPainter& lp) {  // a little colour on the cheeks
    FillFlat(lp, Ellipse(QPointF(-58, 44), 24, 14), QColor(0xD8, 0x8C, 0xA0));
    FillFlat(lp, Ellipse(QPointF(58, 44), 24, 14), QColor(0xD8, 0x8C, 0xA0));
  });
  p.restore();
  Form(p, face, kKeyLight, WithAlpha(kSkinShadow, 0.75), WithAlpha(QColor(0xFF, 0xFA, 0xFA), 0.5),
       40);
}

// One eye, outer corner towards +x. `lid` is how far the upper lid comes
// down over the iris (0 open .. 1 shut); `glow` lights the iris.
void Eye(QPainter& p, double lid, bool glow) {
  const QPainterPath eye = Smooth({{{-26, 4}, true}, {{-4, -12}}, {{28, -4}, true}, {{4, 10}}});
  Soft(p, 8, 0.7, [&](QPainter& lp) {  // shadow on the lid
    FillFlat(lp, Ellipse(QPointF(4, -12), 34, 14), QColor(0x6A, 0x3C, 0x78));
  });
  FillFlat(p, eye, QColor(0xF2, 0xEA, 0xEC));
  p.save();
  p.setClipPath(eye, Qt::IntersectClip);
  // Comes before the iris and is nearly twice as wide, 22 against 11.5, so it shows as a red halo
  // on the white. The clip stops it at the edge of the eye.
  if (glow) Glow(p, QPointF(2, 0), 22, 22, WithAlpha(QColor(0xFF, 0x40, 0x40), 0.9));
  // The gradient is centred 3 below the middle of the iris, which makes the lower part brighter,
  // as if light fell in from above.
  FillRadial(p, Ellipse(QPointF(2, 0), 11.5, 11.5), QPointF(2, 3), 12,
             {{0, glow ? QColor(0xFF, 0x6A, 0x5A) : kIris.lighter(140)},
              {0.75, kIris},
              {1, kIris.darker(220)}});
  FillFlat(p, Ellipse(QPointF(2, 0), 4.5, 5.5), kLash);
  // The upper lid, lowered: skin down to `lid` of the way over the eye.
  QPainterPath lidShape;
  // The lower edge lies at -12 + 20 * lid: at 0 it just touches the top of the eye, at 0.42 it is
  // at y = -3.6 and at 0.8 at y = 4, past the centre of the pupil. The rectangle is wider than the
  // eye; the clip trims it to shape.
  lidShape.addRect(QRectF(-30, -16, 62, 4 + lid * 20));
  FillFlat(p, lidShape, kSkinMid);
  p.restore();
  FillFlat(p, Ellipse(QPointF(-2, -3), 2.6, 2.6), WithAlpha(Qt::white, 0.9));
  // Lashes: a heavy line along the lid with a flick at the outer corner.
  QPainterPath lash(QPointF(-26, 4));
  // Both ends stay on the corners of the eye while the control points sink by 12 * lid, so the
  // line flattens as the lid comes down but never parts from the corners.
  lash.cubicTo(QPointF(-14, -10 + lid * 12), QPointF(12, -12 + lid * 12), QPointF(28, -4));
  lash.quadTo(QPointF(36, -8), QPointF(40, -16));
  Stroke(p, lash, kLash, 3.6);
  QPainterPath under(QPointF(-22, 6));
  under.quadTo(QPointF(4, 14), QPointF(26, -2));
  Stroke(p, under, WithAlpha(kSkinShadow, 0.7), 1.6);
}

void Eyes(QPainter& p, TQueenMood mood) {
  if (mood == qmFangs) {  // a red light about the eyes
    // Laid down before the eyes, so it colours the skin around them and not the whites.
    for (int side : {-1, 1}) Glow(p, QPointF(side * 46, 0), 44, 26, QColor(0xE0, 0x20, 0x30, 90));
  }
  // Heavy lids for the toast, nearly open for the fangs, and in between for the plain look.
  const double lid = mood == qmToast ? 0.8 : mood == qmFangs ? 0.25 : 0.42;
  for (int side : {-1, 1}) {
    p.save();
    // The order counts: the turn happens inside the mirrored space, so -5 degrees raises the outer
    // corner of both eyes, by about 2.4 at x = 28. Turning before mirroring would tilt both eyes
    // the same way on the canvas.
    p.translate(side * 44, 0);
    p.scale(side, 1);
    p.rotate(-5);
    Eye(p, lid, mood == qmFangs);
    // A high, thin arch; raised further when she shows her teeth.
    const double lift = mood == qmFangs ? 8 : 0;
    QPainterPath brow(QPointF(-26, -28));
    // A lift of 8 raises the middle of the arch by 8 and the outer end by 2.4, while the inner end
    // stays put, so the brow grows steeper instead of sliding up the forehead.
    brow.cubicTo(QPointF(-6, -44 - lift), QPointF(18, -50 - lift), QPointF(40, -32 - lift * 0.3));
    Stroke(p, brow, kHair, 4);
    p.restore();
  }
}

void Nose(QPainter& p) {
  // Shadow down the right side and beneath the tip, blurred; the crisp line of the tip goes on
  // top, and the light down the bridge lies left of the middle.
  Soft(p, 6, 0.55, [&](QPainter& lp) {
    QPainterPath side(QPointF(10, -6));
    side.cubicTo(QPointF(16, 20), QPointF(18, 40), QPointF(14, 56));
    Stroke(lp, side, kSkinShadow, 6);
    FillFlat(lp, Ellipse(QPointF(2, 64), 16, 6), kSkinShadow);
  });
  QPainterPath tip(QPointF(-12, 58));
  tip.quadTo(QPointF(0, 68), QPointF(12, 58));
  Stroke(p, tip, WithAlpha(kSkinShadow, 0.9), 2.2);
  Soft(p, 4, 0.6, [&](QPainter& lp) {  // light down the bridge
    Line(lp, QPointF(-3, -4), QPointF(-4, 48), Qt::white, 4);
  });
}

QPainterPath UpperLip(double part) {
  return Smooth({{{-36, 96}, true},
                 {{-14, 84}},
                 {{0, 89}, true},
                 {{14, 84}},
                 {{36, 96}, true},
                 {{0, 96 - part * 2}}});
}

// The middle drops by the full `part` but the corners by 0.4 of it, so the lip stays close to its
// corners and sags between them. With 14 the corners go from 97 to 102.6 and the lower edge from
// 115 to 129.
QPainterPath LowerLip(double part) {
  return Smooth({{{-33, 97 + part * 0.4}, true},
                 {{0, 98 + part}},
                 {{33, 97 + part * 0.4}, true},
                 {{16, 112 + part}},
                 {{0, 115 + part}},
                 {{-16, 112 + part}}});
}

// Works from the inside out: the dark opening, the teeth and the fangs come first, and the lips go
// over them to cover their edges. When `part` is 0 the lips are simply painted shut.
void Mouth(QPainter& p, TQueenMood mood) {
  const double part = mood == qmFangs ? 14 : 0;
  if (part > 0) {  // the open mouth, her teeth, and the two long ones
    const QPainterPath inside =
        Smooth({{{-34, 96}, true}, {{0, 92}}, {{34, 96}, true}, {{0, 98 + part * 1.3}}});
    FillFlat(p, inside, QColor(0x3A, 0x08, 0x12));
    p.save();
    p.setClipPath(inside, Qt::IntersectClip);
    FillFlat(p, Smooth({{{-30, 90}}, {{30, 90}}, {{26, 100}}, {{-26, 100}}}), kSkin.lighter(104));
    p.restore();
    // The fangs are painted after the clip is gone, so their points at y = 115 aren't cut off. The
    // .0 in the products is needed: an int variable isn't converted to a floating coordinate
    // inside braces.
    for (int side : {-1, 1}) {
      FillLinear(
          p,
          Smooth(
              {{{side * 13.0, 95}, true}, {{side * 22.0, 95}, true}, {{side * 16.0, 115}, true}}),
          QPointF(0, 95), QPointF(0, 115), {{0, Qt::white}, {1, QColor(0xE0, 0xD8, 0xD8)}});
    }
  }
  // Corners lifted into a smile.
  const QPainterPath upper = UpperLip(part), lower = LowerLip(part);
  FillLinear(p, upper, QPointF(0, 84), QPointF(0, 98), {{0, kLips}, {1, kLips.darker(160)}});
  FillLinear(p, lower, QPointF(0, 98), QPointF(0, 116),
             {{0, kLips.darker(130)}, {0.5, kLips}, {1, kLips.darker(150)}});
  // The shine moves down with the lower lip, from y = 104 when closed to 118 when parted.
  FillFlat(p, Ellipse(QPointF(-6, 104 + part), 10, 3), WithAlpha(Qt::white, 0.45));
  for (int side : {-1, 1}) {
    QPainterPath corner(QPointF(side * 34, 97));
    corner.quadTo(QPointF(side * 40, 95), QPointF(side * 43, 88));
    Stroke(p, corner, WithAlpha(kSkinShadow, 0.9), 2.2);
  }
  FillFlat(p, Ellipse(QPointF(-48, 110), 2.4, 2.4), QColor(0x3A, 0x24, 0x2A));  // beauty mark
}

// The outline runs along the hairline from the left temple to the right one and back over the
// crown, so it is a band with the face left open beneath. The corner at (0, -100) makes the peak.
void HairFront(QPainter& p) {
  // Swept back from a sharp widow's peak, falling past the temples.
  const QPainterPath hair = Smooth({{{-104, -10}},
                                    {{-96, -96}},
                                    {{-50, -134}},
                                    {{0, -100}, true},
                                    {{50, -134}},
                                    {{96, -96}},
                                    {{106, -6}},
                                    {{132, -40}},
                                    {{130, -150}},
                                    {{0, -206}},
                                    {{-130, -150}},
                                    {{-136, -40}}});
  FillRadial(p, hair, QPointF(-50, -150), 220, {{0, kHair.lighter(170)}, {1, kHair}});
  // Two arcs sweep from the peak towards the temples and the third runs over the crown. Their ends
  // may leave the hair, since the sheen is clipped to it.
  QPainterPath a(QPointF(-10, -110)), b(QPointF(10, -110)), c(QPointF(-96, -120));
  a.cubicTo(QPointF(-40, -150), QPointF(-90, -140), QPointF(-112, -60));
  b.cubicTo(QPointF(40, -150), QPointF(90, -140), QPointF(110, -70));
  c.cubicTo(QPointF(-70, -180), QPointF(0, -196), QPointF(60, -180));
  HairSheen(p, hair, {a, b, c});
  // One loose lock curling down past her right cheek, thinning to a point.
  const QPainterPath lock = Smooth({{{-110, -40}},
                                    {{-96, -40}},
                                    {{-104, 40}},
                                    {{-92, 110}},
                                    {{-96, 170}, true},
                                    {{-114, 110}},
                                    {{-124, 40}}});
  // Lighter on the side towards the face, which sets the lock off from the dark hair it lies on.
  FillLinear(p, lock, QPointF(-124, 0), QPointF(-96, 0), {{0, kHair}, {1, kHair.lighter(200)}});
}

}  // namespace

// Built from back to front: the falling hair, the coil, then the comb. The sheen of each part is
// clipped to that part's own shape.
void DrawQueenHairBack(QPainter& p) {
  // A high coil on top, and the rest falling to the shoulders behind.
  const QPainterPath fall = Mirrored({{{0, -150}},
                                      {{120, -130}},
                                      {{146, -40}},
                                      {{142, 90}},
                                      {{150, 190}},
                                      {{96, 230}},
                                      {{0, 210}}});
  FillRadial(p, fall, QPointF(-60, -60), 320, {{0, kHair.lighter(150)}, {1, kHair}});
  QPainterPath f1(QPointF(-132, -30)), f2(QPointF(134, -20));
  f1.cubicTo(QPointF(-150, 60), QPointF(-130, 130), QPointF(-144, 190));
  f2.cubicTo(QPointF(150, 70), QPointF(130, 140), QPointF(146, 190));
  HairSheen(p, fall, {f1, f2});
  // Reaches from y = -268 to -124 and so overlaps the top of the falling hair at -150, which hides
  // the join.
  const QPainterPath coil = Ellipse(QPointF(0, -196), 104, 72);
  FillRadial(p, coil, QPointF(-40, -230), 150, {{0, kHair.lighter(200)}, {1, kHair}});
  QPainterPath c1(QPointF(-80, -190)), c2(QPointF(-40, -250)), c3(QPointF(20, -170));
  c1.cubicTo(QPointF(-70, -250), QPointF(30, -260), QPointF(70, -210));
  c2.cubicTo(QPointF(10, -270), QPointF(80, -240), QPointF(90, -190));
  c3.cubicTo(QPointF(50, -160), QPointF(80, -180), QPointF(86, -200));
  HairSheen(p, coil, {c1, c2, c3});
  QPainterPath comb;  // a gold comb in the coil
  comb.addRoundedRect(QRectF(-50, -252, 100, 16), 6, 6);
  FillLinear(p, comb, QPointF(0, -252), QPointF(0, -236),
             {{0, palette::kGold.lighter(130)}, {1, palette::kGold.darker(170)}});
  // Five beads at x = -38 to 38 along the middle of the comb, cream but for the ruby at k = 0.
  for (int k = -2; k <= 2; ++k)
    FillFlat(p, Ellipse(QPointF(k * 19, -244), 4, 4), k == 0 ? kRuby : palette::kCream);
}

// The front hair comes after the eyes, so it lies over the forehead and any brow it meets. The ear
// comes last because it must show through that hair.
void DrawQueenFace(QPainter& p, TQueenMood mood) {
  Face(p);
  Eyes(p, mood);
  Nose(p);
  Mouth(p, mood);
  HairFront(p);
  Ear(p);
}

}  // namespace pictureart
