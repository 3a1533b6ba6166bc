// The cabin behind the den: a log cabin the ground has half swallowed,
// tilted, moss over its roof like a hat, the door hanging crooked, a
// lantern in its one window and a sign by the step that says OPEN.
#include "PictureArt.h"
#include "SceneKit.h"
#include "Scenes.h"

namespace pictureart {

namespace {

constexpr double kW = kSceneWidth, kH = kSceneHeight;
const QColor kLog(0x6A, 0x48, 0x30);
const QColor kLogDark(0x2A, 0x1A, 0x12);
const QColor kMoss(0x4A, 0x62, 0x2C);
const QColor kMossDark(0x18, 0x26, 0x10);
const QColor kLamp(0xFF, 0xC4, 0x5A);
// The cabin is drawn upright around its own origin (the middle of the
// front wall at what was once the floor) and then tipped into the ground.
const QPointF kCabin(400, 492);
constexpr double kTilt = -6;
constexpr double kWallW = 360, kWallH = 190;

void Logs(QPainter& p) {
  for (int i = 0; i < 8; ++i) {
    const double y = -kWallH + i * (kWallH / 7.0) - 12;
    QPainterPath log;
    log.addRoundedRect(QRectF(-kWallW / 2 - 14, y, kWallW + 28, 26), 13, 13);
    FillLinear(p, log, QPointF(0, y), QPointF(0, y + 26),
               {{0, kLog.lighter(130)}, {0.45, kLog}, {1, kLogDark}});
    for (int side : {-1, 1}) {  // the cut ends at the corners
      const QPointF end(side * (kWallW / 2 + 4), y + 13);
      FillRadial(p, Ellipse(end, 12, 12), end, 12,
                 {{0, QColor(0xC8, 0xA0, 0x70)}, {0.5, QColor(0x9A, 0x70, 0x48)}, {1, kLogDark}});
      Stroke(p, Ellipse(end, 6, 6), WithAlpha(kLogDark, 0.5), 1.2);
    }
  }
}

// A heavy roof with a thick coat of moss drooping over the eaves.
void Roof(QPainter& p, TRng& rng) {
  const QPainterPath roof = Smooth({{{-kWallW / 2 - 50, -kWallH + 10}, true},
                                    {{0, -kWallH - 130}, true},
                                    {{kWallW / 2 + 50, -kWallH + 10}, true}});
  FillLinear(p, roof, QPointF(0, -kWallH - 130), QPointF(0, -kWallH + 10),
             {{0, QColor(0x4A, 0x34, 0x26)}, {1, QColor(0x1E, 0x14, 0x10)}});
  TNodes moss;
  moss.push_back({{-kWallW / 2 - 62, -kWallH + 22}});
  moss.push_back({{-60, -kWallH - 110}});
  moss.push_back({{0, -kWallH - 146}});
  moss.push_back({{70, -kWallH - 104}});
  moss.push_back({{kWallW / 2 + 60, -kWallH + 18}});
  for (double x = kWallW / 2 + 50; x > -kWallW / 2 - 50; x -= rng.Range(22, 36)) {
    moss.push_back({{x, -kWallH + 22 + rng.Range(4, 30)}});  // hanging fringes
    moss.push_back({{x - 10, -kWallH + 8}});
  }
  const QPainterPath cover = Smooth(moss);
  FillRadial(p, cover, QPointF(-80, -kWallH - 120), 320,
             {{0, kMoss.lighter(135)}, {0.6, kMoss}, {1, kMossDark}});
  Form(p, cover, kKeyLight, WithAlpha(kMossDark, 0.8), WithAlpha(QColor(0xD8, 0xE8, 0xA0), 0.4),
       26);
  p.save();  // clumps and a few tiny flowers in the moss
  p.setClipPath(cover, Qt::IntersectClip);
  for (int i = 0; i < 40; ++i) {
    const QPointF at(rng.Range(-kWallW / 2 - 40, kWallW / 2 + 40),
                     rng.Range(-kWallH - 140, -kWallH + 20));
    FillFlat(p, Ellipse(at, rng.Range(6, 14), rng.Range(4, 8)),
             WithAlpha(rng.Unit() < 0.5 ? kMoss.lighter(130) : kMossDark, 0.5));
  }
  for (int i = 0; i < 8; ++i) {
    const QPointF at(rng.Range(-150, 150), rng.Range(-kWallH - 90, -kWallH));
    FillFlat(p, Ellipse(at, 2.6, 2.6), QColor(0xE8, 0xE0, 0xB0));
  }
  p.restore();
}

void Chimney(QPainter& p) {
  QPainterPath stack;
  stack.addRect(QRectF(96, -kWallH - 140, 40, 90));
  FillLinear(p, stack, QPointF(96, 0), QPointF(136, 0),
             {{0, QColor(0x8A, 0x80, 0x76)}, {1, QColor(0x3A, 0x34, 0x30)}});
  for (int k = 0; k < 4; ++k)
    Line(p, QPointF(96, -kWallH - 120 + k * 20), QPointF(136, -kWallH - 120 + k * 20),
         WithAlpha(palette::kNight, 0.5), 1.5);
}

// The one window, a lantern burning behind it.
void Window(QPainter& p) {
  const QRectF w(-150, -170, 84, 70);
  Glow(p, w.center(), 150, 110, WithAlpha(kLamp, 0.35));
  QPainterPath pane;
  pane.addRect(w);
  FillRadial(p, pane, w.center() + QPointF(0, 6), 70,
             {{0, QColor(0xFF, 0xEA, 0xB0)}, {0.5, kLamp}, {1, QColor(0xA0, 0x4E, 0x16)}});
  // The lantern itself: a dark frame round the flame.
  const QPointF l = w.center() + QPointF(0, 6);
  QPainterPath lantern;
  lantern.addRoundedRect(QRectF(l.x() - 12, l.y() - 16, 24, 32), 4, 4);
  Stroke(p, lantern, QColor(0x3A, 0x22, 0x10), 3);
  Line(p, l + QPointF(0, -16), l + QPointF(0, -26), QColor(0x3A, 0x22, 0x10), 3);
  FillRadial(p, Ellipse(l, 6, 10), l, 10, {{0, Qt::white}, {1, kLamp}});
  Line(p, QPointF(w.center().x(), w.top()), QPointF(w.center().x(), w.bottom()), kLogDark, 5);
  Line(p, QPointF(w.left(), w.center().y()), QPointF(w.right(), w.center().y()), kLogDark, 5);
  Stroke(p, pane, kLogDark, 9);
}

// The door, hanging crooked from one hinge and sunk to its knees.
void Door(QPainter& p) {
  p.save();
  p.translate(56, -150);
  p.rotate(9);
  QPainterPath door;
  door.addRect(QRectF(0, 0, 76, 150));
  FillLinear(p, door, QPointF(0, 0), QPointF(76, 0),
             {{0, QColor(0x5A, 0x3A, 0x24)}, {1, QColor(0x2A, 0x1A, 0x10)}});
  for (double x : {19.0, 38.0, 57.0})
    Line(p, QPointF(x, 4), QPointF(x, 146), WithAlpha(kLogDark, 0.7), 2);
  Line(p, QPointF(4, 30), QPointF(72, 30), kLogDark, 6);
  Line(p, QPointF(4, 110), QPointF(72, 110), kLogDark, 6);
  FillFlat(p, Ellipse(QPointF(62, 76), 4, 4), palette::kGold.darker(130));
  p.restore();
}

// The sign by the step: a board on a post, OPEN painted on it.
void Sign(QPainter& p, QPointF foot) {
  p.save();
  p.translate(foot);
  p.rotate(4);
  QPainterPath post;
  post.addRect(QRectF(-5, -96, 10, 96));
  FillLinear(p, post, QPointF(-5, 0), QPointF(5, 0), {{0, kLog.lighter(120)}, {1, kLogDark}});
  QPainterPath board;
  board.addRoundedRect(QRectF(-50, -128, 100, 42), 5, 5);
  FillLinear(p, board, QPointF(0, -128), QPointF(0, -86),
             {{0, QColor(0x9A, 0x76, 0x4E)}, {1, QColor(0x5A, 0x3E, 0x26)}});
  Stroke(p, board, kLogDark, 2.5);
  StrokeWord(p, "OPEN", QPointF(-36, -118), 22, palette::kCream, 3.5);
  p.restore();
}

QPainterPath Ground() {
  return Smooth({{{-20, 380}, true},
                 {{150, 404}},
                 {{260, 424}},
                 {{400, 440}},
                 {{560, 432}},
                 {{kW + 20, 400}, true},
                 {{kW + 20, kH + 20}, true},
                 {{-20, kH + 20}, true}});
}

}  // namespace

QImage RenderCabin() {
  QImage img(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Sky(p,
      {{0, QColor(0x0E, 0x14, 0x26)},
       {0.5, QColor(0x22, 0x28, 0x44)},
       {0.75, QColor(0x3A, 0x36, 0x50)}},
      120, 0.55, 13);
  Moon(p, QPointF(660, 96), 38, 0, QColor(0x22, 0x28, 0x44));
  PineRow(p, -20, kW + 20, 360, 70, 150, QColor(0x18, 0x1C, 0x28), 14);
  // The den's hill at the left edge, its doorway's glow just showing.
  const QPainterPath hill = Smooth({{{-40, 190}}, {{110, 230}}, {{210, 380}}, {{-40, 420}}});
  FillLinear(p, hill, QPointF(0, 190), QPointF(0, 420),
             {{0, QColor(0x2E, 0x38, 0x26)}, {1, QColor(0x12, 0x16, 0x10)}});
  Glow(p, QPointF(60, 360), 70, 40, WithAlpha(QColor(0xF2, 0xA6, 0x48), 0.5));
  TRng rng(43);
  p.save();
  p.translate(kCabin);
  p.rotate(kTilt);
  Chimney(p);
  Logs(p);
  Window(p);
  Door(p);
  Roof(p, rng);
  p.restore();
  // The ground, heaped up over the lower logs and the bottom of the door.
  const QPainterPath ground = Ground();
  FillLinear(p, ground, QPointF(0, 380), QPointF(0, kH),
             {{0, QColor(0x34, 0x40, 0x28)},
              {0.3, QColor(0x22, 0x2A, 0x1C)},
              {1, QColor(0x0E, 0x12, 0x0E)}});
  p.save();  // lamplight falling on the ground below the window
  p.setClipPath(ground, Qt::IntersectClip);
  Soft(p, 24, 0.35,
       [&](QPainter& lp) { FillFlat(lp, Ellipse(QPointF(300, 452), 120, 30), kLamp); });
  p.restore();
  GrassTufts(p, ground, 0, kW, 90, QColor(0x16, 0x1E, 0x12), 24, 19);
  // The step, a flat stone sunk to the door's sill.
  FillRadial(p, Ellipse(QPointF(478, 450), 46, 11), QPointF(462, 444), 56,
             {{0, QColor(0x7A, 0x74, 0x6C)}, {1, QColor(0x22, 0x20, 0x1E)}});
  Sign(p, QPointF(580, 486));
  FinishScene(p);
  return img;
}

}  // namespace pictureart
