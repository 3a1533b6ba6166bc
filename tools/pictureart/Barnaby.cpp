// Barnaby Grimm, the brawler: shoulders wider than the frame, a torn ear
// with a ring in it, a scar and bared fangs, fists on the table and one of
// them on the deck, waiting for the cut.
#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "Portraits.h"
#include "Props.h"
#include "WolfPortrait.h"

namespace pictureart {

namespace {

const QColor kVest(0x4A, 0x30, 0x22);
const QColor kVestDark(0x1E, 0x12, 0x0C);
const QColor kWrap(0xD8, 0xCC, 0xB0);

// A leather vest over the bare chest: two panels over the shoulders,
// leaving the middle open, with stitches along each edge.
void Vest(QPainter& p) {
  for (int side : {-1, 1}) {
    const TNodes panel = {{{side * 78.0, 476}},        {{side * 200.0, 488}},
                          {{side * 300.0, 516}},       {{side * 360.0, 560}, true},
                          {{side * 360.0, 900}, true}, {{side * 100.0, 900}, true},
                          {{side * 84.0, 680}},        {{side * 66.0, 520}}};
    const QPainterPath vest = Smooth(panel).translated(kMidX, 0);
    ShadeBody(p, vest, kVest, kVestDark);
    QPainterPath seam(QPointF(kMidX + side * 82, 500));
    seam.quadTo(QPointF(kMidX + side * 98, 690), QPointF(kMidX + side * 112, 900));
    p.save();
    p.setPen(QPen(WithAlpha(palette::kCream, 0.45), 2, Qt::DashLine, Qt::RoundCap));
    p.drawPath(seam);
    p.restore();
  }
}

// A forearm on the table from the bottom corner, the wrist wrapped in
// cloth, ending in a fist.
void Forearm(QPainter& p, const TWolfLook& w, int side) {
  const QPointF wrist(kMidX + side * 150, 790);
  p.save();
  p.translate(wrist);
  p.rotate(side * -38);
  const QPainterPath arm = Smooth({{{-60, 0}}, {{60, 0}}, {{70, 240}, true}, {{-70, 240}, true}});
  ShadeBody(p, arm, w.fur, w.furDark);
  for (int k = 0; k < 3; ++k) {
    QPainterPath band;
    band.addRoundedRect(QRectF(-64, 8 + k * 22, 128, 20), 8, 8);
    FillLinear(p, band, QPointF(-64, 0), QPointF(64, 0),
               {{0, kWrap}, {1, Mix(kWrap, palette::kNight, 0.5)}});
  }
  p.restore();
  Fist(p, wrist + QPointF(-side * 4, -10), 120, side * -20, w.fur, w.furDark);
}

}  // namespace

QImage RenderBarnaby() {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DenWall(p, QColor(0x3C, 0x26, 0x22), 13);
  const TWolfLook barnaby{.fur = QColor(0x5A, 0x4C, 0x46),
                          .furDark = QColor(0x22, 0x1A, 0x18),
                          .furLight = QColor(0xA8, 0x98, 0x88),
                          .iris = QColor(0xE0, 0x8A, 0x26),
                          .width = 1.3,
                          .earHeight = 0.88,
                          .earTilt = 12,
                          .earTorn = true,
                          .earRing = true,
                          .eyeScale = 0.85,
                          .eyeOpen = 0.62,
                          .eyeSlant = 4,
                          .brow = 1.1,
                          .muzzle = 1.05,
                          .ruff = 1.3,
                          .mouth = mhSnarl,
                          .scar = true};
  const QPointF head(298, 300);
  ShadeBody(p, Shoulders(470, 340, 30), barnaby.fur, barnaby.furDark);
  Neck(p, barnaby, head, 1.25, 130);
  // Chest fur showing between the vest's panels.
  const QPainterPath chest =
      Mirrored({{{0, 500}}, {{70, 540}}, {{90, 900}}, {{0, 900}}}).translated(kMidX, 0);
  ShadeBody(p, chest, barnaby.furLight, barnaby.fur);
  TRng rng(71);
  FurStrokes(p, chest, rng, 40, 22, WithAlpha(barnaby.furDark, 0.3), 2, QPointF(kMidX, 420), 0.3);
  Vest(p);
  Head(p, barnaby, head, 1.08, -3, 47);
  TableEdge(p, 790);
  // The deck under one fist, squared and waiting for the cut.
  for (int k = 0; k < 5; ++k) PlayingCard(p, QPointF(300, 836 - k * 3), -84, 100, -1);
  Forearm(p, barnaby, -1);
  Forearm(p, barnaby, 1);
  FinishPortrait(p);
  return img;
}

}  // namespace pictureart
