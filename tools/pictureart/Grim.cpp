// Fenwick Grimm, the grey peddler: long grey face behind round spectacles,
// a coat and waistcoat with a watch chain, his pack over one shoulder, the
// moon in the window behind him, coins on the table and one card shown.
#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "Portraits.h"
#include "Props.h"
#include "WolfPortrait.h"

namespace pictureart {

namespace {

const QColor kCoat(0x34, 0x3C, 0x4A);
const QColor kCoatDark(0x12, 0x16, 0x1E);
const QColor kWaistcoat(0x8E, 0x6A, 0x2C);
const QColor kCanvas(0x7A, 0x6A, 0x4E);
const QColor kMoon(0xF2, 0xEC, 0xD4);

// A round window high in the wall with the full moon in it.
void MoonWindow(QPainter& p) {
  const QPointF c(460, 168);
  const double r = 92;
  Glow(p, c, r * 2.2, r * 2.2, WithAlpha(QColor(0x9C, 0xB4, 0xD8), 0.22));
  FillLinear(p, Ellipse(c, r, r), c - QPointF(0, r), c + QPointF(0, r),
             {{0, QColor(0x1A, 0x24, 0x3E)}, {1, QColor(0x3A, 0x4A, 0x6E)}});
  p.save();
  p.setClipPath(Ellipse(c, r, r), Qt::IntersectClip);
  const QPointF moon = c + QPointF(-22, -18);
  Glow(p, moon, 80, 80, WithAlpha(kMoon, 0.45));
  FillRadial(p, Ellipse(moon, 40, 40), moon + QPointF(-10, -10), 52,
             {{0, kMoon}, {1, QColor(0xC8, 0xC0, 0xA4)}});
  for (const QPointF spot : {QPointF(10, 8), QPointF(-12, 14), QPointF(6, -16)})
    FillFlat(p, Ellipse(moon + spot, 7, 6), WithAlpha(QColor(0xA8, 0xA0, 0x88), 0.6));
  p.restore();
  const QColor wood(0x4A, 0x36, 0x24);
  Line(p, c - QPointF(r, 0), c + QPointF(r, 0), wood, 8);
  Line(p, c - QPointF(0, r), c + QPointF(0, r), wood, 8);
  Stroke(p, Ellipse(c, r + 6, r + 6), wood, 16);
  Stroke(p, Ellipse(c, r + 12, r + 12), WithAlpha(palette::kGold, 0.25), 2);
}

// The peddler's pack over his left shoulder: a bulging sack with a rolled
// blanket on top, a ladle and a small lantern hanging from it.
void Pack(QPainter& p) {
  const QPainterPath sack =
      Smooth({{{380, 430}}, {{500, 400}}, {{580, 470}}, {{590, 640}}, {{470, 660}}, {{400, 560}}});
  ShadeBody(p, sack, kCanvas, kCanvas.darker(220));
  QPainterPath roll;
  roll.addRoundedRect(QRectF(372, 380, 210, 58), 29, 29);
  FillLinear(p, roll, QPointF(0, 380), QPointF(0, 438),
             {{0, QColor(0x6E, 0x4A, 0x48)}, {1, QColor(0x2E, 0x1A, 0x1A)}});
  for (double x : {412.0, 540.0})
    Line(p, QPointF(x, 378), QPointF(x, 440), QColor(0x2A, 0x1C, 0x12), 6);
  // A tin cup and a ladle hung from the side of the sack.
  Line(p, QPointF(566, 470), QPointF(548, 560), QColor(0x2A, 0x1C, 0x12), 3);
  QPainterPath ladle(QPointF(570, 470));
  ladle.lineTo(QPointF(578, 590));
  Stroke(p, ladle, QColor(0x8A, 0x8E, 0x92), 6);
  FillRadial(p, Ellipse(QPointF(578, 600), 16, 12), QPointF(572, 594), 18,
             {{0, QColor(0xD0, 0xD4, 0xD8)}, {1, QColor(0x50, 0x54, 0x5A)}});
  const QPainterPath cup =
      Smooth({{{530, 560}, true}, {{566, 560}, true}, {{562, 600}, true}, {{534, 600}, true}});
  FillLinear(p, cup, QPointF(530, 0), QPointF(566, 0),
             {{0, QColor(0xC0, 0xC4, 0xC8)}, {1, QColor(0x50, 0x54, 0x5A)}});
}

void Coat(QPainter& p) {
  ShadeBody(p, Shoulders(480, 196, 40), kCoat, kCoatDark);
  const QPainterPath vest =
      Mirrored({{{0, 490}}, {{60, 500}}, {{84, 900}}, {{0, 900}}}).translated(kMidX, 0);
  ShadeBody(p, vest, kWaistcoat, kWaistcoat.darker(220));
  for (int k = 0; k < 4; ++k) {
    const QPointF b(kMidX + 4, 620 + k * 60);
    FillRadial(p, Ellipse(b, 7, 7), b + QPointF(-2, -2), 8,
               {{0, palette::kGold.lighter(130)}, {1, palette::kGold.darker(180)}});
  }
  for (int side : {-1, 1}) {  // notched lapels folded back over the coat
    const QPainterPath lapel = Smooth({{{kMidX + side * 58.0, 474}, true},
                                       {{kMidX + side * 96.0, 486}, true},
                                       {{kMidX + side * 104.0, 540}, true},
                                       {{kMidX + side * 124.0, 556}, true},
                                       {{kMidX + side * 82.0, 760}, true},
                                       {{kMidX + side * 66.0, 560}}});
    ShadeBody(p, lapel, kCoat.lighter(130), kCoat.darker(130));
    Stroke(p, lapel, WithAlpha(kCoatDark, 0.8), 2);
  }
  const QPainterPath cravat =
      Smooth({{{270, 490}}, {{330, 490}}, {{316, 560}}, {{300, 600}, true}, {{284, 560}}});
  ShadeBody(p, cravat, QColor(0x9A, 0x24, 0x2E), QColor(0x40, 0x0C, 0x12));
  QPainterPath chain(QPointF(kMidX + 8, 680));  // the watch chain to a pocket
  chain.quadTo(QPointF(kMidX + 40, 730), QPointF(kMidX + 76, 690));
  p.save();
  p.setPen(QPen(palette::kGold, 3.5, Qt::DotLine, Qt::RoundCap));
  p.drawPath(chain);
  p.restore();
}

void Coins(QPainter& p, QPointF at) {
  for (int k = 0; k < 6; ++k) {
    const QPointF c = at + QPointF(k % 2, -k * 7);
    FillLinear(p, Ellipse(c, 26, 9), c - QPointF(26, 0), c + QPointF(26, 0),
               {{0, palette::kGold.lighter(120)}, {1, palette::kGold.darker(200)}});
    Stroke(p, Ellipse(c, 26, 9), WithAlpha(QColor(0x5A, 0x3C, 0x10), 0.8), 1.5);
  }
  FillFlat(p, Ellipse(at + QPointF(-8, -38), 8, 2.5), WithAlpha(palette::kCream, 0.7));
}

}  // namespace

QImage RenderGrim() {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DenWall(p, QColor(0x28, 0x2E, 0x38), 29);
  MoonWindow(p);
  const TWolfLook grim{.fur = QColor(0x8C, 0x90, 0x94),
                       .furDark = QColor(0x3A, 0x3E, 0x46),
                       .furLight = QColor(0xDA, 0xDA, 0xD4),
                       .iris = QColor(0xCC, 0xA8, 0x48),
                       .width = 0.98,
                       .earHeight = 1.05,
                       .earTilt = 4,
                       .eyeScale = 0.95,
                       .eyeOpen = 0.78,
                       .eyeSlant = 6,
                       .brow = 0.25,
                       .muzzle = 1.18,
                       .ruff = 0.9,
                       .mouth = mhSmirk,
                       .age = 0.4};
  const QPointF head(290, 322);
  Pack(p);
  Neck(p, grim, head, 1.0, 120);
  Coat(p);
  Head(p, grim, head, 1.0, -4, 61);
  p.save();
  p.translate(head);
  p.rotate(-4);
  Spectacles(p, QPointF(0, -26), 54, 34);
  p.restore();
  TableEdge(p, 806);
  Coins(p, QPointF(150, 846));
  // One card shown between two fingers: the ace of spades.
  PlayingCard(p, QPointF(452, 700), 12, 150, 3);
  Paw(p, QPointF(444, 788), 42, 8, grim.fur, grim.furDark);
  FinishPortrait(p);
  return img;
}

}  // namespace pictureart
