/*
 * Paints two alternative sleeved hands at fixed places on the portrait, both put together from the
 * same finger shape. Each one lays down its sleeve in canvas coordinates, then moves to a small
 * space of its own, turned and enlarged 1.75 times, and adds wrist, cuff, palm and fingers there
 * from back to front. The painter's state is saved around that space and around each finger, so
 * the caller gets its transform back unchanged.
 */
#include "QueenHands.h"

#include "Paint.h"
#include "Props.h"
#include "QueenStyle.h"

namespace pictureart {

using namespace queen;

namespace {

// One finger from the knuckle at the origin along +x, nail at the tip.
void Finger(QPainter& p, double length, double width, double angle) {
  // The angle is in degrees and y grows downwards, so 0 points right, -90 straight up and -168
  // almost straight left.
  p.save();
  p.rotate(angle);
  // Widths and tip scale with the arguments. For length 24 and width 8 the flesh ends at 26.4 and
  // the nail at 31.2, so the nail stands out by 4.8.
  const QPainterPath f = Smooth({{{0, -width / 2}},
                                 {{length * 0.6, -width * 0.48}},
                                 {{length, -width * 0.3}},
                                 {{length + width * 0.3, 0}},
                                 {{length, width * 0.32}},
                                 {{length * 0.6, width * 0.5}},
                                 {{0, width / 2}}},
                                true);
  FillLinear(p, f, QPointF(0, -width / 2), QPointF(0, width / 2),
             {{0, kSkin}, {1, Mix(kSkin, kSkinShadow, 0.7)}});
  // A long nail, filed to a point.
  FillLinear(p,
             Smooth({{{length - width * 0.3, -width * 0.3}},
                     {{length + width * 0.9, 0}, true},
                     {{length - width * 0.3, width * 0.3}}}),
             QPointF(length, -width * 0.3), QPointF(length, width * 0.3),
             {{0, QColor(0xA0, 0x18, 0x30)}, {1, QColor(0x40, 0x04, 0x10)}});
  p.restore();
}

}  // namespace

// A hand lifted beside her face, fingers spread like claws.
void ClawHand(QPainter& p) {
  const QPainterPath sleeve =
      Smooth({{{30, 900}}, {{70, 720}}, {{96, 650}}, {{190, 660}}, {{186, 780}}, {{170, 900}}});
  FillLinear(p, sleeve, QPointF(96, 650), QPointF(30, 900),
             {{0, kVelvet.lighter(115)}, {1, kVelvetDark}});
  Form(p, sleeve, kKeyLight, WithAlpha(kVelvetDark, 0.8), WithAlpha(QColor(0xFF, 0x9A, 0xA8), 0.3),
       40);
  p.save();
  // Points are scaled first, then turned, then moved. The foot of the wrist at (0, 50) thus lands
  // near (132, 672), below the upper edge of the sleeve, where the cuff covers the join.
  p.translate(150, 586);
  p.rotate(12);
  p.scale(1.75, 1.75);
  const QPainterPath wrist = Smooth({{{-14, 50}}, {{-12, 16}}, {{12, 16}}, {{14, 50}}});
  FillLinear(p, wrist, QPointF(-14, 0), QPointF(14, 0), {{0, kSkin}, {1, kSkinShadow}});
  QPainterPath cuff;
  // The ellipses are 18 wide but 10 apart. The default odd-even rule would leave holes where two
  // of them overlap; winding fill makes them one solid frill.
  cuff.setFillRule(Qt::WindingFill);
  for (int k = 0; k < 5; ++k) cuff.addEllipse(QPointF(-20 + k * 10, 44 + (k % 2) * 2), 9, 10);
  FillFlat(p, cuff, kLace);
  const QPainterPath palm =
      Smooth({{{-16, 22}}, {{-20, -4}}, {{-10, -16}}, {{12, -16}}, {{20, -2}}, {{16, 22}}});
  FillRadial(p, palm, QPointF(-6, -4), 36, {{0, kSkin}, {1, kSkinShadow}});
  // The fingers fan out over 56 degrees around straight up, the two middle ones longest.
  const struct {
    double x, length, angle;
  } kFingers[] = {{-13, 24, -118}, {-4.5, 29, -98}, {4.5, 28, -80}, {13, 22, -62}};
  for (const auto& f : kFingers) {
    p.save();
    // Starts 4 inside the upper edge of the palm, so the fingers seem to grow out of it.
    p.translate(f.x, -12);
    Finger(p, f.length, 8, f.angle);
    p.restore();
  }
  p.save();
  p.translate(-16, 4);
  Finger(p, 20, 8.5, -168);
  p.restore();
  p.restore();
}

// Her hand lifting a goblet to the guest, the sleeve falling back from a
// slender wrist.
void RaisedCup(QPainter& p) {
  const QPainterPath sleeve =
      Smooth({{{500, 900}}, {{452, 720}}, {{424, 620}}, {{500, 590}}, {{560, 700}}, {{600, 900}}});
  FillLinear(p, sleeve, QPointF(424, 590), QPointF(600, 900),
             {{0, kVelvet.lighter(115)}, {1, kVelvetDark}});
  Form(p, sleeve, kKeyLight, WithAlpha(kVelvetDark, 0.8), WithAlpha(QColor(0xFF, 0x9A, 0xA8), 0.3),
       40);
  p.save();
  p.translate(456, 520);  // the stem, where she grips it
  p.rotate(-6);
  p.scale(1.75, 1.75);
  const QPainterPath wrist = Smooth({{{-18, 70}}, {{-14, 20}}, {{14, 18}}, {{16, 70}}});
  FillLinear(p, wrist, QPointF(-18, 0), QPointF(16, 0), {{0, kSkin}, {1, kSkinShadow}});
  QPainterPath cuff;  // black lace falling from the wrist
  cuff.setFillRule(Qt::WindingFill);
  // The centres climb from y = 64 to 58, which slants the cuff across the wrist.
  for (int k = 0; k < 5; ++k) cuff.addEllipse(QPointF(-20 + k * 10, 64 - k * 1.5), 9, 10);
  FillFlat(p, cuff, kLace);
  // The goblet has to come after the cuff and before the palm and fingers, which then close over
  // it.
  Goblet(p, QPointF(0, -50), 86, 0);
  const QPainterPath palm =
      Smooth({{{-16, 30}}, {{-20, -4}}, {{-6, -16}}, {{14, -10}}, {{18, 22}}});
  FillRadial(p, palm, QPointF(-8, -4), 40, {{0, kSkin}, {1, kSkinShadow}});
  // The fingers lie one below the other. They start left of the stem, at x = -12, and reach across
  // it, turning from -6 to 12 degrees.
  const struct {
    double y, length, width, angle;
  } kFingers[] = {{-12, 26, 9, -6}, {-3, 28, 9.5, 0}, {6, 26, 9, 6}, {14, 21, 8, 12}};
  for (const auto& f : kFingers) {
    p.save();
    p.translate(-12, f.y);
    Finger(p, f.length, f.width, f.angle);
    p.restore();
  }
  p.save();  // the thumb, up the near side of the stem
  p.translate(-14, 2);
  Finger(p, 24, 10, -70);
  p.restore();
  // Crosses the second finger, which is rooted at y = -3 and is 9.5 wide there, so the short line
  // from -7 to 1 spans nearly all of it.
  Line(p, QPointF(-3, -7), QPointF(-3, 1), palette::kGold, 3);  // a ring
  p.restore();
}

}  // namespace pictureart
