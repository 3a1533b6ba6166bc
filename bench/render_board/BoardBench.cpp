// The heaviest table the pegging board makes: four tracks to 121 with the
// pegs far along, the show panel open and a peg gliding; the learning mode
// telling the count, the skunk scene and the perfect-29 celebration over it.
// Each frame is painted three ways through the real paint path (the renderer
// on TLclGfx over a QImage with Qt's raster engine, anti-aliased): without
// any kept layer, as before; as the window's frame timer paints it, only
// what changed; and in full with the layers kept. At 1920 x 1080, at scale
// 1 and at scale 2 (a high-DPI screen: four times the pixels). Machines and
// their load differ several-fold, so each measurement also times a
// translucent full-screen fill at the same size, right after its frames. A
// table of the medians, uncached beside cached and each beside that fill,
// ends the run.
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
#include <array>
#include <chrono>
#include <cmath>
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
#include "gfx/LclGfxScreen.h"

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

// The animated scenes of the table, each a clock stepped 16 ms a frame
// (wrapping round) over the same worst table.
enum TSceneKind {
  skTable,        // the table standing still
  skGlide,        // a peg gliding, the show panel open
  skExplain,      // the learning mode telling the count, a peg gliding
  skSkunk,        // the end of a double-skunked game: skunks, spray, bouncing text
  skCelebration,  // the perfect-29 celebration over the table, its whole first 4 s
  skOpening,      // its first 0.7 s alone: the "29" and the title growing, new sizes each frame
  skSceneCount
};
const char* const kSceneNames[] = {"table", "glide", "explain", "skunk", "celebration", "opening"};

// How a frame is painted: as before, everything drawn afresh with no layer
// kept (the reference); as the window's frame timer does it, repainting
// only what changed; and all of the screen afresh with the layers kept (a
// window exposed, or a change of everything).
enum TPaintMode { pmUncached, pmFrame, pmFullCached, pmRecord, pmModeCount };
const char* const kModeNames[] = {"uncached", "frame", "full-cached", "record"};

struct TSurface {
  TCribController Controller;
  TLclGfx Gfx;  // the reference: no layer is kept
  TLclScreen Screen;
  QImage Bitmap;
  double Scale;
  TSceneKind Kind = skTable;
  int64_t Frame = 0;

  TSurface(int w, int h, int scale = 1, TSceneKind kind = skTable)
      : Bitmap(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied),
        Scale(scale),
        Kind(kind) {
    Gfx.SetCaching(false);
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
    if (kind == skExplain) {
      Controller.ConfigLearning = true;
      Controller.PrepareExplain();
    }
    if (kind == skSkunk) {
      g.Phase = phOver;
      g.Winner = 0;
      g.Scores = {121, 96, 58, 88};
      Controller.Mode = mdOver;
      Controller.ScoreAnimSide = -1;
      Controller.OverStarted = true;
      Controller.OverMs = 4200;
    }
    if (kind == skCelebration || kind == skOpening) {
      // As the window does while the table is shown, before any 29.
      for (const TTextSize& t : UpcomingTextSizes(Controller))
        Screen.Gfx().PrepareText(t.Text, t.Bold, t.Size, Scale);
      Controller.PerfectMs = 3100;
    }
    Controller.BuildRegions();
  }
  // The scene's clocks at the next frame.
  void Step() {
    const double ms = 16.0 * Frame++;
    switch (Kind) {
      case skTable:
        break;
      case skGlide:
        Controller.ScoreAnimMs = std::fmod(ms, 550);
        break;
      case skExplain:
        Controller.ScoreAnimMs = std::fmod(ms, 550);
        Controller.ExplainMs = std::fmod(ms, (Controller.Explain.Count + 1) * 950.0);
        break;
      case skSkunk:
        Controller.OverMs = std::fmod(ms, 6000);
        break;
      case skCelebration:
        Controller.PerfectMs = std::fmod(ms, 4000);
        break;
      case skOpening:
        Controller.PerfectMs = std::fmod(ms, 700);
        break;
      case skSceneCount:
        break;
    }
  }
  void Paint(TGfx& g) {
    QPainter canvas(&Bitmap);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.setRenderHint(QPainter::TextAntialiasing);
    Gfx.SetCanvas(&canvas, Scale);
    DrawScreen(g, Controller);
    Gfx.SetCanvas(nullptr);
  }
  void Paint(TPaintMode mode) {
    const QSize logical(Controller.Layout.Width, Controller.Layout.Height);
    const auto draw = [this](TGfx& g) { DrawScreen(g, Controller); };
    switch (mode) {
      case pmUncached:
        Paint(Gfx);
        break;
      case pmFrame:
        // The frame timer asks what changed, then the paint repaints it.
        Screen.Changed(logical, Scale, draw);
        Screen.Paint(logical, Scale, draw);
        break;
      case pmFullCached:
        Screen.Invalidate();
        Screen.Paint(logical, Scale, draw);
        break;
      case pmRecord:
        if (Screen.Image().isNull()) Screen.Paint(logical, Scale, draw);
        Screen.Changed(logical, Scale, draw);
        break;
      case pmModeCount:
        break;
    }
  }
  const QImage& Image(TPaintMode mode) const {
    return mode == pmUncached ? Bitmap : Screen.Image();
  }
};

