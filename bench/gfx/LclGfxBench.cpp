// Cost of each drawing primitive of the Qt backend on a window-sized bitmap,
// and of a paint shaped like the play phase of a four-seat table.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>

#include "gfx/LclGfx.h"

namespace {

using pegloft::TLclGfx;

constexpr int kWidth = 1100;
constexpr int kHeight = 760;

// A canvas set up the way the window sets it up for each paint.
struct TCanvas {
  QImage image{kWidth, kHeight, QImage::Format_ARGB32_Premultiplied};
  QPainter painter;
  TLclGfx gfx;
  TCanvas() {
    image.fill(Qt::darkGreen);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    gfx.SetCanvas(&painter);
  }
};

// Spreads calls over the canvas so no single spot stays in cache.
double Spread(int64_t i, int range) { return static_cast<double>((i * 37) % range); }
QPointF Next(int64_t& i, int rx, int ry) {
  ++i;
  return {Spread(i, rx), Spread(i, ry)};
}

void BM_FillRect(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 700);
    c.gfx.FillRect(0x336699, q.x(), q.y(), 120, 40);
  }
}
BENCHMARK(BM_FillRect);

void BM_FillRectAlpha(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 700);
    c.gfx.FillRectAlpha(0, q.x(), q.y(), 120, 40, 0.5);
  }
}
BENCHMARK(BM_FillRectAlpha);

void BM_FillRectAlphaScreen(benchmark::State& st) {
  TCanvas c;
  for (auto _ : st) c.gfx.FillRectAlpha(0, 0, 0, kWidth, kHeight, 0.45);
}
BENCHMARK(BM_FillRectAlphaScreen);

void BM_FillRoundRect(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 700);
    c.gfx.FillRoundRect(0x885522, q.x(), q.y(), 160, 44, 8);
  }
}
BENCHMARK(BM_FillRoundRect);

void BM_StrokeRoundRect(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 700);
    c.gfx.StrokeRoundRect(0xFFFFFF, q.x(), q.y(), 160, 44, 8, st.range(0));
  }
}
BENCHMARK(BM_StrokeRoundRect)->Arg(1)->Arg(2)->Arg(4);

void BM_FillCircle(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  const double r = st.range(0);
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 600);
    c.gfx.FillCircle(0x221100, 50 + q.x(), 50 + q.y(), r);
  }
}
BENCHMARK(BM_FillCircle)->Arg(3)->Arg(12)->Arg(80);

void BM_StrokeCircle(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  const double r = st.range(0);
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 600);
    c.gfx.StrokeCircle(0xFFD700, 50 + q.x(), 50 + q.y(), r, 2);
  }
}
BENCHMARK(BM_StrokeCircle)->Arg(6)->Arg(80);

// Arg 0: width; arg 1: 0 horizontal, 1 diagonal; arg 2: length along x.
void BM_DrawLine(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  const double w = st.range(0);
  const double dx = st.range(2);
  const double dy = st.range(1) ? dx * 0.75 : 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 800, 500);
    const double x = q.x(), y = q.y();
    c.gfx.DrawLine(0xEEEEEE, x, y, x + dx, y + dy, w);
  }
}
BENCHMARK(BM_DrawLine)->ArgsProduct({{1, 2, 3, 6, 12}, {0, 1}, {16, 200}});

void BM_FillPolygon(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 600);
    const double x = q.x(), y = q.y();
    c.gfx.FillPolygon({{x, y}, {x + 60, y + 10}, {x + 40, y + 70}, {x - 10, y + 40}}, 0xAA2222);
  }
}
BENCHMARK(BM_FillPolygon);

// A shape that changes every call (an animation) cannot come from a stamp.
void BM_FillPolygonChanging(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 600);
    const double x = q.x(), y = q.y(), d = static_cast<double>(i % 1000) / 20;
    c.gfx.FillPolygon({{x, y}, {x + 60 + d, y + 10}, {x + 40, y + 70 + d}, {x - 10, y + 40}},
                      0xAA2222);
  }
}
BENCHMARK(BM_FillPolygonChanging);

void BM_DrawText(benchmark::State& st) {
  TCanvas c;
  int64_t i = 0;
  for (auto _ : st) {
    const QPointF q = Next(i, 800, 700);
    c.gfx.DrawText("Pegloft scores fifteen for 2", 0xFFFFFF, pegloft::taLeft, i % 2, q.x(),
                   20 + q.y(), 15);
  }
}
BENCHMARK(BM_DrawText);

void BM_TextWidth(benchmark::State& st) {
  TCanvas c;
  for (auto _ : st)
    benchmark::DoNotOptimize(c.gfx.TextWidth("Pegloft scores fifteen for 2", false, 15));
}
BENCHMARK(BM_TextWidth);

