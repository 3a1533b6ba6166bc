/*
 * Paints a wolf's head from the front, around the painter's origin and with y growing downwards,
 * out of the measures and colours in a TWolfLook. Small functions turn those measures into
 * outlines and anchor points, and the drawing functions fill them, asking for the same outline
 * again wherever a clip or a patch of fur must match it. DrawWolfHead sets the order from back to
 * front. Because eyes, pale spots and scar share one anchor, and nose and mouth another, the
 * features keep together when the proportions change.
 */
#include "WolfHead.h"

#include <cmath>

#include "Paint.h"

namespace pictureart {

namespace {

const QPointF kLight = kKeyLight;
const QColor kInk(0x1A, 0x15, 0x13);
const QColor kPink(0xD8, 0x6E, 0x78);

// The eyes follow 0.6 of any change in the width of the head: at width 1.2 they sit 52 * 1.12 =
// 58.24 from the middle.
double EyeSpread(const TWolfLook& w) { return 52 * (1 + (w.width - 1) * 0.6); }
double NoseY(const TWolfLook& w) { return 62 * w.muzzle; }

// EarShape fills this by position, so the order of the fields must stay as it is.
struct TEarShape {
  TNodes outer, inner, flap;  // right ear; the flap is empty on an upright ear
};

// An upright ear, or a pup's that bends over halfway up with its tip
// hanging down and out, showing the back of the flap.
TEarShape EarShape(const TWolfLook& w, int side) {
  // Scales the upper points but not the roots, which must stay on the skull. At 1.2 the upright
  // tip goes from -208 to -249.6, while the points at -92, -60 and -52 don't move.
  const double h = w.earHeight;
  // Just the right ear can flop; the left one is upright whatever the look says.
  if (side > 0 && w.earFlop) {
    return {{{{28, -92}},
             {{50, -140 * h}},
             {{84, -178 * h}},
             {{132, -164 * h}},
             {{156, -116 * h}, true},
             {{122, -128 * h}},
             {{128, -52}},
             {{80, -60}}},
            {{{50, -96}}, {{64, -136 * h}}, {{96, -150 * h}, true}, {{110, -80}}},
            {{{78, -170 * h}},
             {{130, -164 * h}},
             {{156, -116 * h}, true},
             {{118, -132 * h}},
             {{88, -146 * h}, true}}};
  }
  return {{{{28, -92}},
           {{70, -150 * h}},
           {{104, -208 * h}, true},
           {{124, -140 * h}},
           {{128, -52}},
           {{80, -60}}},
          {{{50, -96}}, {{80, -150 * h}}, {{100, -184 * h}, true}, {{110, -80}}},
          {}};
}

void DrawEar(QPainter& p, const TWolfLook& w, int side) {
  TEarShape shape = EarShape(w, side);
  // The outlines are made for the right and flipped for the left. The flap needs no flipping,
  // since it is empty on that side.
  if (side < 0) {
    shape.outer = Flip(shape.outer);
    shape.inner = Flip(shape.inner);
  }
  p.save();
  // Turns the ear about its root at (80, -76) on its own side, and a positive tilt leans both ears
  // outwards. The two shifts differ when the width isn't 1: at 1.2 the ear moves out by 16 without
  // being stretched.
  p.translate(side * 80 * w.width, -76);
  p.rotate(side * w.earTilt);
  p.translate(-side * 80, 76);
  QPainterPath ear = Smooth(shape.outer);
  const double h = w.earHeight;
  // The bite is taken out before anything is filled, so gradient, lining and shading all follow
  // the torn edge.
  if (side < 0 && w.earTorn) ear = ear.subtracted(Ellipse(QPointF(-126, -150 * h), 12, 10));
  const double top = ear.boundingRect().top();
  FillLinear(p, ear, QPointF(0, top), QPointF(0, -60), {{0, w.furDark}, {0.7, w.fur}, {1, w.fur}});
  // Cutting the lining with the ear carries the bite through to it.
  const QPainterPath in = Smooth(shape.inner).intersected(ear);
  FillLinear(p, in, QPointF(0, top + 20), QPointF(0, -80),
             {{0, Mix(kInk, kPink, 0.25)}, {1, Mix(kInk, kPink, 0.55)}});
  // Fixed seeds, one for each side: the fur in the ears doesn't vary with the caller's seed, and
  // the two ears differ.
  TRng rng(side > 0 ? 11 : 12);
  FurStrokes(p, in, rng, 12, 20, WithAlpha(w.furLight, 0.7), 2, QPointF(side * 90, -40), 0.2);
  Form(p, ear, kLight, WithAlpha(kInk, 0.5), WithAlpha(w.furLight, 0.5), 18);
  if (side < 0 && w.earRing) {
    const QPointF at(-116, -118 * h);
    // A wide dark ring under a narrower gold one leaves a dark rim of 1.25 on both sides of the
    // metal.
    Stroke(p, Ellipse(at, 11, 14), QColor(0x3A, 0x26, 0x10), 6);
    Stroke(p, Ellipse(at, 11, 14), QColor(0xD0, 0xA0, 0x40), 3.5);
  }
  if (!shape.flap.empty()) {
    const QPainterPath flap = Smooth(shape.flap);
    // The same shape, moved down by 8 and blurred, is the shadow that the flap casts on the ear;
    // the flap itself then covers most of it.
    Soft(p, 6, 0.7, [&](QPainter& lp) { FillFlat(lp, flap.translated(-2, 8), kInk); });
    FillLinear(p, flap, QPointF(90, -170), QPointF(150, -116),
               {{0, Mix(w.fur, w.furLight, 0.3)}, {1, w.furDark}});
    Stroke(p, Smooth({{{80, -170 * w.earHeight}}, {{130, -162 * w.earHeight}}}, false),
           WithAlpha(palette::kCream, 0.45), 3);
  }
  p.restore();
}

// `ruff` pushes out the corner points, the tips of the cheek fur, and leaves the hollows between
// them alone. At width 1 the first tip goes from 126 with no ruff to 152 with a ruff of 1, beside
// a hollow at 122.
QPainterPath Skull(const TWolfLook& w) {
  const double x = w.width, r = w.ruff;
  return Mirrored({{{0, -118}},
                   {{58 * x, -112}},
                   {{98 * x, -88}},
                   {{118 * x, -48}},
                   {{126 * x, -10}},
                   {{(126 + 26 * r) * x, 10}, true},
                   {{122 * x, 24}},
                   {{(120 + 34 * r) * x, 52}, true},
                   {{114 * x, 64}},
                   {{(104 + 28 * r) * x, 98}, true},
                   {{90 * x, 100}},
                   {{(70 + 14 * r) * x, 132}, true},
                   {{46 * x, 120}},
                   {{24 * x, 142 + 8 * r}, true},
                   {{0, 134}}});
}

// The pale lower face. Its tufts follow those of the skull, and at the chin it reaches 4 lower,
// 146 against 142, so it relies on being clipped to the skull when it is filled.
QPainterPath Mask(const TWolfLook& w) {
  const double x = w.width, r = w.ruff;
  return Mirrored({{{0, 6}},
                   {{30 * x, 14}},
                   {{72 * x, 30}},
                   {{104 * x, 54}},
                   {{(112 + 20 * r) * x, 92}, true},
                   {{88 * x, 102}},
                   {{(66 + 12 * r) * x, 134}, true},
                   {{42 * x, 122}},
                   {{22 * x, 146 + 8 * r}, true},
                   {{0, 138}}});
}

// `muzzle` stretches the length but not the width. The top two points stay fixed, so a longer
// muzzle grows downwards from the same bridge.
QPainterPath Muzzle(const TWolfLook& w) {
  const double m = w.muzzle;
  return Mirrored({{{0, -20}},
                   {{17, -8}},
                   {{28, 22 * m}},
                   {{40, 56 * m}},
                   {{46, 80 * m}},
                   {{30, 96 * m + 4}},
                   {{0, 100 * m + 6}}});
}

void DrawSkull(QPainter& p, const TWolfLook& w, unsigned seed) {
  const QPainterPath skull = Skull(w);
  FillRadial(p, skull, QPointF(-40, -70), 240,
             {{0, Mix(w.fur, w.furLight, 0.25)}, {0.55, w.fur}, {1, w.furDark}});
  p.save();
  // Holds the dark blaze, the mask, the brow spots and the fur inside the skull; the blur would
  // otherwise spread past the cheek tufts.
  p.setClipPath(skull, Qt::IntersectClip);
  Soft(p, 14, 0.75, [&](QPainter& lp) {
    FillFlat(lp, Mirrored({{{0, -120}}, {{44, -112}}, {{36, -62}}, {{12, -26}}, {{0, -22}}}),
             w.furDark);
  });
  Soft(p, 7, 1.0, [&](QPainter& lp) { FillFlat(lp, Mask(w), w.furLight); });
  const double ex = EyeSpread(w);
  for (int side : {-1, 1}) {  // the pale spots over the eyes that make a wolf's brows
    Soft(p, 6, 0.8, [&](QPainter& lp) {
      // The pale spot moves with the brow stroke, by 3 for each unit of `brow`, and downwards when
      // it is positive.
      FillFlat(lp, Ellipse(QPointF(side * ex * 1.02, -56 + w.brow * 3), 20, 8), w.furLight);
    });
  }
  TRng rng(seed);
  // Pale hairs go on the dark part alone, so the mask is cut out first; the next call lays dark
  // hairs on the mask.
  FurStrokes(p, skull.subtracted(Mask(w)), rng, 46, 18, WithAlpha(w.furLight, 0.22), 1.6,
             QPointF(0, -20), 0.35);
  FurStrokes(p, Mask(w), rng, 30, 14, WithAlpha(w.furDark, 0.18), 1.5, QPointF(0, 40), 0.35);
  p.restore();
  Form(p, skull, kLight, WithAlpha(w.furDark, 0.85), WithAlpha(palette::kCream, 0.35), 46);
}

void DrawMuzzle(QPainter& p, const TWolfLook& w) {
  const QPainterPath muzzle = Muzzle(w);
  p.save();
  p.setClipPath(muzzle, Qt::IntersectClip);
  Soft(p, 10, 1.0, [&](QPainter& lp) {
    // Starts fully transparent at the top, so the bridge melts into the fur of the forehead
    // without an edge. At a muzzle of 1 the half-pale stop lies at y = 16.
    FillLinear(lp, muzzle, QPointF(0, -20), QPointF(0, 60 * w.muzzle),
               {{0, WithAlpha(w.fur, 0)}, {0.45, Mix(w.fur, w.furLight, 0.5)}, {1, w.furLight}});
  });
  p.restore();
  Form(p, muzzle, kLight, WithAlpha(w.furDark, 0.45), WithAlpha(palette::kCream, 0.5), 16);
  Soft(p, 5, 0.55, [&](QPainter& lp) {  // the shine along the bridge
    Line(lp, QPointF(-4, 4), QPointF(-6, 40 * w.muzzle), palette::kCream, 5);
  });
}

QPainterPath EyeShape(const TWolfLook& w) {
  const double e = w.eyeScale, o = w.eyeOpen;
  // Openness scales just the height. A round eye closes to nothing at 0, while the almond shape
  // below keeps a slit, thanks to the fixed 2 above and below.
  if (w.eyeRound) return Ellipse(QPointF(1 * e, -1 * e), 19 * e, 14 * e * o);
  return Smooth({{{-22 * e, 4 * e}, true},
                 {{-4 * e, -11 * e * o - 2}},
                 {{24 * e, -6 * e}, true},
                 {{4 * e, 9 * e * o + 2}}});
}

// One eye around its centre, outer corner towards +x; `look` moves the pupil.
void DrawEye(QPainter& p, const TWolfLook& w, double look) {
  const double e = w.eyeScale;
  const QPainterPath eye = EyeShape(w);
  // The whole eye is filled with ink first, so whatever the iris doesn't cover stays dark.
  FillFlat(p, eye, kInk);
  p.save();
  p.setClipPath(eye, Qt::IntersectClip);
  // Iris and pupil both shift with `look`, the pupil slightly more, 6 against 5, so it sits a
  // little off centre on the side she or he looks to.
  FillRadial(p, Ellipse(QPointF(look * 5 * e, 0), 14 * e, 14 * e), QPointF(look * 5 * e, 4 * e),
             15 * e,
             {{0, w.iris.lighter(135)}, {0.7, w.iris}, {0.9, w.iris.darker(170)}, {1, kInk}});
  FillFlat(p, Ellipse(QPointF(look * 6 * e, 0.5), 6.5 * e, 7 * e), kInk);
  Soft(p, 4, 0.8, [&](QPainter& lp) {  // the lid's shadow on the eye
    FillFlat(lp, Ellipse(QPointF(0, -14 * e), 30 * e, 9 * e), kInk);
  });
  p.restore();
  FillFlat(p, Ellipse(QPointF(look * 6 * e - 4 * e, -4 * e), 3.4 * e, 3.2 * e), palette::kCream);
  FillFlat(p, Ellipse(QPointF(look * 6 * e + 4 * e, 3 * e), 1.5 * e, 1.5 * e),
           WithAlpha(palette::kCream, 0.8));
  // Drawn after the clip is dropped, so the full width of the outline shows and hides the edge of
  // the iris.
  Stroke(p, eye, kInk, 3.2);
  if (!w.eyeRound)
    Line(p, QPointF(-22 * e, 4 * e), QPointF(-26 * e, 10 * e), WithAlpha(kInk, 0.7), 2.4);
}

void DrawEyes(QPainter& p, const TWolfLook& w) {
  const double ex = EyeSpread(w);
  for (int side : {-1, 1}) {
    p.save();
    // The slant is applied inside the mirrored space, so a positive one raises the outer corners
    // of both eyes.
    p.translate(side * ex, -22);
    p.scale(side, 1);
    p.rotate(-w.eyeSlant);
    // The sign undoes the mirroring: -0.25 on the right and 0.25 in the flipped left eye both mean
    // left on the canvas, so the two pupils look the same way.
    DrawEye(p, w, side * -0.25);
    if (w.age > 0) {  // lines under the eye
      for (int k = 1; k <= 2; ++k) {
        QPainterPath line(QPointF(-16, 14 + 6 * k));
        line.quadTo(QPointF(4, 22 + 7 * k), QPointF(22 + 3 * k, 8 + 5 * k));
        // The lines grow stronger with age, up to an opacity of 0.6 at age 1.
        Stroke(p, line, WithAlpha(w.furDark, 0.6 * w.age), 2);
      }
    }
    // The brow: a dark stroke over the pale spot, its inner end set by mood.
    QPainterPath brow(QPointF(-24, -24 + w.brow * 12));
    // The inner end moves by 12 for each unit of `brow` and the outer end by 2 the other way. At 1
    // the inner end drops from -24 to -12 for a frown; at -1 it rises to -36 and looks worried.
    brow.quadTo(QPointF(2, -34 + w.brow * 4), QPointF(28, -30 - w.brow * 2));
    Stroke(p, brow, WithAlpha(w.furDark, 0.8), 5);
    p.restore();
  }
}

void DrawNose(QPainter& p, const TWolfLook& w) {
  p.save();
  // Moves down with a longer muzzle but keeps its size. Its lowest point, 19 below this origin, is
  // where the mouth begins.
  p.translate(0, NoseY(w));
  const QPainterPath nose =
      Mirrored({{{0, -14}}, {{20, -15}}, {{31, -6}}, {{26, 7}}, {{10, 16}}, {{0, 19}}});
  FillRadial(p, nose, QPointF(-6, -8), 34, {{0, QColor(0x4A, 0x40, 0x3C)}, {1, kInk}});
  for (int side : {-1, 1}) {
    QPainterPath nostril(QPointF(side * 8, 6));
    nostril.quadTo(QPointF(side * 18, 2), QPointF(side * 22, 8));
    Stroke(p, nostril, QColor(0x05, 0x04, 0x04), 3.5);
  }
  FillFlat(p, Ellipse(QPointF(-7, -8), 10, 4), WithAlpha(palette::kCream, 0.55));
  p.restore();
}

void DrawOpenMouth(QPainter& p, double y, bool snarl) {
  // A pant opens with the corners up; a snarl lifts the middle of the lip
  // and pulls the corners down.
  const QPainterPath mouth =
      snarl
          ? Mirrored(
                {{{0, y + 2}}, {{30, y + 6}}, {{54, y + 20}, true}, {{34, y + 36}}, {{0, y + 40}}})
          : Mirrored(
                {{{0, y + 8}}, {{36, y + 8}}, {{50, y + 2}, true}, {{38, y + 32}}, {{0, y + 44}}});
  FillLinear(p, mouth, QPointF(0, y), QPointF(0, y + 44),
             {{0, QColor(0x3A, 0x12, 0x16)}, {1, QColor(0x70, 0x24, 0x2C)}});
  p.save();
  // Cuts the fangs and teeth off at the lips, so their roots needn't fit exactly.
  p.setClipPath(mouth, Qt::IntersectClip);
  if (snarl) {
    // One pair of fangs points down to y + 30 and the other up to y + 22, so they pass each other
    // as in a closed bite.
    for (int side : {-1, 1}) {
      FillFlat(
          p,
          Smooth({{{side * 20.0, y + 2}}, {{side * 36.0, y + 6}}, {{side * 30.0, y + 30}, true}}),
          palette::kCream);
      FillFlat(
          p,
          Smooth({{{side * 14.0, y + 44}}, {{side * 28.0, y + 42}}, {{side * 22.0, y + 22}, true}}),
          Mix(palette::kCream, kInk, 0.12));
    }
    QPainterPath teeth;  // clenched: the front teeth meet
    // Four teeth, 6 wide and 8 apart, from -15 to 15; the 1 added centres the row. It ends at y +
    // 15 and the lower row starts at y + 16, leaving a thin dark line between.
    for (int i = -2; i <= 1; ++i) teeth.addRoundedRect(QRectF(i * 8 + 1, y + 3, 6, 12), 2, 2);
    for (int i = -2; i <= 1; ++i) teeth.addRoundedRect(QRectF(i * 7 + 1, y + 16, 5.5, 10), 2, 2);
    FillFlat(p, teeth, palette::kCream);
  } else {  // a pup's tongue lolling out
    const QPainterPath tongue =
        Mirrored({{{0, y + 18}}, {{20, y + 24}}, {{24, y + 54}}, {{12, y + 72}}, {{0, y + 74}}});
    // The tongue hangs to y + 74, well below the mouth's edge at y + 44, so the clip has to go.
    // This switches off any clip of the caller's too, until the restore below brings it back.
    p.setClipping(false);
    FillLinear(p, tongue, QPointF(0, y + 18), QPointF(0, y + 74),
               {{0, kPink.darker(130)}, {1, kPink.lighter(115)}});
    Line(p, QPointF(0, y + 30), QPointF(0, y + 58), kPink.darker(150), 2.5);
    FillFlat(p, Ellipse(QPointF(-9, y + 52), 6, 10), WithAlpha(palette::kCream, 0.35));
  }
  p.restore();
}

void DrawMouth(QPainter& p, const TWolfLook& w) {
  // The foot of the nose; at a muzzle of 1 it is 62 + 19 = 81.
  const double y = NoseY(w) + 19;
  if (w.mouth == mhPant || w.mouth == mhSnarl) {
    DrawOpenMouth(p, y, w.mouth == mhSnarl);
    if (w.mouth == mhSnarl) {  // the muzzle wrinkled above a bared lip
      // Three creases above the nose, 8 apart, each 4 shorter than the one below it.
      for (int k = 0; k < 3; ++k)
        Line(p, QPointF(-14 + k * 2, NoseY(w) - 34 - k * 8),
             QPointF(14 - k * 2, NoseY(w) - 34 - k * 8), WithAlpha(w.furDark, 0.6), 2.5);
    }
    return;
  }
  // How far each corner is lifted. A smirk leaves the left corner at y + 10 and the right at y;
  // any other closed mouth has the left at y + 2, nearly level.
  const double left = w.mouth == mhSmirk ? 0 : 8, right = 8;
  QPainterPath m(QPointF(-50, y + 10 - left));
  m.quadTo(QPointF(-36, y + 14), QPointF(0, y + 10));
  m.quadTo(QPointF(36, y + 14), QPointF(52, y + 8 - right));
  Stroke(p, m, kInk, 3.6);
  Line(p, QPointF(0, y - 1), QPointF(0, y + 10), kInk, 3.2);
}

// An old wound across the brow and cheek, stitched shut long ago.
void DrawScar(QPainter& p, const TWolfLook& w) {
  const double ex = EyeSpread(w);
  // Anchored to the left eye, so the scar crosses it at any head width. With the eye at -52 it
  // runs from (-78, -84) to (-34, 22), bent towards the middle point.
  const QPointF a(-ex - 26, -84), c(-ex - 2, -40), b(-ex + 18, 22);
  QPainterPath scar(a);
  scar.quadTo(c, b);
  Stroke(p, scar, WithAlpha(QColor(0x2A, 0x18, 0x16), 0.8), 6);
  Stroke(p, scar, QColor(0xB8, 0x8C, 0x80), 2.6);
  // Positions are fractions of the scar's length, so the stitches stay on it when it moves.
  for (double t : {0.15, 0.4, 0.75}) {
    const QPointF at = scar.pointAtPercent(t);
    Line(p, at + QPointF(-7, -3), at + QPointF(7, 3), WithAlpha(QColor(0x2A, 0x18, 0x16), 0.9), 2);
  }
}

}  // namespace

// The ears go first, so that the skull hides their roots. The muzzle needs the skull beneath it
// because its upper end is transparent, and the scar comes after the eyes because it runs over one
// of them.
void DrawWolfHead(QPainter& p, const TWolfLook& look, unsigned seed) {
  DrawEar(p, look, -1);
  DrawEar(p, look, 1);
  DrawSkull(p, look, seed);
  DrawMuzzle(p, look);
  DrawEyes(p, look);
  DrawNose(p, look);
  DrawMouth(p, look);
  if (look.scar) DrawScar(p, look);
}

}  // namespace pictureart