// The reference: the median time of a translucent fill over a whole
// bitmap of that device size, drawn the way the veil is drawn.
double FillMs(QSize device, double scale) {
  QImage bitmap(device, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::black);
  QPainter canvas(&bitmap);
  canvas.setRenderHint(QPainter::Antialiasing);
  TLclGfx gfx;
  gfx.SetCanvas(&canvas, scale);
  std::vector<double> ms;
  for (int i = 0; i < 21; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    gfx.FillRectAlpha(ColBackground, 0, 0, device.width() / scale, device.height() / scale, 0.5);
    ms.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
  std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
  return ms[ms.size() / 2];
}

void BM_Frame(benchmark::State& state) {
  const auto kind = static_cast<TSceneKind>(state.range(0));
  const auto mode = static_cast<TPaintMode>(state.range(4));
  TSurface s(static_cast<int>(state.range(1)), static_cast<int>(state.range(2)),
             static_cast<int>(state.range(3)), kind);
  // A full cycle of the clocks first: card faces, glyphs and layers made.
  for (int i = 0; i < 400; ++i) {
    s.Step();
    s.Paint(mode);
  }
  for (auto _ : state) {
    s.Step();
    s.Paint(mode);
    benchmark::DoNotOptimize(s.Image(mode).constBits());
  }
  state.SetLabel(std::string(kSceneNames[kind]) + " " + kModeNames[mode]);
  state.counters["layers_drawn"] = s.Screen.Gfx().LayerRenders();
  state.counters["fill_ms"] = FillMs(s.Bitmap.size(), s.Scale);
}

void Scenes(benchmark::internal::Benchmark* b) {
  for (int kind = 0; kind < skSceneCount; ++kind) {
    for (int scale : {1, 2}) {
      for (int mode = 0; mode < pmModeCount; ++mode) b->Args({kind, 1920, 1080, scale, mode});
    }
  }
  b->ArgNames({"scene", "w", "h", "scale", "mode"});
  b->Unit(benchmark::kMillisecond);
  b->Repetitions(7);
  b->ReportAggregatesOnly(true);
}

BENCHMARK(BM_Frame)->Apply(Scenes);

// The medians again at the end, a row per scene and scale: the uncached
// paint, the cached ones, and each as a multiple of the fill timed with it.
class TTableReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.aggregate_name != "median") continue;
      const std::string name = r.benchmark_name();
      int scene = 0, scale = 0, mode = 0;
      if (std::sscanf(name.c_str(), "BM_Frame/scene:%d/w:%*d/h:%*d/scale:%d/mode:%d", &scene,
                      &scale, &mode) != 3)
        continue;
      TCell& cell = medians_[{scene, scale}][mode];
      cell.Ms = r.GetAdjustedRealTime();
      const auto fill = r.counters.find("fill_ms");
      if (fill != r.counters.end()) cell.Fill = fill->second;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf(
        "\nMedian wall ms per frame at 1920 x 1080; in brackets, as a multiple of a translucent\n"
        "full-screen fill timed right after the same frames (its median in ms last):\n");
    std::printf("%-12s %5s %15s %15s %15s %6s\n", "scene", "scale", "uncached", "frame",
                "full cached", "fill");
    for (const auto& [key, cells] : medians_) {
      std::printf("%-12s %5d", kSceneNames[key.first], key.second);
      for (int mode : {pmUncached, pmFrame, pmFullCached}) {
        const TCell& c = cells[mode];
        std::printf(" %7.2f (%5.1f)", c.Ms, c.Fill > 0 ? c.Ms / c.Fill : 0.0);
      }
      std::printf(" %6.2f\n", cells[pmFrame].Fill);
    }
  }

 private:
  struct TCell {
    double Ms = 0, Fill = 0;
  };
  std::map<std::pair<int, int>, std::array<TCell, pmModeCount>> medians_;
};

// Forwards every call to the real backend and adds up the time each kind of
// operation takes, to see where a frame goes.
class TTimingGfx final : public TGfx {
 public:
  explicit TTimingGfx(TLclGfx& inner) : inner_(inner) {}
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
  // A kept layer counts as one call; drawn afresh, its calls count apart.
  void Layer(const std::string& name, const TRectF& b, int bg, const TDraw& draw) override {
    if (!inner_.Caching()) return TGfx::Layer(name, b, bg, draw);
    Time("Layer (kept)", [&] { inner_.Layer(name, b, bg, draw); });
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
  TLclGfx& inner_;
};

void PrintBreakdown() {
  for (auto [w, h, scale] :
       {std::tuple{1100, 760, 1}, std::tuple{1920, 1080, 1}, std::tuple{1920, 1080, 2}}) {
    for (auto [kind, caching] : {std::pair{skTable, false}, std::pair{skCelebration, false},
                                 std::pair{skCelebration, true}}) {
      TSurface s(w, h, scale, kind);
      s.Gfx.SetCaching(caching);
      s.Paint(s.Gfx);
      constexpr int kFrames = 50;
      TTimingGfx timing(s.Gfx);
      for (int i = 0; i < kFrames; ++i) s.Paint(timing);
      double total = 0;
      for (const auto& [name, spent] : timing.Spent) total += spent.first;
      std::printf("%s%s at %dx%d, scale %d: %.3f ms per frame in drawing calls\n",
                  kind == skTable ? "Worst table" : "Celebration", caching ? ", layers kept" : "",
                  w, h, scale, total / kFrames);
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
  TSurface s(1100, 760, 1, skSkunk);
  s.Paint(s.Gfx);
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
      pegloft::TSurface s(1100, 760, 1, table ? pegloft::skTable : pegloft::skCelebration);
      s.Paint(s.Gfx);
      if (!s.Bitmap.save(QString::fromLocal8Bit(argv[i + 1])))
        std::fprintf(stderr, "could not write %s\n", argv[i + 1]);
    }
    if (std::strcmp(argv[i], "--skunk") == 0 && i + 1 < argc) pegloft::SaveSkunk(argv[i + 1]);
    if (std::strcmp(argv[i], "--breakdown") == 0) pegloft::PrintBreakdown();
  }
  benchmark::Initialize(&argc, argv);
  pegloft::TTableReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
