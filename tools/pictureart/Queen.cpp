// Lady Carmilla Nox behind her counter, among shelves of jars and
// candles: plain, showing her fangs, and raising a cup.
#include <cmath>

#include "Backdrop.h"
#include "Frame.h"
#include "Paint.h"
#include "PictureArt.h"
#include "Portraits.h"
#include "QueenFace.h"
#include "QueenHands.h"
#include "QueenStyle.h"

namespace pictureart {

namespace {

using namespace queen;

// The axis of the figure: collar, neck and gown are outlined with x measured outwards from 0 and
// then shifted here. The 2.0 keeps the division in floating point, so an odd width would still
// give the exact middle.
constexpr double kMidX = kPortraitWidth / 2.0;
// Where the origin of the head lands on the canvas. The chin lies 154 below it, at y = 466, so the
// neck, which starts at y = 400, is well tucked in behind the face.
const QPointF kFace(298, 312);

// A tall stiff collar fanning out behind her head, crimson outside, black
// lace within, edged in gold.
void Collar(QPainter& p) {
  const QPainterPath fan = Mirrored({{{0, 470}},
                                     {{70, 440}},
                                     {{150, 360}},
                                     {{210, 250}, true},
                                     {{226, 320}},
                                     {{200, 470}},
                                     {{120, 560}},
                                     {{0, 560}}})
                               .translated(kMidX, 0);
  FillRadial(p, fan, QPointF(kMidX, 520), 260,
             {{0, QColor(0x10, 0x08, 0x0E)}, {0.7, QColor(0x2A, 0x10, 0x1E)}, {1, kVelvet}});
  // The clip keeps ribs and rings inside the fan. It is dropped again before the gold edge is
  // stroked, since otherwise the outer half of that line would be cut away.
  p.save();
  p.setClipPath(fan, Qt::IntersectClip);
  for (int k = -5; k <= 5; ++k) {  // the ribs of the lace
    // The angle is in radians from straight up, hence sin for x and minus cos for y. At k = 5 it
    // is 1.3, about 74 degrees, and the rib ends some 289 right of the axis and 80 above its foot.
    const double a = k * 0.26;
    Line(p, QPointF(kMidX, 540), QPointF(kMidX + std::sin(a) * 300, 540 - std::cos(a) * 300),
         WithAlpha(QColor(0x6A, 0x3A, 0x5A), 0.55), 2.5);
  }
  for (int ring = 1; ring <= 3; ++ring) {
    Stroke(p, Ellipse(QPointF(kMidX, 540), 80 + ring * 50, 80 + ring * 50),
           WithAlpha(QColor(0x6A, 0x3A, 0x5A), 0.35), 2);
  }
  p.restore();
  Stroke(p, fan, palette::kGold.darker(120), 4);
}

void Neck(QPainter& p) {
  const QPainterPath neck =
      Mirrored({{{0, 400}}, {{42, 420}}, {{46, 520}}, {{110, 580}}, {{0, 600}}})
          .translated(kMidX, 0);
  // Darkest at y = 420, under the jaw; the stop at 0.25 falls at y = 465, and the skin reaches its
  // full colour at the bottom.
  FillLinear(p, neck, QPointF(0, 420), QPointF(0, 600),
             {{0, kSkinShadow}, {0.25, Mix(kSkin, kSkinShadow, 0.35)}, {1, kSkin}});
  Form(p, neck, kKeyLight, WithAlpha(kSkinShadow, 0.6), WithAlpha(Qt::white, 0.3), 24);
  for (int side : {-1, 1}) {  // collarbones
    QPainterPath bone(QPointF(kMidX + side * 20, 566));
    bone.quadTo(QPointF(kMidX + side * 60, 556), QPointF(kMidX + side * 96, 566));
    Soft(p, 4, 0.5, [&](QPainter& lp) { Stroke(lp, bone, kSkinShadow, 4); });
  }
  // A black velvet choker with a ruby.
  const QPainterPath band = Smooth({{{kMidX - 46, 480}},
                                    {{kMidX, 492}},
                                    {{kMidX + 46, 480}},
                                    {{kMidX + 46, 494}},
                                    {{kMidX, 506}},
                                    {{kMidX - 46, 494}}});
  FillFlat(p, band, QColor(0x10, 0x08, 0x10));
  // The stone's top point is at y = 504 and the middle of the band reaches down to 506, so the two
  // overlap and the gem seems to hang from the choker.
  const QPointF gem(kMidX, 516);
  FillRadial(p,
             Smooth({{gem + QPointF(0, -12), true},
                     {gem + QPointF(10, 0)},
                     {gem + QPointF(0, 16), true},
                     {gem + QPointF(-10, 0)}}),
             gem + QPointF(-3, -3), 16,
             {{0, QColor(0xFF, 0x7A, 0x8A)},
              {0.5, QColor(0xB0, 0x10, 0x2A)},
              {1, QColor(0x40, 0x02, 0x0A)}});
  Stroke(p, Ellipse(gem, 13, 17), palette::kGold, 2);
}

// The gown: crimson velvet with black lace over the shoulders, a low
// neck edged in gold.
void Gown(QPainter& p) {
  const QPainterPath gown = Mirrored({{{0, 616}},
                                      {{50, 604}},
                                      {{96, 586}, true},
                                      {{160, 576}},
                                      {{236, 630}},
                                      {{266, 740}},
                                      {{276, 900}},
                                      {{0, 900}}})
                                .translated(kMidX, 0);
  FillLinear(p, gown, QPointF(kMidX - 200, 560), QPointF(kMidX + 240, 900),
             {{0, kVelvet.lighter(120)}, {0.5, kVelvet}, {1, kVelvetDark}});
  p.save();
  p.setClipPath(gown, Qt::IntersectClip);
  Soft(p, 12, 0.6, [&](QPainter& lp) {  // folds in the velvet
    // The factors bend the fold in proportion to its distance from the axis: -160 starts at -128,
    // swings by way of -176 and -144, and ends at -176.
    for (double x : {-160.0, 150.0}) {
      QPainterPath fold(QPointF(kMidX + x * 0.8, 700));
      fold.cubicTo(QPointF(kMidX + x * 1.1, 760), QPointF(kMidX + x * 0.9, 820),
                   QPointF(kMidX + x * 1.1, 900));
      Stroke(lp, fold, kVelvetDark, 22);
    }
  });
  for (int side : {-1, 1}) {  // lace over each shoulder
    const QPainterPath lace = Smooth({{{kMidX + side * 100.0, 580}},
                                      {{kMidX + side * 170.0, 570}},
                                      {{kMidX + side * 250.0, 640}},
                                      {{kMidX + side * 230.0, 690}, true},
                                      {{kMidX + side * 150.0, 640}}});
    FillFlat(p, lace, WithAlpha(QColor(0x12, 0x06, 0x0C), 0.7));
    // The inner save matters because clips intersect. Without the restore at the end of the pass,
    // the right shoulder's lace would be clipped by the left one's as well, and as the two don't
    // overlap nothing of the second net would show.
    p.save();
    p.setClipPath(lace, Qt::IntersectClip);
    for (int k = 0; k < 9; ++k) {  // a faint net
      // Nine starting points from 90 to 250 out from the axis. Two lines leave each of them,
      // leaning 60 outwards and 60 inwards, and their crossings make the net.
      const double x = kMidX + side * (90.0 + k * 20);
      Line(p, QPointF(x, 560), QPointF(x + side * 60, 700),
           WithAlpha(QColor(0x8A, 0x4A, 0x6A), 0.3), 1.2);
      Line(p, QPointF(x, 560), QPointF(x - side * 60, 700),
           WithAlpha(QColor(0x8A, 0x4A, 0x6A), 0.3), 1.2);
    }
    p.restore();
  }
  p.restore();
  Form(p, gown, kKeyLight, WithAlpha(kVelvetDark, 0.9), WithAlpha(QColor(0xFF, 0x9A, 0xA8), 0.35),
       60);
  // Follows the gown's neckline through the same points, 96 either side at y = 586 and the middle
  // at y = 616. Move those together with the gown's nodes or the gold will leave the edge of the
  // cloth.
  QPainterPath trim(QPointF(kMidX - 96, 586));
  trim.cubicTo(QPointF(kMidX - 70, 600), QPointF(kMidX - 36, 616), QPointF(kMidX, 616));
  trim.cubicTo(QPointF(kMidX + 36, 616), QPointF(kMidX + 70, 600), QPointF(kMidX + 96, 586));
  // The wide dark stroke goes first and the narrow bright one over it, leaving a rim of 2.5 on
  // both sides that makes the trim look raised.
  Stroke(p, trim, palette::kGold.darker(140), 9);
  Stroke(p, trim, palette::kGold, 4);
}

// Paints one portrait from back to front on a fresh canvas. There is no depth but the order of the
// calls: the collar lies behind the hair, the hair behind neck and gown, and the face over all of
// them. The mood alters the face, picks the hand and adds the red gloom.
QImage RenderQueenMood(TQueenMood mood) {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  ShopShelves(p);
  Collar(p);
  p.save();
  // The head is drawn around its own origin, so the painter is moved there and put back
  // afterwards; neck, gown and hands expect canvas coordinates.
  p.translate(kFace);
  DrawQueenHairBack(p);
  p.restore();
  Neck(p);
  Gown(p);
  // Must come after neck and gown, to fall on them, and before the face, which hides its upper
  // part. The patch is centred at (308, 462) and reaches y = 502, below the chin.
  Soft(p, 26, 0.6, [&](QPainter& lp) {  // the head's shadow on the neck
    FillFlat(lp, Ellipse(kFace + QPointF(10, 150), 80, 40), kSkinShadow.darker(200));
  });
  p.save();
  p.translate(kFace);
  DrawQueenFace(p, mood);
  p.restore();
  // The counter covers the lower part of the gown. The hands come later, so they rise in front of
  // it; the plain mood gets no hand.
  ShopCounter(p);
  if (mood == qmToast) RaisedCup(p);
  if (mood == qmFangs) ClawHand(p);
  if (mood == qmFangs) {  // the room darkens and reddens around her
    QPainterPath all;
    all.addRect(QRectF(0, 0, kPortraitWidth, kPortraitHeight));
    // Clear at her face, 0.2 opaque at 300 from it and 0.7 at 600. It tints the hand and the
    // shelves too, but comes before the frame, which keeps its own colours.
    FillRadial(p, all, kFace, 600,
               {{0, WithAlpha(kVelvet, 0)},
                {0.5, WithAlpha(kVelvetDark, 0.2)},
                {1, WithAlpha(kVelvetDark, 0.7)}});
  }
  Vignette(p, 0.8);
  Frame(p);
  // Ends the painter before the image is returned, so that nothing is still painting on it when it
  // is handed over.
  p.end();
  return img;
}

}  // namespace

QImage RenderQueen() { return RenderQueenMood(qmPlain); }
QImage RenderQueenFangs() { return RenderQueenMood(qmFangs); }
QImage RenderQueenCup() { return RenderQueenMood(qmToast); }

}  // namespace pictureart