// Cards already scaled: one bitmap copy per draw, at the hand, played and
// starter sizes of the play phase.
void BM_DrawCard(benchmark::State& st) {
  TCanvas c;
  const int w = st.range(0);
  const int h = w * 465 / 328;
  int64_t i = 0;
  for (int card = 0; card < 52; ++card) c.gfx.DrawCard(card, 0, 0, w, h);
  for (auto _ : st) {
    const QPointF q = Next(i, 900, 500);
    c.gfx.DrawCard(static_cast<int>(i % 52), q.x(), q.y(), w, h);
  }
}
BENCHMARK(BM_DrawCard)->Arg(100)->Arg(84)->Arg(70);

// What a window resize costs per card: resampling 328 x 465 to the new size.
void BM_ScaleCard(benchmark::State& st) {
  TCanvas c;
  int w = 100;
  for (auto _ : st) {
    ++w;  // a new size each time, so every draw scales
    c.gfx.DrawCard(7, 10, 10, w % 60 + 60, (w % 60 + 60) * 465 / 328);
  }
}
BENCHMARK(BM_ScaleCard)->Unit(benchmark::kMicrosecond);

// A paint shaped like the play phase with four seats: felt, panels, buttons,
// narration text, the pegging board with its holes and pegs, and cards at
// three sizes.
void PaintTable(TLclGfx& g) {
  g.FillRect(0x1E6E3C, 0, 0, kWidth, kHeight);
  g.FillRoundRect(0x174F2D, 12, 12, 760, 470, 14);
  g.StrokeRoundRect(0x0F3A20, 12, 12, 760, 470, 14, 2);
  // Pegging board: a wooden panel, four tracks of 121 holes, eight pegs.
  g.FillRoundRect(0x9C6B3C, 790, 12, 298, 470, 16);
  g.StrokeRoundRect(0x5A3A1A, 790, 12, 298, 470, 16, 3);
  for (int track = 0; track < 4; ++track) {
    for (int hole = 0; hole < 121; ++hole) {
      const double x = 815 + track * 18 + (hole >= 60 ? 140 : 0);
      const double y = 30 + (hole % 60) * 7.3;
      g.FillCircle(0x3B2410, x, y, 2.4);
    }
    g.FillCircle(0xD02020 + track * 0x10, 815 + track * 18, 120, 5);
    g.StrokeCircle(0x200000, 815 + track * 18, 120, 5, 1);
    g.FillCircle(0xD02020 + track * 0x10, 815 + track * 18, 180, 5);
    g.StrokeCircle(0x200000, 815 + track * 18, 180, 5, 1);
  }
  g.DrawLine(0xFFFFFF, 800, 340, 1078, 340, 2);
  for (int i = 0; i < 6; ++i) g.DrawLine(0x6B4520, 800, 60.0 + i * 70, 1078, 60.0 + i * 70, 1);
  // Opponents' hands (backs as round rects), crib, deck, played cards, starter.
  for (int seat = 0; seat < 3; ++seat) {
    for (int k = 0; k < 4; ++k) {
      g.FillRoundRect(0x203A80, 40 + seat * 250 + k * 22, 30, 70, 100, 6);
      g.StrokeRoundRect(0xFFFFFF, 40 + seat * 250 + k * 22, 30, 70, 100, 6, 2);
    }
    g.DrawText("Barnaby", 0xFFFFFF, pegloft::taCenter, true, 100 + seat * 250, 145, 15);
  }
  for (int k = 0; k < 8; ++k) g.DrawCard((k * 7) % 52, 60 + k * 50, 200, 84, 119);
  g.DrawCard(31, 640, 200, 70, 99);
  g.DrawText("Count: 27", 0xFFFFFF, pegloft::taLeft, true, 60, 340, 22);
  for (int k = 0; k < 6; ++k) g.DrawCard((k * 11 + 3) % 52, 60 + k * 110, 520, 100, 142);
  g.FillRectAlpha(0x000000, 0, 690, kWidth, 70, 0.45);
  // Buttons.
  for (int b = 0; b < 4; ++b) {
    g.FillRoundRect(0xE8D9A8, 800 + (b % 2) * 145, 500 + (b / 2) * 50, 135, 40, 8);
    g.StrokeRoundRect(0x5A3A1A, 800 + (b % 2) * 145, 500 + (b / 2) * 50, 135, 40, 8, 1);
    g.DrawText("Go", 0x202020, pegloft::taCenter, true, 867 + (b % 2) * 145, 520 + (b / 2) * 50,
               16);
  }
  // Narration panel with a clip.
  g.SetClip(800, 600, 288, 150);
  for (int line = 0; line < 9; ++line) {
    g.DrawText("June plays the seven for 15 and 2", 0xF0F0F0, pegloft::taLeft, false, 806,
               608 + line * 16, 13);
  }
  g.ResetClip();
  g.DrawText("Your turn: play a card", 0xFFFFFF, pegloft::taCenter, false, 550, 725, 16);
}

void BM_FullTable(benchmark::State& st) {
  TCanvas c;
  PaintTable(c.gfx);  // warm the card cache, fonts and stamps
  for (auto _ : st) PaintTable(c.gfx);
  st.counters["card_scales"] = c.gfx.CardScaleCount();
}
BENCHMARK(BM_FullTable)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
