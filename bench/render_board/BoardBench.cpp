// The heaviest table the pegging board makes: four tracks to 121 with the
// pegs far along, the show panel open and a peg gliding; and one frame of the
// perfect-29 celebration over it. Painted through the real paint path: the
// renderer on TLclGfx over a QImage with Qt's raster engine, anti-aliased,
// at scale 1 and at scale 2 (a high-DPI screen: four times the pixels).
//   --screenshot PATH  saves the table at 1100 x 760 first
//   --celebration PATH saves a frame of the celebration at 1100 x 760
//   --skunk PATH       saves the end of a double-skunked game, 4.2 s on
//   --breakdown        prints the time spent in each drawing operation
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "ai/CribAI.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "gfx/LclGfx.h"

namespace pegloft {
namespace {

// Plays a four-player match with the computer player in every seat until a
// hand worth something is shown late in the game.
bool DriveToLateShow(TCribController& c, int seed) {
  c.ConfigPlayers = 4;
  c.ConfigTeams = false;
  c.ConfigTarget = 121;
  c.ConfigSound = false;
  c.SeedRng.seed(seed);
  c.DoAction(acMenuStart, -1, 0);
  TRng rng;
  SetSeed(rng, seed);
  for (int step = 0; step < 20000; ++step) {
    TCribGame& g = *c.Game;
    if (g.IsOver()) return false;
    const int lead = *std::max_element(g.Scores.begin(), g.Scores.end());
    if (g.Phase == phShow && lead >= 85 && g.ShowScore.Total >= 6) return true;
    int seat = 0;
    TCribMove move;
    if (!ChooseMove(g, rng, skNormal, seat, move)) return false;
    const std::array<int, 4> old = g.Scores;
    if (g.ApplyMove(seat, move)) c.AfterMove(old);
  }
  return false;
}

enum TSceneKind { skTable, skBoardOnly, skCelebration };

struct TSurface {
  TCribController Controller;
  TLclGfx Gfx;
  QImage Bitmap;

  double Scale;

  TSurface(int w, int h, int scale = 1)
      : Bitmap(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied), Scale(scale) {
    Controller.Resize(w, h);
    Controller.Start();
    for (int seed = 1; seed < 200; ++seed) {
      if (DriveToLateShow(Controller, seed)) break;
    }
    // The side that scored last is mid-glide from its previous score.
    TCribGame& g = *Controller.Game;
    int side = 0;
    for (int s = 1; s < g.SideCount(); ++s)
      if (g.Scores[s] - g.PrevScores[s] > g.Scores[side] - g.PrevScores[side]) side = s;
    Controller.ScoreAnimSide = side;
    Controller.ScoreAnimFrom = g.PrevScores[side];
    Controller.ScoreAnimTo = g.Scores[side];
    Controller.ScoreAnimMs = 275;
    Controller.DealBannerMs = 0;
    Controller.PerfectCards = {4, 17, 30, 49};
    Controller.PerfectStarter = 43;
    Controller.PerfectText = "You hold the best hand in cribbage!";
  }
  void Paint(TGfx& g, TSceneKind kind) {
    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    Gfx.SetCanvas(&canvas, Scale);
    Controller.PerfectMs = kind == skCelebration ? 3100 : -1;
    if (kind == skBoardOnly) {
      g.FillRect(ColBackground, 0, 0, Controller.Layout.Width, Controller.Layout.Height);
      DrawBoard(g, Controller, Controller.Layout);
    } else {
      DrawScreen(g, Controller);
    }
    Gfx.SetCanvas(nullptr);
  }
  void Paint(TSceneKind kind) { Paint(Gfx, kind); }
};

void BM_Paint(benchmark::State& state) {
  const auto kind = static_cast<TSceneKind>(state.range(0));
  TSurface s(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
             static_cast<int>(state.range(3)));
  s.Paint(kind);  // fills the backend's caches, as the first paint on screen does
  for (auto _ : state) {
    s.Paint(kind);
    benchmark::DoNotOptimize(s.Bitmap.constBits());
  }
}

void Scenes(benchmark::internal::Benchmark* b) {
  for (int kind : {skTable, skBoardOnly, skCelebration}) {
    for (int scale : {1, 2}) {
      b->Args({kind, 1100, 760, scale});
      b->Args({kind, 1920, 1080, scale});
    }
  }
  b->ArgNames({"scene", "w", "h", "scale"});
  b->Unit(benchmark::kMillisecond);
  b->Repetitions(7);
  b->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Paint)->Apply(Scenes);

// Forwards every call to the real backend and adds up the time each kind of
// operation takes, to see where a frame goes.
class TTimingGfx final : public TGfx {
 public:
  explicit TTimingGfx(TGfx& inner) : inner_(inner) {}
  std::map<std::string, std::pair<double, int>> Spent;  // name -> (ms, calls)

