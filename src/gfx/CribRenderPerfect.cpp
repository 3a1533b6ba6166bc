// The perfect-29 celebration: veil, turning rays, fireworks, confetti, the
// growing "29", the five cards dropping in and the caption. Every frame is a
// function of the celebration clock alone.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"

namespace pegloft {

namespace {

// Paints one frame of the celebration from the controller's clock. DrawPerfectScene turns the
// clock and layout into a TFrame, which the painters share read-only, and calls them back to
// front, so later ones cover earlier ones. Fading is done by mixing opaque colours towards kNight,
// which only looks right over the veil. UpcomingTextSizes uses the same size helpers as DrawTitle,
// so the sizes it lists match those drawn.
constexpr double kPi = std::numbers::pi;
constexpr int kNight = ColBackground;
constexpr int kGlow = 0xFFD24A;
constexpr std::array<int, 6> kPalette = {0xFFD24A, 0xFF5A5A, 0x5AD0FF,
                                         0x7CFF7C, 0xFF8AE0, 0xFFFFFF};
constexpr int kBursts = 14;
constexpr int kSparks = 36;
constexpr int kConfetti = 60;

// Shared measures of one frame.
struct TFrame {
  double t = 0;  // seconds shown
  double W = 0, H = 0, s = 1, cx = 0, cy = 0;
};

// Starts fast and settles at 1: p = 0.5 with power 3 gives 0.875. Callers cap p at 1, because past
// it an even power would run backwards.
double EaseOut(double p, int power) { return 1 - std::pow(1 - p, power); }

// The "29" grows to its full size in 0.6 s and stays; the title grows to its
// own and pulses round it by this share.
double NumberSize(double W, double H) { return std::min(0.46 * W, 0.34 * H); }
double TitleSize(double W) { return std::min(W / 8.5, 66.0); }
constexpr double kTitlePulse = 0.04;
constexpr int kSmallestLine = 6;  // smaller lines are not drawn

void DrawRays(TGfx& g, const TFrame& f) {
  // Longer than the screen's diagonal, so the far edge of a ray stays out of view.
  const double reach = f.W + f.H;
  for (int i = 0; i < 16; i += 2) {
    const double a = 0.3 * f.t + 0.125 * kPi * i;
    const TPointFArray tri = {
        PointF(f.cx, f.cy),
        PointF(f.cx + reach * std::cos(a - 0.09), f.cy + reach * std::sin(a - 0.09)),
        PointF(f.cx + reach * std::cos(a + 0.09), f.cy + reach * std::sin(a + 0.09))};
    g.FillPolygon(tri, MixColor(kNight, kGlow, 0.12 + 0.05 * std::sin(i + 3 * f.t)));
  }
}

void DrawBurst(TGfx& g, const TFrame& f, int k, double age) {
  const double bx = f.W * (0.12 + 0.76 * Hash01(7 * k + 1));
  const double by = f.H * (0.1 + 0.45 * Hash01(7 * k + 2));
  const int color = kPalette[k % 6];
  // Reaches 0 at 1.8 s, the age at which DrawFireworks drops the burst; change both together.
  const double fade = 1 - age / 1.8;
  if (age < 0.12)
    g.FillCircle(MixColor(kNight, 0xFFFFFF, 0.5 * (1 - age / 0.12)), bx, by,
                 (120 * age + 30) * f.s);
  const int spark = MixColor(kNight, color, fade);
  const double r = std::max((fade + 0.25) * 5.5 * f.s, 1.5);
  for (int j = 0; j < kSparks; ++j) {
    const double a = k + 2 * kPi * j / kSparks;
    // Seeds step by 100 per burst, so kSparks must stay below that or neighbouring bursts would
    // share speeds.
    const double v = (200 * Hash01(100 * k + j) + 140) * f.s;
    g.FillCircle(spark, bx + age * v * std::cos(a),
                 by + age * v * std::sin(a) + 160 * f.s * age * age, r);
  }
}

void DrawFireworks(TGfx& g, const TFrame& f) {
  for (int k = 0; k < kBursts; ++k) {
    // Bursts start 0.75 s apart and last 1.8 s, so at most three overlap; the last starts at 10.15
    // s.
    const double age = f.t - (0.4 + 0.75 * k);
    if (age >= 0 && age <= 1.8) DrawBurst(g, f, k, age);
  }
}

void DrawConfetti(TGfx& g, const TFrame& f) {
  const double wrap = f.H + 40;
  for (int i = 0; i < kConfetti; ++i) {
    const double x = Hash01(i) * f.W + 18 * f.s * std::sin(i + 2 * f.t);
    const double d = (110 * Hash01(i + 100) + 70) * f.t * f.s + Hash01(i + 200) * f.H;
    // Folds the distance fallen into one pass, starting 20 px above the top: with H = 600, d = 700
    // gives 700 - 640 - 20 = 40.
    const double y = d - wrap * std::trunc(d / wrap) - 20;
    g.FillRect(kPalette[i % 6], x, y, 7 * f.s, 11 * f.s);
  }
}

void DrawTitle(TGfx& g, const TFrame& f) {
  const double e = EaseOut(std::min(f.t / 0.6, 1.0), 3);
  const double R = NumberSize(f.W, f.H) * e;
  const double r0 = R * (0.5 + 0.025 * std::sin(5 * f.t));
  // Largest and faintest disc first; the other way round it would hide the smaller ones.
  for (int k = 3; k >= 1; --k)
    g.FillCircle(MixColor(kNight, kGlow, 0.07 * (4 - k)), f.cx, f.cy, r0 * (1 + 0.16 * k));
  if (R >= kSmallestLine) {
    g.DrawText("29", 0x5A3A00, taCenter, true, f.cx + 4, f.cy + 4, R);
    g.DrawText("29", 0xFFE27A, taCenter, true, f.cx, f.cy, R);
  }
  const double size = TitleSize(f.W) * e * (1 + kTitlePulse * std::sin(7 * f.t));
  if (size >= kSmallestLine) {
    g.DrawText("PERFECT HAND!", kNight, taCenter, true, f.cx + 3, 0.085 * f.H + 3, size);
    g.DrawText("PERFECT HAND!", kGlow, taCenter, true, f.cx, 0.085 * f.H, size);
  }
}

// The cards drop in one by one; returns the card height for the caption.
double DrawCards(TGfx& g, const TCribController& c, const TFrame& f) {
  // Five cards and four 8 px gaps (32) must fit in 0.9 of the width, with the height capped at a
  // quarter of the screen.
  const double ch = std::min((0.9 * f.W - 32) / 5 / CardAspect, 0.25 * f.H);
  const double cw = ch * CardAspect;
  const double x0 = (f.W - (5 * cw + 32)) / 2;
  for (int i = 0; i < 5; ++i) {
    const double start = 0.5 + 0.25 * i;
    if (f.t < start) continue;  // not dealt yet
    const double e2 = EaseOut(std::min((f.t - start) / 0.4, 1.0), 2);
    const int card = i < 4 ? c.PerfectCards[i] : c.PerfectStarter;
    // Each card falls half the screen height in 0.4 s, from 0.14 to 0.64 of it; the starter lands
    // last, at 1.9 s.
    g.DrawCard(card, x0 + i * (cw + 8), 0.64 * f.H - (1 - e2) * 0.5 * f.H, cw, ch);
  }
  // Returned even before a card shows, so the caption never moves.
  return ch;
}

void DrawCaption(TGfx& g, const TCribController& c, const TFrame& f, double ch) {
  double size = 20;
  while (size > 11 && g.TextWidth(c.PerfectText, true, size) > 0.94 * f.W) size -= 1;
  g.DrawText(c.PerfectText, 0xFFFFFF, taCenter, true, f.cx, 0.64 * f.H + ch + 26 * f.s, size);
  if (f.t > 1.2)
    g.DrawText("Tap to continue", MixColor(kNight, ColGrey, 0.6 + 0.4 * std::sin(4 * f.t)),
               taCenter, false, f.cx, 0.97 * f.H, 12);
}

}  // namespace

double Hash01(int n) {
  // The sine can be negative, hence the absolute value of the fraction.
  const double v = 43758.5453 * std::sin(4.1414 + 12.9898 * n);
  return std::abs(v - std::trunc(v));
}

std::vector<TTextSize> UpcomingTextSizes(const TCribController& c) {
  std::vector<TTextSize> sizes;
  if (c.Mode != mdPlaying) return sizes;
  // Both grow continuously from nothing, so every whole size from the
  // smallest drawn to the largest is one some frame may round to.
  const auto through = [&](const char* text, double largest) {
    // A title 800 wide peaks at 66 * 1.04 = 68.64, so sizes 6 to 69 are listed.
    for (int size = kSmallestLine; size <= std::lround(largest); ++size)
      sizes.push_back({text, true, static_cast<double>(size)});
  };
  through("29", NumberSize(c.Layout.Width, c.Layout.Height));
  through("PERFECT HAND!", TitleSize(c.Layout.Width) * (1 + kTitlePulse));
  return sizes;
}

void DrawPerfectVeil(TGfx& g, const TCribLayout& layout) {
  g.FillRectAlpha(kNight, 0, 0, layout.Width, layout.Height, 0.9);
}

void DrawPerfectScene(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  // A negative clock means no celebration is showing.
  if (c.PerfectMs < 0) return;
  TFrame f;
  f.t = c.PerfectMs / 1000;
  f.W = layout.Width;
  f.H = layout.Height;
  // Sizes are tuned for a shorter side of 600; small windows stop shrinking at half scale.
  f.s = std::max(std::min(f.W, f.H) / 600, 0.5);
  f.cx = f.W / 2;
  f.cy = 0.4 * f.H;
  DrawRays(g, f);
  DrawFireworks(g, f);
  DrawConfetti(g, f);
  DrawTitle(g, f);
  const double ch = DrawCards(g, c, f);
  DrawCaption(g, c, f, ch);
}

}  // namespace pegloft
