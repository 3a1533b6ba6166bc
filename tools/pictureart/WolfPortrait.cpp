/*
 * Builds a portrait's parts on one painter: body outline and shading, neck, head with its shadow,
 * fanned cards and the finish. Neck, head and cards move the painter between a save and a restore,
 * so the caller's transform is unchanged afterwards. FinishPortrait must come last, since it ends
 * the painter.
 */
#include "WolfPortrait.h"

#include "Frame.h"
#include "Paint.h"
#include "Props.h"

namespace pictureart {

// Shoulders and chest from the neck down past the bottom edge.
QPainterPath Shoulders(double neckY, double half, double slope) {
  return Mirrored({{{0, neckY - 10}},
                   {{half * 0.35, neckY}},
                   {{half * 0.8, neckY + slope}},
                   {{half * 0.96, neckY + slope * 1.8}},
                   {{half, neckY + slope * 3}},
                   {{half * 1.08, kPortraitHeight + 40.0}},
                   {{0, kPortraitHeight + 40.0}}})
      .translated(kMidX, 0);
}

void ShadeBody(QPainter& p, const QPainterPath& body, const QColor& top, const QColor& bottom) {
  const QRectF b = body.boundingRect();
  FillLinear(p, body, b.topLeft(), b.bottomRight(), {{0, top}, {1, bottom}});
  Form(p, body, kKeyLight, WithAlpha(palette::kNight, 0.7), WithAlpha(palette::kCream, 0.25), 60);
}

void Neck(QPainter& p, const TWolfLook& look, QPointF at, double scale, double length) {
  p.save();
  p.translate(at);
  p.scale(scale, scale);
  const QPainterPath neck = Mirrored({{{0, 40}},
                                      {{96, 60}},
                                      {{104, 60 + length * 0.6}},
                                      {{120, 60 + length}},
                                      {{0, 70 + length}}});
  // Darkest under the head and plain fur from halfway down: with length 100 the blend ends at y =
  // 110.
  FillLinear(p, neck, QPointF(0, 60), QPointF(0, 60 + length),
             {{0, look.furDark}, {0.5, look.fur}, {1, look.fur}});
  p.restore();
}

void Head(QPainter& p, const TWolfLook& look, QPointF at, double scale, double tilt,
          unsigned seed) {
  // The offset is applied before the scale, so the shadow stays 14 right and 36 down at any head
  // size, and it ignores the tilt.
  Soft(p, 24, 0.55, [&](QPainter& lp) {  // the head's shadow below it
    lp.translate(at + QPointF(14, 36));
    lp.scale(scale, scale);
    FillFlat(lp, Ellipse(QPointF(0, 90), 120, 70), palette::kNight);
  });
  p.save();
  p.translate(at);
  p.rotate(tilt);
  p.scale(scale, scale);
  DrawWolfHead(p, look, seed);
  p.restore();
}

void FinishPortrait(QPainter& p) {
  Vignette(p, 0.8);
  Frame(p);
  p.end();
}

void CardFan(QPainter& p, QPointF at, double height, double spread,
             std::initializer_list<int> suits, double tilt) {
  const int n = static_cast<int>(suits.size());
  int i = 0;
  for (int suit : suits) {
    // Centres the fan on tilt: with spread 10 and tilt 0, three cards stand at -10, 0 and 10
    // degrees, four at -15, -5, 5 and 15.
    const double a = tilt + (i - (n - 1) / 2.0) * spread;
    p.save();
    p.translate(at);
    p.rotate(a);
    PlayingCard(p, QPointF(0, -height * 0.45), 0, height, suit);
    p.restore();
    ++i;
  }
}

}  // namespace pictureart
