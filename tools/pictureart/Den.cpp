// The den: a grassy hill with a leaning doorway dug into it, warm light
// and pipe smoke coming out, and wide paw prints on the path to it.
#include <cmath>

#include "PictureArt.h"
#include "SceneKit.h"
#include "Scenes.h"

namespace pictureart {

namespace {

constexpr double kW = kSceneWidth, kH = kSceneHeight;
const QColor kWarm(0xF2, 0xA6, 0x48);
const QColor kWood(0x4E, 0x34, 0x22);
const QPointF kDoor(392, 408);  // bottom middle of the doorway

QPainterPath Hill() {
  return Smooth({{{-30, 470}, true},
                 {{60, 360}},
                 {{200, 230}},
                 {{380, 186}},
                 {{560, 220}},
                 {{700, 320}},
                 {{kW + 30, 420}, true},
                 {{kW + 30, kH + 20}, true},
                 {{-30, kH + 20}, true}});
}

// The arch of the doorway, leaning to one side like a howl cut short.
QPainterPath Arch(double grow) {
  return Smooth({{{-62 - grow, grow}, true},
                 {{-66 - grow, -90}},
                 {{-40 - grow * 0.7, -150 - grow}},
                 {{10, -166 - grow}},
                 {{52 + grow * 0.7, -136 - grow}},
                 {{62 + grow, -70}},
                 {{58 + grow, grow}, true}});
}

// A rough stone, lit from the upper left.
void Stone(QPainter& p, QPointF at, double r, TRng& rng) {
  TNodes edge;
  for (int k = 0; k < 7; ++k) {
    const double a = k * 2 * M_PI / 7;
    const double rr = r * rng.Range(0.8, 1.1);
    edge.push_back({at + QPointF(std::cos(a) * rr * 1.15, std::sin(a) * rr * 0.85)});
  }
  const QColor grey = Mix(QColor(0x8A, 0x80, 0x78), QColor(0x6A, 0x6E, 0x5E), rng.Unit());
  FillRadial(p, Smooth(edge), at + QPointF(-r * 0.4, -r * 0.5), r * 1.8,
             {{0, grey}, {0.6, grey.darker(180)}, {1, QColor(0x1A, 0x18, 0x1A)}});
}

void Doorway(QPainter& p) {
  p.save();
  p.translate(kDoor);
  p.rotate(-7);
  // A ring of stones set round the opening.
  TRng rng(23);
  for (double t = 0.0; t < 1.0; t += 0.062) {
    const QPointF at = Arch(18).pointAtPercent(t);
    if (at.y() > 8) continue;
    Stone(p, at, rng.Range(14, 19), rng);
  }
  const QPainterPath inside = Arch(0);
  FillRadial(p, inside, QPointF(0, -40), 170,
             {{0, QColor(0xFF, 0xD8, 0x8A)}, {0.45, kWarm}, {1, QColor(0x8A, 0x40, 0x1A)}});
  // Someone inside: a wolf's shadow thrown on the far wall.
  p.save();
  p.setClipPath(inside, Qt::IntersectClip);
  Soft(p, 4, 0.55, [&](QPainter& lp) {
    const QPainterPath wolf = Smooth({{{-50, -40}},
                                      {{-50, -80}},
                                      {{-44, -104}},
                                      {{-36, -134}, true},
                                      {{-26, -108}},
                                      {{-8, -104}},
                                      {{14, -94}},
                                      {{28, -88}, true},
                                      {{16, -78}},
                                      {{-4, -74}},
                                      {{-20, -52}},
                                      {{-22, -40}, true}});
    FillFlat(lp, wolf, QColor(0x5A, 0x22, 0x0A));
  });
  p.restore();
  // Inside: a table's edge and the back of a chair against the light.
  QPainterPath chair;
  chair.addRect(QRectF(18, -70, 8, 70));
  chair.addRect(QRectF(18, -70, 30, 8));
  chair.addRect(QRectF(-54, -34, 64, 10));
  chair.addRect(QRectF(-46, -24, 6, 24));
  FillFlat(p, chair, QColor(0x5A, 0x2E, 0x14, 200));
  // The open door swung inwards, dark against the glow.
  const QPainterPath door =
      Smooth({{{30, 0}, true}, {{30, -120}}, {{48, -134}, true}, {{54, 0}, true}});
  FillLinear(p, door, QPointF(30, 0), QPointF(54, 0), {{0, kWood.darker(150)}, {1, kWood}});
  Stroke(p, inside, QColor(0x2A, 0x1A, 0x10), 6);
  p.restore();
}

// Light from the doorway spilling onto the ground in front.
void Spill(QPainter& p) {
  Soft(p, 30, 0.75, [&](QPainter& lp) {
    const QPainterPath fan = Smooth({{kDoor + QPointF(-50, -4), true},
                                     {kDoor + QPointF(60, -4), true},
                                     {kDoor + QPointF(170, 190), true},
                                     {kDoor + QPointF(-120, 190), true}});
    FillLinear(lp, fan, kDoor, kDoor + QPointF(0, 190),
               {{0, WithAlpha(kWarm, 0.8)}, {1, WithAlpha(kWarm, 0)}});
  });
  Glow(p, kDoor + QPointF(0, -70), 220, 160, WithAlpha(kWarm, 0.3));
}

void Chimney(QPainter& p) {
  const QPointF top(470, 168);
  QPainterPath pipe;
  pipe.addRect(QRectF(top.x() - 10, top.y(), 20, 46));
  FillLinear(p, pipe, top - QPointF(10, 0), top + QPointF(10, 0),
             {{0, QColor(0x7A, 0x6E, 0x66)}, {1, QColor(0x2A, 0x26, 0x26)}});
  QPainterPath cap;
  cap.addRect(QRectF(top.x() - 15, top.y() - 6, 30, 9));
  FillFlat(p, cap, QColor(0x3A, 0x34, 0x32));
  Soft(p, 9, 0.6, [&](QPainter& lp) {  // pipe smoke curling off into the night
    QPainterPath smoke(top + QPointF(0, -6));
    smoke.cubicTo(top + QPointF(-30, -50), top + QPointF(40, -70), top + QPointF(20, -110));
    smoke.cubicTo(top + QPointF(0, -140), top + QPointF(60, -160), top + QPointF(90, -170));
    Stroke(lp, smoke, QColor(0xB8, 0xB4, 0xC0), 14);
  });
}

// One wide print: a pad and four toes, pointing towards the door.
void PawPrint(QPainter& p, QPointF at, double size, double angle) {
  p.save();
  p.translate(at);
  p.rotate(angle);
  p.scale(size, size * 0.5);  // lying flat on the ground
  const QColor mud(0x22, 0x18, 0x16, 210);
  FillFlat(p, Ellipse(QPointF(0, 0.2), 0.55, 0.45), mud);
  for (const QPointF t :
       {QPointF(-0.55, -0.45), QPointF(-0.2, -0.8), QPointF(0.2, -0.8), QPointF(0.55, -0.45)})
    FillFlat(p, Ellipse(t, 0.18, 0.24), mud);
  p.restore();
}

}  // namespace

QImage RenderDen() {
  QImage img(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Sky(p,
      {{0, QColor(0x10, 0x16, 0x2A)},
       {0.45, QColor(0x26, 0x28, 0x46)},
       {0.7, QColor(0x5A, 0x40, 0x58)}},
      110, 0.6, 7);
  PineRow(p, -20, kW + 20, 330, 60, 130, QColor(0x1E, 0x20, 0x30), 8);
  Mist(p, 330, 40, QColor(0x6A, 0x5A, 0x7A), 0.35);
  const QPainterPath hill = Hill();
  FillRadial(p, hill, QPointF(300, 200), 520,
             {{0, QColor(0x3E, 0x48, 0x32)},
              {0.5, QColor(0x24, 0x2C, 0x20)},
              {1, QColor(0x0E, 0x12, 0x0E)}});
  Form(p, hill, kKeyLight, WithAlpha(palette::kNight, 0.6),
       WithAlpha(QColor(0x9A, 0xA8, 0xC8), 0.35), 50);
  p.save();  // darker hollows and roots in the turf
  p.setClipPath(hill, Qt::IntersectClip);
  Soft(p, 24, 0.5, [&](QPainter& lp) {
    for (const QPointF at : {QPointF(140, 380), QPointF(620, 330), QPointF(700, 480)})
      FillFlat(lp, Ellipse(at, 70, 30), QColor(0x10, 0x16, 0x10));
  });
  TRng roots(37);
  for (int i = 0; i < 6; ++i) {
    const QPointF a(roots.Range(120, 680), roots.Range(260, 420));
    QPainterPath root(a);
    root.cubicTo(a + QPointF(20, 10), a + QPointF(30, -6), a + QPointF(roots.Range(40, 70), 8));
    Stroke(p, root, WithAlpha(QColor(0x3A, 0x2A, 0x1C), 0.7), 3);
  }
  TRng tufts(53);  // tufts of darker grass over the slope
  for (int i = 0; i < 30; ++i) {
    const QPointF at(tufts.Range(60, 740), tufts.Range(240, 560));
    if (std::abs(at.x() - kDoor.x()) < 150) continue;
    for (int b = -1; b <= 1; ++b) {
      QPainterPath blade(at);
      blade.quadTo(at + QPointF(b * 3, -8), at + QPointF(b * 7, -14));
      Stroke(p, blade, QColor(0x14, 0x1A, 0x12), 2);
    }
  }
  p.restore();
  GrassTufts(p, hill, 30, 740, 90, QColor(0x1E, 0x26, 0x1A), 20, 11);
  // A few young trees on the brow of the hill.
  TRng rng(31);
  for (double x : {220.0, 262.0, 590.0}) {
    FillFlat(p, Pine(QPointF(x, TopAt(hill, x) + 8), rng.Range(70, 110), rng),
             QColor(0x16, 0x1C, 0x18));
  }
  Chimney(p);
  Spill(p);
  Doorway(p);
  // The trodden path and the prints along it.
  const QPainterPath path = Smooth({{kDoor + QPointF(-60, 2), true},
                                    {kDoor + QPointF(56, -2), true},
                                    {{470, 470}},
                                    {{520, 540}},
                                    {{580, kH + 10}, true},
                                    {{220, kH + 10}, true},
                                    {{290, 520}},
                                    {{320, 460}}});
  FillLinear(p, path, kDoor, QPointF(kDoor.x(), kH),
             {{0, QColor(0xB0, 0x74, 0x42)},
              {0.35, QColor(0x5A, 0x3E, 0x2C)},
              {1, QColor(0x22, 0x1A, 0x16)}});
  for (const QPointF at : {QPointF(290, 470), QPointF(512, 500), QPointF(560, 566)}) {
    Stone(p, at, 16, rng);
  }
  const QPointF prints[] = {{376, 446}, {414, 478}, {376, 514}, {424, 556}};
  for (int i = 0; i < 4; ++i) PawPrint(p, prints[i], 14 + i * 5, i % 2 ? 8 : -8);
  FinishScene(p);
  return img;
}

}  // namespace pictureart
