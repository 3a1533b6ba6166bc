// Lady Carmilla Nox behind her counter, among shelves of jars and
// candles: plain, showing her fangs, and raising a cup.
#include <cmath>

#include "Frame.h"
#include "Paint.h"
#include "PictureArt.h"
#include "Portraits.h"
#include "Props.h"
#include "QueenFace.h"

namespace pictureart {

namespace {

constexpr double kMidX = kPortraitWidth / 2.0;
const QPointF kFace(298, 312);
const QColor kVelvet(0x8A, 0x14, 0x2A);
const QColor kVelvetDark(0x2A, 0x04, 0x0E);
const QColor kSkin(0xEC, 0xE0, 0xE4);
const QColor kSkinShadow(0x7E, 0x64, 0x86);
const QColor kShelf(0x3A, 0x26, 0x22);

// A jar or bottle on a shelf whose top is at `y`, lit from the left.
void Jar(QPainter& p, double x, double y, double w, double h, const QColor& glass, bool bottle) {
  QPainterPath body;
  if (bottle) {
    body = Smooth({{{x - w * 0.14, y - h}, true},
                   {{x + w * 0.14, y - h}, true},
                   {{x + w * 0.16, y - h * 0.62}},
                   {{x + w * 0.5, y - h * 0.4}},
                   {{x + w * 0.5, y}, true},
                   {{x - w * 0.5, y}, true},
                   {{x - w * 0.5, y - h * 0.4}},
                   {{x - w * 0.16, y - h * 0.62}}});
  } else {
    body.addRoundedRect(QRectF(x - w / 2, y - h, w, h), w * 0.2, w * 0.2);
  }
  FillLinear(p, body, QPointF(x - w / 2, 0), QPointF(x + w / 2, 0),
             {{0, WithAlpha(glass.lighter(150), 0.9)},
              {0.4, WithAlpha(glass, 0.85)},
              {1, WithAlpha(glass.darker(250), 0.9)}});
  Line(p, QPointF(x - w * 0.3, y - h * (bottle ? 0.32 : 0.8)), QPointF(x - w * 0.3, y - h * 0.12),
       WithAlpha(palette::kCream, 0.5), 3);
  if (!bottle) {
    QPainterPath lid;
    lid.addRoundedRect(QRectF(x - w * 0.55, y - h - 8, w * 1.1, 12), 4, 4);
    FillLinear(p, lid, QPointF(0, y - h - 8), QPointF(0, y - h + 4),
               {{0, palette::kGold}, {1, palette::kGold.darker(200)}});
  }
}

void Candle(QPainter& p, QPointF base, double h) {
  Glow(p, base - QPointF(0, h + 14), 120, 120, WithAlpha(palette::kEmber, 0.3));
  QPainterPath wax;
  wax.addRoundedRect(QRectF(base.x() - 9, base.y() - h, 18, h), 4, 4);
  FillLinear(p, wax, base - QPointF(9, 0), base + QPointF(9, 0),
             {{0, palette::kCream}, {1, palette::kCream.darker(170)}});
  const QPointF flame = base - QPointF(0, h + 14);
  FillRadial(p,
             Smooth({{flame + QPointF(0, -16), true},
                     {flame + QPointF(7, 4)},
                     {flame + QPointF(0, 11)},
                     {flame + QPointF(-7, 4)}}),
             flame + QPointF(0, 4), 16,
             {{0, QColor(0xFF, 0xF6, 0xD0)},
              {0.6, QColor(0xFF, 0xB8, 0x40)},
              {1, QColor(0xE0, 0x60, 0x10)}});
  Glow(p, flame, 30, 30, WithAlpha(QColor(0xFF, 0xD8, 0x80), 0.5));
}

// Her shop: dark shelves of jars and bottles, a candle burning on one.
void Shop(QPainter& p) {
  QPainterPath all;
  all.addRect(QRectF(0, 0, kPortraitWidth, kPortraitHeight));
  FillRadial(
      p, all, QPointF(140, 200), 800,
      {{0, QColor(0x4A, 0x2C, 0x3A)}, {0.5, QColor(0x28, 0x1C, 0x2A)}, {1, palette::kNight}});
  const QColor glass[] = {QColor(0x3A, 0x6A, 0x5A), QColor(0x6A, 0x2A, 0x4A),
                          QColor(0x8A, 0x6A, 0x2A), QColor(0x3A, 0x4A, 0x7A)};
  TRng rng(91);
  for (double y : {190.0, 420.0}) {
    for (double x = 40; x < kPortraitWidth - 40; x += rng.Range(44, 70)) {
      const int g = static_cast<int>(rng.Unit() * 4);
      Jar(p, x, y, rng.Range(30, 44), rng.Range(50, 96), glass[g], rng.Unit() < 0.5);
    }
    QPainterPath plank;
    plank.addRect(QRectF(0, y, kPortraitWidth, 20));
    FillLinear(p, plank, QPointF(0, y), QPointF(0, y + 20),
               {{0, kShelf.lighter(160)}, {1, kShelf.darker(160)}});
    Soft(p, 10, 0.7, [&](QPainter& lp) {
      QPainterPath shade;
      shade.addRect(QRectF(0, y + 20, kPortraitWidth, 16));
      FillFlat(lp, shade, palette::kNight);
    });
  }
  Candle(p, QPointF(88, 190), 60);
  // The room's own darkness closing in on the shelves.
  FillRadial(p, all, QPointF(kMidX, 380), 480,
             {{0, WithAlpha(palette::kNight, 0.1)}, {1, WithAlpha(palette::kNight, 0.75)}});
}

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
  p.save();
  p.setClipPath(fan, Qt::IntersectClip);
  for (int k = -5; k <= 5; ++k) {  // the ribs of the lace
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
    p.save();
    p.setClipPath(lace, Qt::IntersectClip);
    for (int k = 0; k < 9; ++k) {  // a faint net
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
  QPainterPath trim(QPointF(kMidX - 96, 586));
  trim.cubicTo(QPointF(kMidX - 70, 600), QPointF(kMidX - 36, 616), QPointF(kMidX, 616));
  trim.cubicTo(QPointF(kMidX + 36, 616), QPointF(kMidX + 70, 600), QPointF(kMidX + 96, 586));
  Stroke(p, trim, palette::kGold.darker(140), 9);
  Stroke(p, trim, palette::kGold, 4);
}

// The shop counter across the bottom, a bell and a little ledger on it.
void Counter(QPainter& p) {
  QPainterPath top;
  top.addRect(QRectF(0, 790, kPortraitWidth, kPortraitHeight - 790));
  FillLinear(p, top, QPointF(0, 790), QPointF(0, kPortraitHeight),
             {{0, QColor(0x5A, 0x32, 0x26)},
              {0.1, QColor(0x3A, 0x1E, 0x16)},
              {1, QColor(0x14, 0x0A, 0x08)}});
  Line(p, QPointF(0, 791), QPointF(kPortraitWidth, 791), WithAlpha(palette::kGold, 0.5), 2);
  const QPointF bell(480, 800);
  FillRadial(
      p,
      Smooth({{bell + QPointF(-34, 0), true},
              {bell + QPointF(-26, -30)},
              {bell + QPointF(0, -40)},
              {bell + QPointF(26, -30)},
              {bell + QPointF(34, 0), true}}),
      bell + QPointF(-12, -28), 50,
      {{0, palette::kGold.lighter(140)}, {0.6, palette::kGold}, {1, QColor(0x5A, 0x38, 0x0C)}});
  FillFlat(p, Ellipse(bell + QPointF(0, -44), 6, 5), palette::kGold.lighter(120));
}

// One finger from the knuckle at the origin along +x, nail at the tip.
void Finger(QPainter& p, double length, double width, double angle) {
  p.save();
  p.rotate(angle);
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

// A hand lifted beside her face, fingers spread like claws.
void ClawHand(QPainter& p) {
  const QPainterPath sleeve =
      Smooth({{{30, 900}}, {{70, 720}}, {{96, 650}}, {{190, 660}}, {{186, 780}}, {{170, 900}}});
  FillLinear(p, sleeve, QPointF(96, 650), QPointF(30, 900),
             {{0, kVelvet.lighter(115)}, {1, kVelvetDark}});
  Form(p, sleeve, kKeyLight, WithAlpha(kVelvetDark, 0.8), WithAlpha(QColor(0xFF, 0x9A, 0xA8), 0.3),
       40);
  p.save();
  p.translate(150, 586);
  p.rotate(12);
  p.scale(1.75, 1.75);
  const QPainterPath wrist = Smooth({{{-14, 50}}, {{-12, 16}}, {{12, 16}}, {{14, 50}}});
  FillLinear(p, wrist, QPointF(-14, 0), QPointF(14, 0), {{0, kSkin}, {1, kSkinShadow}});
  QPainterPath cuff;
  cuff.setFillRule(Qt::WindingFill);
  for (int k = 0; k < 5; ++k) cuff.addEllipse(QPointF(-20 + k * 10, 44 + (k % 2) * 2), 9, 10);
  FillFlat(p, cuff, QColor(0x1A, 0x0E, 0x16));
  const QPainterPath palm =
      Smooth({{{-16, 22}}, {{-20, -4}}, {{-10, -16}}, {{12, -16}}, {{20, -2}}, {{16, 22}}});
  FillRadial(p, palm, QPointF(-6, -4), 36, {{0, kSkin}, {1, kSkinShadow}});
  const struct {
    double x, length, angle;
  } kFingers[] = {{-13, 24, -118}, {-4.5, 29, -98}, {4.5, 28, -80}, {13, 22, -62}};
  for (const auto& f : kFingers) {
    p.save();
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
  for (int k = 0; k < 5; ++k) cuff.addEllipse(QPointF(-20 + k * 10, 64 - k * 1.5), 9, 10);
  FillFlat(p, cuff, QColor(0x1A, 0x0E, 0x16));
  Goblet(p, QPointF(0, -50), 86, 0);
  const QPainterPath palm =
      Smooth({{{-16, 30}}, {{-20, -4}}, {{-6, -16}}, {{14, -10}}, {{18, 22}}});
  FillRadial(p, palm, QPointF(-8, -4), 40, {{0, kSkin}, {1, kSkinShadow}});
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
  Line(p, QPointF(-3, -7), QPointF(-3, 1), palette::kGold, 3);  // a ring
  p.restore();
}

QImage RenderQueenMood(TQueenMood mood) {
  QImage img = NewCanvas(kPortraitWidth, kPortraitHeight);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  Shop(p);
  Collar(p);
  p.save();
  p.translate(kFace);
  DrawQueenHairBack(p);
  p.restore();
  Neck(p);
  Gown(p);
  Soft(p, 26, 0.6, [&](QPainter& lp) {  // the head's shadow on the neck
    FillFlat(lp, Ellipse(kFace + QPointF(10, 150), 80, 40), kSkinShadow.darker(200));
  });
  p.save();
  p.translate(kFace);
  DrawQueenFace(p, mood);
  p.restore();
  Counter(p);
  if (mood == qmToast) RaisedCup(p);
  if (mood == qmFangs) ClawHand(p);
  if (mood == qmFangs) {  // the room darkens and reddens around her
    QPainterPath all;
    all.addRect(QRectF(0, 0, kPortraitWidth, kPortraitHeight));
    FillRadial(p, all, kFace, 600,
               {{0, WithAlpha(kVelvet, 0)},
                {0.5, WithAlpha(kVelvetDark, 0.2)},
                {1, WithAlpha(kVelvetDark, 0.7)}});
  }
  Vignette(p, 0.8);
  Frame(p);
  p.end();
  return img;
}

}  // namespace

QImage RenderQueen() { return RenderQueenMood(qmPlain); }
QImage RenderQueenFangs() { return RenderQueenMood(qmFangs); }
QImage RenderQueenCup() { return RenderQueenMood(qmToast); }

}  // namespace pictureart