  void FillRect(int c, double x, double y, double w, double h) override {
    Time("FillRect", [&] { inner_.FillRect(c, x, y, w, h); });
  }
  void FillRectAlpha(int c, double x, double y, double w, double h, double a) override {
    Time("FillRectAlpha", [&] { inner_.FillRectAlpha(c, x, y, w, h, a); });
  }
  void FillRoundRect(int c, double x, double y, double w, double h, double r) override {
    Time("FillRoundRect", [&] { inner_.FillRoundRect(c, x, y, w, h, r); });
  }
  void StrokeRoundRect(int c, double x, double y, double w, double h, double r,
                       double wd) override {
    Time("StrokeRoundRect", [&] { inner_.StrokeRoundRect(c, x, y, w, h, r, wd); });
  }
  void FillCircle(int c, double x, double y, double r) override {
    Time("FillCircle", [&] { inner_.FillCircle(c, x, y, r); });
  }
  void StrokeCircle(int c, double x, double y, double r, double w) override {
    Time("StrokeCircle", [&] { inner_.StrokeCircle(c, x, y, r, w); });
  }
  void DrawLine(int c, double x1, double y1, double x2, double y2, double w) override {
    Time(w >= 3 ? "DrawLine (wide)" : "DrawLine", [&] { inner_.DrawLine(c, x1, y1, x2, y2, w); });
  }
  void FillPolygon(const TPointFArray& p, int c) override {
    Time(p.size() == 3 ? "FillPolygon (3)" : "FillPolygon", [&] { inner_.FillPolygon(p, c); });
  }
  void DrawText(const std::string& t, int c, TTextAlign a, bool b, double x, double y,
                double s) override {
    Time(s >= 48 ? "DrawText (large)" : "DrawText", [&] { inner_.DrawText(t, c, a, b, x, y, s); });
  }
  double TextWidth(const std::string& t, bool b, double s) override {
    double w = 0;
    Time("TextWidth", [&] { w = inner_.TextWidth(t, b, s); });
    return w;
  }
  void DrawCard(int card, double x, double y, double w, double h) override {
    Time("DrawCard", [&] { inner_.DrawCard(card, x, y, w, h); });
  }
  void DrawPicture(int p, double x, double y, double w, double h) override {
    Time("DrawPicture", [&] { inner_.DrawPicture(p, x, y, w, h); });
  }
  void SetClip(double x, double y, double w, double h) override {
    Time("SetClip", [&] { inner_.SetClip(x, y, w, h); });
  }
  void ResetClip() override {
    Time("ResetClip", [&] { inner_.ResetClip(); });
  }

 private:
  template <class F>
  void Time(const char* name, F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    auto& slot = Spent[name];
    slot.first += std::chrono::duration<double, std::milli>(t1 - t0).count();
    slot.second += 1;
  }
  TGfx& inner_;
};

void PrintBreakdown() {
  for (auto [w, h, scale] :
       {std::tuple{1100, 760, 1}, std::tuple{1920, 1080, 1}, std::tuple{1100, 760, 2}}) {
    for (TSceneKind kind : {skTable, skCelebration}) {
      TSurface s(w, h, scale);
      s.Paint(kind);
      constexpr int kFrames = 50;
      TTimingGfx timing(s.Gfx);
      for (int i = 0; i < kFrames; ++i) s.Paint(timing, kind);
      double total = 0;
      for (const auto& [name, spent] : timing.Spent) total += spent.first;
      std::printf("%s at %dx%d, scale %d: %.3f ms per frame in drawing calls\n",
                  kind == skTable ? "Worst table" : "Celebration", w, h, scale, total / kFrames);
      std::vector<std::pair<double, std::string>> rows;
      for (const auto& [name, spent] : timing.Spent) rows.push_back({spent.first, name});
      std::sort(rows.rbegin(), rows.rend());
      for (const auto& [ms, name] : rows) {
        const int calls = timing.Spent[name].second / kFrames;
        std::printf("  %-16s %5d calls %8.3f ms %7.2f us/call\n", name.c_str(), calls, ms / kFrames,
                    calls ? ms / kFrames / calls * 1000 : 0.0);
      }
    }
  }
}

// The same table once the game is over with the last side under 61.
void SaveSkunk(const char* path) {
  TSurface s(1100, 760);
  TCribGame& g = *s.Controller.Game;
  g.Phase = phOver;
  g.Winner = 0;
  g.Scores = {121, 96, 58, 88};
  s.Controller.Mode = mdOver;
  s.Controller.ScoreAnimSide = -1;
  s.Controller.OverStarted = true;
  s.Controller.OverMs = 4200;
  s.Paint(skTable);
  if (!s.Bitmap.save(QString::fromLocal8Bit(path)))
    std::fprintf(stderr, "could not write %s\n", path);
}

}  // namespace
}  // namespace pegloft

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QTemporaryDir config;  // the settings of these matches stay out of the user's
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  QGuiApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const bool table = std::strcmp(argv[i], "--screenshot") == 0;
    if ((table || std::strcmp(argv[i], "--celebration") == 0) && i + 1 < argc) {
      pegloft::TSurface s(1100, 760);
      s.Paint(table ? pegloft::skTable : pegloft::skCelebration);
      if (!s.Bitmap.save(QString::fromLocal8Bit(argv[i + 1])))
        std::fprintf(stderr, "could not write %s\n", argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--skunk") == 0 && i + 1 < argc) pegloft::SaveSkunk(argv[i + 1]);
    if (std::strcmp(argv[i], "--breakdown") == 0) pegloft::PrintBreakdown();
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
