// June Grimm, the scout: lean and watchful, eyes narrowed, in a green
// hooded cloak with a tracker's feather, a trail map pinned behind her and
// her own cards held close.
#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "Portraits.h"
#include "Props.h"
#include "WolfPortrait.h"

namespace pictureart {

namespace {

const QColor kCloak(0x3E, 0x5E, 0x40);
const QColor kCloakDark(0x18, 0x28, 0x1C);
const QColor kLeather(0x6E, 0x46, 0x28);
const QColor kBrass(0xC8, 0x98, 0x3C);

// A trail map pinned to the wall: a dotted path between trees ending in a
// cross, and paw prints along it.
void TrailMap(QPainter& p) {
  p.save();
  p.translate(452, 178);
  p.rotate(7);
  QPainterPath sheet;
  sheet.addRect(QRectF(-82, -70, 164, 140));
  Soft(p, 10, 0.6, [&](QPainter& lp) { FillFlat(lp, sheet.translated(6, 8), palette::kNight); });
  FillRadial(p, sheet, QPointF(-30, -30), 160,
             {{0, QColor(0xC8, 0xB4, 0x88)}, {1, QColor(0x7A, 0x62, 0x40)}});
  const QColor ink(0x4A, 0x30, 0x1E);
  QPainterPath trail(QPointF(-64, 50));
  trail.cubicTo(QPointF(-20, 40), QPointF(-50, -10), QPointF(0, -12));
  trail.cubicTo(QPointF(40, -14), QPointF(20, -50), QPointF(56, -46));
  p.save();
  p.setPen(QPen(ink, 2.4, Qt::DashLine, Qt::RoundCap));
  p.drawPath(trail);
  p.restore();
  Line(p, QPointF(50, -54), QPointF(64, -40), QColor(0x9A, 0x20, 0x20), 4);
  Line(p, QPointF(64, -54), QPointF(50, -40), QColor(0x9A, 0x20, 0x20), 4);
  for (const QPointF t : {QPointF(-50, -40), QPointF(-34, -52), QPointF(40, 30), QPointF(56, 14)}) {
    FillFlat(
        p,
        Smooth(
            {{t + QPointF(0, -14), true}, {t + QPointF(8, 6), true}, {t + QPointF(-8, 6), true}}),
        WithAlpha(QColor(0x2E, 0x4A, 0x2A), 0.85));
  }
  for (const QPointF paw : {QPointF(-28, 28), QPointF(18, 6)}) {
    FillFlat(p, Ellipse(paw, 4, 3.4), ink);
    for (int k = -1; k <= 1; ++k) FillFlat(p, Ellipse(paw + QPointF(k * 4, -5), 1.6, 1.8), ink);
  }
  for (const QPointF pin : {QPointF(-74, -62), QPointF(74, -62)}) {
    FillRadial(p, Ellipse(pin, 5, 5), pin + QPointF(-1.5, -1.5), 6,
               {{0, QColor(0xE0, 0x60, 0x50)}, {1, QColor(0x70, 0x18, 0x18)}});
  }
  p.restore();
}

void Feather(QPainter& p, QPointF base, double angle) {
  p.save();
  p.translate(base);
  p.rotate(angle);
  const QPainterPath vane = Smooth({{{0, 0}, true}, {{16, -50}}, {{6, -120}, true}, {{-12, -52}}});
  FillLinear(p, vane, QPointF(0, 0), QPointF(0, -120),
             {{0, QColor(0x5A, 0x3A, 0x26)},
              {0.5, QColor(0xB0, 0x8A, 0x58)},
              {1, QColor(0xE8, 0xDC, 0xC0)}});
  for (int k = 1; k < 6; ++k) {
    Line(p, QPointF(1, -k * 18), QPointF(12, -k * 18 - 8), WithAlpha(QColor(0x3A, 0x26, 0x18), 0.6),
         1.4);
  }
  Line(p, QPointF(0, 10), QPointF(4, -110), QColor(0xE8, 0xDC, 0xC0), 1.6);
  p.restore();
}

// The hood, pushed back, bunched behind the neck.
void Hood(QPainter& p) {
  const QPainterPath hood =
      Mirrored({{{0, 400}}, {{120, 410}}, {{176, 470}}, {{150, 540}}, {{0, 520}}})
          .translated(kMidX, 0);
  FillLinear(p, hood, QPointF(0, 400), QPointF(0, 540), {{0, kCloakDark}, {1, kCloak}});
}

void Cloak(QPainter& p) {
  ShadeBody(p, Shoulders(500, 176, 36), kCloak, kCloakDark);
  // The opening of the cloak over a dark tunic, and the strap across it.
  const QPainterPath tunic = Smooth({{{266, 520}}, {{330, 520}}, {{360, 900}}, {{240, 900}}});
  FillLinear(p, tunic, QPointF(0, 520), QPointF(0, 880),
             {{0, QColor(0x3A, 0x2E, 0x26)}, {1, QColor(0x1C, 0x16, 0x12)}});
  const QPainterPath strap = Smooth({{{150, 540}}, {{180, 520}}, {{470, 840}}, {{440, 880}}});
  FillLinear(p, strap, QPointF(150, 520), QPointF(470, 880),
             {{0, kLeather.lighter(120)}, {1, kLeather.darker(160)}});
  QPainterPath buckle;
  buckle.addRoundedRect(QRectF(-16, -13, 32, 26), 5, 5);
  p.save();
  p.translate(300, 700);
  p.rotate(48);
  Stroke(p, buckle, kBrass, 5);
  p.restore();
}

}  // namespace

QImage RenderJune() {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DenWall(p, QColor(0x2E, 0x30, 0x28), 8);
  TrailMap(p);
  const TWolfLook june{.fur = QColor(0x9E, 0x70, 0x4C),
                       .furDark = QColor(0x48, 0x30, 0x20),
                       .furLight = QColor(0xEE, 0xDC, 0xC2),
                       .iris = QColor(0xC8, 0xCE, 0x3A),
                       .width = 0.92,
                       .earHeight = 1.15,
                       .earTilt = -3,
                       .eyeScale = 1.05,
                       .eyeOpen = 0.7,
                       .eyeSlant = 14,
                       .brow = 0.35,
                       .muzzle = 1.12,
                       .ruff = 0.8,
                       .mouth = mhSmirk};
  const QPointF head(296, 330);
  Hood(p);
  Neck(p, june, head, 1.0, 110);
  Cloak(p);
  // The clasp that holds the cloak at the throat.
  FillRadial(p, Ellipse(QPointF(300, 508), 17, 17), QPointF(294, 502), 20,
             {{0, kBrass.lighter(130)}, {1, kBrass.darker(170)}});
  Feather(p, QPointF(206, 250), -30);  // tucked behind her ear
  Head(p, june, head, 1.0, 5, 33);
  TableEdge(p, 800);
  // Her own cards, backs out, held low and close.
  CardFan(p, QPointF(300, 830), 110, 8, {-1, -1, -1, -1, -1}, 3);
  Paw(p, QPointF(258, 818), 36, -12, june.fur, june.furDark);
  Paw(p, QPointF(344, 818), 36, 14, june.fur, june.furDark);
  FinishPortrait(p);
  return img;
}

}  // namespace pictureart
