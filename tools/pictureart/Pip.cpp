// Pip Grimm, the pup: all eagerness, tongue out, one ear flopped over and
// the cards held too high, in a red neckerchief.
#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "Portraits.h"
#include "Props.h"
#include "WolfPortrait.h"

namespace pictureart {

QImage RenderPip() {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  DenWall(p, QColor(0x3A, 0x2C, 0x24), 5);
  const TWolfLook pip{.fur = QColor(0xB8, 0x8E, 0x5E),
                      .furDark = QColor(0x6A, 0x4A, 0x30),
                      .furLight = QColor(0xF4, 0xE4, 0xC6),
                      .iris = QColor(0x9A, 0x62, 0x2A),
                      .width = 1.06,
                      .earHeight = 0.86,
                      .earTilt = 8,
                      .earFlop = true,
                      .eyeScale = 1.35,
                      .eyeOpen = 1.1,
                      .eyeSlant = 2,
                      .eyeRound = true,
                      .brow = -0.9,
                      .muzzle = 0.74,
                      .ruff = 0.55,
                      .mouth = mhPant};
  // A wagging tail behind, with a blur of motion.
  Soft(p, 3, 0.5, [&](QPainter& lp) {
    for (int k = 0; k < 3; ++k) {
      QPainterPath arc(QPointF(470 + k * 14, 520 - k * 26));
      arc.quadTo(QPointF(520 + k * 10, 470 - k * 20), QPointF(548, 520 - k * 40));
      Stroke(lp, arc, palette::kCream, 3);
    }
  });
  const QPainterPath tail =
      Smooth({{{400, 640}}, {{470, 560}}, {{520, 470}, true}, {{500, 560}}, {{430, 660}}});
  FillLinear(p, tail, QPointF(520, 470), QPointF(420, 650),
             {{0, pip.furLight}, {0.3, pip.fur}, {1, pip.furDark}});
  const QPainterPath body = Shoulders(490, 150, 50);
  ShadeBody(p, body, pip.fur, pip.furDark);
  Soft(p, 12, 0.8, [&](QPainter& lp) {  // the pale chest
    FillFlat(lp, Mirrored({{{0, 520}}, {{70, 560}}, {{86, 720}}, {{0, 790}}}).translated(kMidX, 0),
             pip.furLight);
  });
  Neck(p, pip, QPointF(300, 330), 1.12, 120);
  // A red neckerchief, knotted a little crooked.
  const QColor red(0xC8, 0x34, 0x36), redDark(0x72, 0x14, 0x1C);
  const QPainterPath band =
      Smooth({{{186, 500}}, {{300, 540}}, {{414, 496}}, {{420, 532}}, {{300, 580}}, {{180, 536}}});
  const QPainterPath knot = Smooth({{{262, 560}}, {{340, 556}}, {{318, 650}, true}});
  for (const QPainterPath& piece : {band, knot}) {
    FillLinear(p, piece, QPointF(180, 500), QPointF(420, 650), {{0, red}, {1, redDark}});
    Form(p, piece, kKeyLight, WithAlpha(palette::kNight, 0.5), WithAlpha(palette::kCream, 0.3), 18);
  }
  for (const QPointF dot : {QPointF(230, 532), QPointF(372, 530), QPointF(300, 596)})
    FillFlat(p, Ellipse(dot, 5, 5), WithAlpha(palette::kCream, 0.75));
  Head(p, pip, QPointF(300, 330), 1.12, -9, 21);
  TableEdge(p, 780);
  // Cards held too high and too loose, the way a pup holds them.
  CardFan(p, QPointF(300, 800), 120, 12, {2, 1, 0, 3, 2}, -4);
  Paw(p, QPointF(240, 790), 40, -18, pip.fur, pip.furDark);
  Paw(p, QPointF(362, 790), 40, 16, pip.fur, pip.furDark);
  FinishPortrait(p);
  return img;
}

}  // namespace pictureart
