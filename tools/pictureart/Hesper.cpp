// Hesper Grimm, the grandmother: silver fur, a lace cap between her ears,
// a knitted shawl and pearls, and a cup of tea held out to the guest.
#include <cmath>

#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "Portraits.h"
#include "Props.h"
#include "WolfPortrait.h"

namespace pictureart {

namespace {

const QColor kDress(0x4A, 0x2C, 0x46);
const QColor kShawl(0x8E, 0x7E, 0xAE);
// Also the shadow tone of the lace cap, so the cap and shawl shift together.
const QColor kShawlDark(0x46, 0x3A, 0x5E);
const QColor kLace(0xF2, 0xEC, 0xE0);
const QColor kChina(0xEE, 0xEA, 0xE2);

// The shawl over both shoulders, crossing in a V at the front, with rows of
// knitted stitches following its fall.
void Shawl(QPainter& p) {
  for (int side : {-1, 1}) {
    // One outline serves both halves, with x multiplied by side. The inner edge closes from 60 at
    // y 560 to 10 at y 700, the foot of the V, then opens again to 150 at y 900.
    const QPainterPath half = Smooth({{{side * 40.0, 468}},
                                      {{side * 140.0, 474}},
                                      {{side * 212.0, 512}},
                                      {{side * 244.0, 590}},
                                      {{side * 256.0, 900}, true},
                                      {{side * 150.0, 900}, true},
                                      {{side * 10.0, 700}, true},
                                      {{side * 60.0, 560}}})
                                  .translated(kMidX, 0);
    ShadeBody(p, half, kShawl, kShawlDark);
    p.save();  // columns of knitted stitches
    // The grid of stitches is a plain slanted block that ignores the outline, and its inner
    // columns even cross the centre line, so the clip is what keeps it on this half.
    p.setClipPath(half, Qt::IntersectClip);
    for (int col = -9; col <= 9; ++col) {
      for (int row = 0; row < 30; ++row) {
        // Each row drops 15 and drifts 2 outwards, so row 29 lies at y 901, 58 further out than
        // row 0. That is enough to reach the hem at 900.
        const QPointF at(kMidX + side * (24 + col * 16.0) + row * side * 2.0, 466 + row * 15.0);
        QPainterPath v(at + QPointF(-6, -4));
        v.lineTo(at + QPointF(0, 4));
        v.lineTo(at + QPointF(6, -4));
        Stroke(p, v, WithAlpha(kShawlDark, 0.28), 2);
      }
    }
    QPainterPath fringe;  // the fringe along the front edge
    for (int k = 0; k < 14; ++k) {
      const QPointF at(kMidX + side * (14 + k * 10.0), 700 + k * 15.0);
      fringe.moveTo(at);
      fringe.lineTo(at + QPointF(side * -10, 22));
    }
    p.restore();
    // Stroked after the restore on purpose: the threads hang from the front edge towards the
    // centre, outside the half, and the clip would cut them away.
    Stroke(p, fringe, kShawl.lighter(110), 3);
  }
}

// A mob cap perched between the ears: a puffed crown gathered into a
// ruffled band, with a ribbon bow at one side.
void LaceCap(QPainter& p) {
  // Everything below is in the cap's own coordinates. The origin shares x 298 with the head in
  // RenderHesper and the turn of 6 matches the value passed to Head, so move them together.
  p.save();
  p.translate(298, 206);
  p.rotate(6);
  const QPainterPath crown =
      Mirrored({{{0, -64}}, {{60, -56}}, {{96, -14}}, {{86, 14}}, {{0, 10}}});
  FillRadial(p, crown, QPointF(-24, -44), 130, {{0, kLace}, {1, Mix(kLace, kShawlDark, 0.5)}});
  Form(p, crown, kKeyLight, WithAlpha(kShawlDark, 0.6), WithAlpha(palette::kCream, 0.6), 20);
  for (double x : {-50.0, -16.0, 18.0, 52.0}) {  // gathers in the cloth
    QPainterPath fold(QPointF(x * 0.4, -50));
    // Folds fan out from the crown to the band: the one for 52 starts at x 20.8 and ends at 52.
    fold.quadTo(QPointF(x * 0.9, -20), QPointF(x, 6));
    Stroke(p, fold, WithAlpha(kShawlDark, 0.3), 3);
  }
  TNodes ruffle;  // a band of pleats, wavy along both edges
  // The top edge runs left to right and the bottom edge comes back right to left, so the nodes go
  // round the band once; with both in the same direction the outline would cross itself. Even
  // nodes pinch the band to 16 high, odd ones open it to 32.
  for (int k = 0; k <= 12; ++k) ruffle.push_back({{-110 + k * 18.3, k % 2 ? -2.0 : 6.0}});
  for (int k = 12; k >= 0; --k) ruffle.push_back({{-116 + k * 19.3, k % 2 ? 30.0 : 22.0}});
  const QPainterPath band = Smooth(ruffle);
  FillLinear(p, band, QPointF(0, -2), QPointF(0, 30),
             {{0, kLace}, {1, Mix(kLace, kShawlDark, 0.35)}});
  for (int k = 0; k < 12; ++k) {
    // The creases start about half a step to the right of the ruffle's nodes, so 12 of them fill
    // the gaps between 13 nodes.
    Line(p, QPointF(-101 + k * 18.3, 6), QPointF(-106 + k * 19.3, 24), WithAlpha(kShawlDark, 0.3),
         2);
  }
  const QColor ribbon(0xB0, 0x5A, 0x78);
  for (int side : {-1, 1}) {
    FillLinear(p, Smooth({{{96, 4}}, {{96 + side * 26.0, -16}}, {{96 + side * 30.0, 12}, true}}),
               QPointF(70, -10), QPointF(126, 20),
               {{0, ribbon.lighter(125)}, {1, ribbon.darker(150)}});
  }
  Line(p, QPointF(96, 8), QPointF(86, 44), ribbon, 6);
  Line(p, QPointF(98, 8), QPointF(112, 42), ribbon.darker(120), 6);
  // The knot goes last to hide where the loops and tails meet.
  FillFlat(p, Ellipse(QPointF(96, 4), 8, 8), ribbon);
  p.restore();
}

void Pearls(QPainter& p) {
  for (int k = -7; k <= 7; ++k) {
    // Beads of radius 7 stand 15 apart, leaving a gap of 1 across. The outermost reach 105 from
    // the centre and disappear under the shawl, which is painted later.
    const QPointF at(kMidX + k * 15, 520 + (49 - k * k) * -0.55 + 26);
    FillRadial(p, Ellipse(at, 7, 7), at + QPointF(-2, -2.5), 8,
               {{0, QColor(0xFF, 0xFC, 0xF4)}, {1, QColor(0xA8, 0xA0, 0x98)}});
  }
}

// The pot beside her, ready to pour another.
void Teapot(QPainter& p, QPointF at) {
  p.save();
  p.translate(at);
  // Scaling after the translation leaves the given point unscaled; only the pot shrinks around it,
  // so its base lies 34 below that point, not 40.
  p.scale(0.85, 0.85);
  const QPainterPath body = Mirrored({{{0, -56}}, {{52, -40}}, {{66, 0}}, {{50, 34}}, {{0, 40}}});
  QPainterPath spout(QPointF(50, -4));
  spout.cubicTo(QPointF(80, -6), QPointF(86, -36), QPointF(104, -48));
  QPainterPath handle;
  handle.addEllipse(QPointF(-66, -4), 26, 24);
  // Cutting a smaller ellipse out of the larger one leaves a ring for the handle.
  handle = handle.subtracted(Ellipse(QPointF(-66, -4), 16, 15));
  FillFlat(p, handle, kChina.darker(150));
  Stroke(p, spout, kChina.darker(130), 14);
  // The body is filled after the handle and spout so that it covers their roots.
  FillRadial(p, body, QPointF(-22, -26), 96,
             {{0, kChina}, {0.7, kChina.darker(125)}, {1, kChina.darker(190)}});
  Stroke(p, Ellipse(QPointF(0, -8), 58, 10), WithAlpha(kShawl, 0.9), 5);
  FillRadial(p, Ellipse(QPointF(0, -60), 14, 9), QPointF(-4, -64), 14,
             {{0, kChina}, {1, kChina.darker(160)}});
  FillFlat(p, Ellipse(QPointF(-26, -20), 7, 14), WithAlpha(palette::kCream, 0.7));
  p.restore();
}

}  // namespace

QImage RenderHesper() {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DenWall(p, QColor(0x36, 0x28, 0x30), 17);
  // Designated initialisers must follow the order in which TWolfLook declares its members, so a
  // new entry can't go just anywhere.
  const TWolfLook hesper{.fur = QColor(0xC4, 0xC0, 0xBA),
                         .furDark = QColor(0x6E, 0x6A, 0x68),
                         .furLight = QColor(0xF8, 0xF4, 0xEC),
                         .iris = QColor(0x7C, 0x9C, 0xB4),
                         .width = 1.06,
                         .earHeight = 0.92,
                         .earTilt = 16,
                         .eyeScale = 1.0,
                         .eyeOpen = 0.5,
                         .eyeSlant = 0,
                         .brow = -0.6,
                         .muzzle = 0.96,
                         .ruff = 1.25,
                         .mouth = mhSmile,
                         .age = 1};
  const QPointF head(298, 318);
  // Clothes and head are layered from the inside out: the dress, the neck, the pearls, the shawl
  // over the ends of the strand, then the head, and the cap on top of it.
  ShadeBody(p, Shoulders(480, 200, 44), kDress, QColor(0x1E, 0x10, 0x1C));
  Neck(p, hesper, head, 1.0, 120);
  Pearls(p);
  Shawl(p);
  Head(p, hesper, head, 1.0, 6, 55);
  LaceCap(p);
  TableEdge(p, 800);
  // Drawn after the table edge at the same y of 800, so the base overlaps the table and the pot
  // seems to stand on it.
  Teapot(p, QPointF(482, 800));
  // The cup held out on its saucer, in both paws.
  Paw(p, QPointF(222, 752), 34, -70, hesper.fur, hesper.furDark);
  Paw(p, QPointF(378, 752), 34, 70, hesper.fur, hesper.furDark);
  // The cup comes after the paws, centred between them at x 300, so that it overlaps them and they
  // seem to hold it from behind.
  Teacup(p, QPointF(300, 700), 150, kChina, QColor(0x7E, 0x5E, 0xA8));
  FinishPortrait(p);
  return img;
}

}  // namespace pictureart
