// The forest at dusk: the last light low between rows of pines, a path
// winding in, and a pair of eyes among the trunks keeping pace.
#include "PictureArt.h"
#include "SceneKit.h"
#include "Scenes.h"

namespace pictureart {

namespace {

constexpr double kW = kSceneWidth, kH = kSceneHeight;
// The lowest stop of the sky and the wide glow on the horizon share this colour, so the two blend;
// a change here shifts both.
const QColor kDusk(0xE0, 0x86, 0x52);

// A near trunk at the edge of the frame, lit on one side by the dusk.
void Trunk(QPainter& p, double x, double width, double lean) {
  // The base is centred on x and lean moves the top sideways, with half of it applied at
  // mid-height. Width narrows to 0.64 of its value at the top, and both ends overshoot the canvas
  // by 10 so no edge shows.
  const QPainterPath trunk = Smooth({{{x - width * 0.5, kH + 10}, true},
                                     {{x - width * 0.4 + lean * 0.5, kH * 0.5}},
                                     {{x - width * 0.32 + lean, -10}, true},
                                     {{x + width * 0.32 + lean, -10}, true},
                                     {{x + width * 0.4 + lean * 0.5, kH * 0.5}},
                                     {{x + width * 0.5, kH + 10}, true}});
  FillLinear(p, trunk, QPointF(x - width / 2, 0), QPointF(x + width / 2, 0),
             {{0, QColor(0x10, 0x0E, 0x12)},
              {0.7, QColor(0x24, 0x1C, 0x20)},
              {1, QColor(0x5A, 0x38, 0x30)}});
  // Seeding from x gives each trunk its own bark, repeated on every run. x must not be negative,
  // since converting -1 or less to unsigned is undefined.
  TRng rng(static_cast<unsigned>(x));
  for (int k = 0; k < 8; ++k) {  // ridges in the bark
    const double y = rng.Range(0, kH), len = rng.Range(40, 120);
    // The lean term follows the outline: the full lean at y 0, none at kH. The offset of 0.3 of
    // the width stays inside the half width of 0.32 at the top.
    const double bx = x + rng.Range(-0.3, 0.3) * width + lean * (1 - y / kH);
    Line(p, QPointF(bx, y), QPointF(bx + lean * 0.05, y + len), WithAlpha(palette::kNight, 0.6), 2);
  }
}

// The path: wide at our feet, bending as it narrows towards the light.
QPainterPath Path() {
  // The far end is 12 wide, from x 426 to 438 at y 396, and the near end runs from 170 to 660.
  // RenderForest repeats these numbers for the edge grass, so change them together.
  return Smooth({{{170, kH + 10}, true},
                 {{300, 520}},
                 {{376, 458}},
                 {{402, 418}},
                 {{426, 396}, true},
                 {{438, 396}, true},
                 {{450, 420}},
                 {{476, 458}},
                 {{530, 520}},
                 {{660, kH + 10}, true}});
}

QPainterPath Floor() {
  return Smooth({{{-20, 404}},
                 {{200, 398}},
                 {{430, 394}},
                 {{640, 400}},
                 {{kW + 20, 410}},
                 {{kW + 20, kH + 20}, true},
                 {{-20, kH + 20}, true}});
}

// Two eyes low among the trees on the right, catching the last light.
void Eyes(QPainter& p, QPointF at) {
  const QColor eye(0xF4, 0xD0, 0x50);
  for (int side : {-1, 1}) {
    // The pair sits 22 apart with the right eye 3 lower, which tilts the gaze a little.
    const QPointF c = at + QPointF(side * 11, side * 1.5);
    Glow(p, c, 18, 14, WithAlpha(eye, 0.55));
    FillFlat(p,
             Smooth({{c + QPointF(-6, 1), true},
                     {c + QPointF(0, -2.6)},
                     {c + QPointF(6, -1), true},
                     {c + QPointF(0, 2.4)}}),
             eye.lighter(115));
  }
}

}  // namespace

// Paints strictly from back to front, so the order of calls is the depth of the scene: a layer
// moved earlier gets covered by the ones after it.
QImage RenderForest() {
  // This constructor leaves the pixels uninitialised and no fill follows, so the sky and the floor
  // must cover the canvas between them.
  QImage img(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Sky(p,
      {{0, QColor(0x16, 0x1C, 0x34)},
       {0.35, QColor(0x3A, 0x30, 0x58)},
       {0.56, QColor(0x9A, 0x56, 0x62)},
       {0.66, kDusk}},
      70, 0.45, 3);
  Moon(p, QPointF(610, 92), 22, 0.55, QColor(0x1E, 0x22, 0x3E));
  Glow(p, QPointF(430, 372), 380, 120, WithAlpha(kDusk, 0.6));
  PineRow(p, -20, kW + 20, 372, 36, 80, QColor(0x6A, 0x48, 0x66), 4);
  Mist(p, 374, 40, QColor(0xE0, 0x98, 0x84), 0.5);
  // From here the rows come in pairs with a gap, 340 to 510 and then 250 to 590, which keeps the
  // glow around x 430 in view above the path. Colours darken with each nearer row.
  PineRow(p, -20, 340, 392, 80, 160, QColor(0x40, 0x2E, 0x4A), 5);
  PineRow(p, 510, kW + 20, 392, 80, 160, QColor(0x40, 0x2E, 0x4A), 15);
  Mist(p, 400, 30, QColor(0x9A, 0x70, 0x80), 0.4);
  PineRow(p, -20, 250, 430, 220, 360, QColor(0x1C, 0x18, 0x22), 6);
  PineRow(p, 590, kW + 20, 430, 220, 360, QColor(0x1C, 0x18, 0x22), 16);
  // The forest floor, the path across it, and the dusk along the path.
  const QPainterPath floor = Floor();
  FillLinear(p, floor, QPointF(0, 396), QPointF(0, kH),
             {{0, QColor(0x2A, 0x22, 0x2C)},
              {0.2, QColor(0x1C, 0x18, 0x20)},
              {1, QColor(0x0E, 0x0E, 0x12)}});
  const QPainterPath path = Path();
  FillLinear(p, path, QPointF(0, 394), QPointF(0, kH),
             {{0, QColor(0xE0, 0x9A, 0x74)},
              {0.2, QColor(0x8A, 0x5E, 0x5A)},
              {1, QColor(0x2E, 0x24, 0x2A)}});
  Soft(p, 8, 0.45, [&](QPainter& lp) {  // ruts worn by feet
    // The ruts spread with distance travelled: they start at x 430.4 and 433.8, 3.4 apart, and
    // reach the bottom at 364 and 483, 119 apart.
    for (double dx : {-16.0, 18.0}) {
      QPainterPath rut(QPointF(432 + dx * 0.1, 400));
      rut.cubicTo(QPointF(400 + dx * 0.4, 450), QPointF(440 + dx, 510),
                  QPointF(420 + dx * 3.5, kH));
      Stroke(lp, rut, QColor(0x1A, 0x14, 0x1A), 5);
    }
  });
  // Subtracting the path keeps the tufts off it.
  GrassTufts(p, floor.subtracted(path), 0, kW, 40, QColor(0x2E, 0x28, 0x34), 22, 9);
  for (int side : {-1, 1}) {  // grass along the path's edges
    // A seed for each side stops the two edges from mirroring each other.
    TRng rng(side > 0 ? 41 : 42);
    p.save();
    p.setPen(QPen(QColor(0x1E, 0x1A, 0x22), 2.4, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 26; ++i) {
      const double t = rng.Range(0.05, 0.95);
      // t runs from 0 at the bottom to 1 at the far end. Squaring it for x makes the edge steep at
      // first and bend inwards later: at t 0.5 the left edge has moved only 64 of its 256, to x
      // 234.
      const QPointF at = side < 0 ? QPointF(170 + (426 - 170) * t * t, kH - (kH - 396) * t)
                                  : QPointF(660 - (660 - 438) * t * t, kH - (kH - 396) * t);
      // Perspective: blades are about 29 tall at t 0.05 and 5 at t 0.95.
      const double h = 26 * (1 - t) + 4;
      for (int b = -1; b <= 1; ++b) {
        QPainterPath blade(at);
        blade.quadTo(at + QPointF(b * h * 0.2, -h * 0.6),
                     at + QPointF(b * h * 0.45 - side * 2, -h));
        p.drawPath(blade);
      }
    }
    p.restore();
  }
  Eyes(p, QPointF(632, 440));
  // The near trunks come after the path, grass and eyes because they stand in front of them all;
  // the mist that follows veils the trunks too.
  Trunk(p, 70, 110, 20);
  Trunk(p, 735, 130, -30);
  Trunk(p, 200, 44, 10);
  Mist(p, 560, 70, QColor(0x4A, 0x3A, 0x50), 0.35);
  FinishScene(p);
  return img;
}

}  // namespace pictureart
