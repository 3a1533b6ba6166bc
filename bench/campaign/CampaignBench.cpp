// Full paints of the campaign's story page, cabin and shop through the real
// paint path (the renderer on TLclGfx over an off-screen QImage), with their
// pictures already scaled, beside the table's paint measured in the same run;
// the cost of scaling one portrait to its first size, beside a card face; and
// in the real window, the first paint of each screen right after the click
// that opens it, with the window given the idle time it has while the player
// reads the screen before (its pictures scaled ahead) and as it was before
// that (scaled in the paint), beside a translucent fill of the whole window
// measured in the same run.
// Without the embedded character art, stand-in pictures of the same sizes
// are written to a private folder first. "--screenshots DIR" saves each
// screen at 1100 x 760 and 600 x 900 before measuring.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TableScene.h"
#include "app/FrmMain.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/LclGfx.h"
#include "gfx/LclGfxResample.h"
#include "gfx/NullGfx.h"

namespace pegloft {
namespace {

enum TScene { scStory, scCabin, scShop, scTable };

// Draws nothing; remembers the size of the last picture asked for.
class TPictureSizeGfx final : public TNullGfx {
 public:
  QSize Size;
  void DrawPicture(int, double, double, double w, double h) override {
    Size = QSize(static_cast<int>(std::nearbyint(w)), static_cast<int>(std::nearbyint(h)));
  }
};

// Where the pictures are read from: the embedded art, or stand-ins.
QString& PictureRoot() {
  static QString root = QStringLiteral(":/");
  return root;
}

// Stand-ins of the real sizes with detail everywhere, so decoding and
// scaling do the work real art would.
void WriteStandIns(const QString& dir) {
  for (int p = 0; p < PictureCount; ++p) {
    const bool scene = p == pcForest || p == pcDen || p == pcCabin;
    QImage img(scene ? 800 : 596, scene ? 600 : 878, QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y)
      for (int x = 0; x < img.width(); ++x)
        img.setPixel(x, y, qRgb((x * 7 + p * 40) & 255, (y * 5 + x) & 255, (x ^ y) & 255));
    img.save(dir + "/" + QString::fromStdString(PictureResourceName(p)), "PNG");
  }
}

void ChoosePictures() {
  InitPegloftAssets();
  if (QFile::exists(QStringLiteral(":/CHAR_QUEEN"))) {
    std::printf("pictures: the embedded art\n");
    return;
  }
  static QTemporaryDir dir;
  WriteStandIns(dir.path());
  PictureRoot() = dir.path() + "/";
  std::printf("pictures: stand-ins of 596 x 878 and 800 x 600 (no embedded art yet)\n");
}

struct TSurface {
  TCribController Controller;
  TLclGfx Gfx;
  QImage Bitmap;

  TSurface(TScene scene, int w, int h)
      : Gfx(scene == scTable ? QStringLiteral(":/") : PictureRoot()),
        Bitmap(w, h, QImage::Format_ARGB32_Premultiplied) {
    Controller.Resize(w, h);
    Controller.Start();
    Controller.ConfigSound = false;
    if (scene == scTable) {
      if (!scene::DriveToPlay(Controller, 2)) std::fprintf(stderr, "no play phase reached\n");
      return;
    }
    // The opening, whatever an earlier surface saved; its fourth page is the
    // shopkeeper with the longest text.
    Controller.Campaign.Started = false;
    Controller.DoAction(acMenuCampaign, -1, 0);
    for (int i = 0; i < 3; ++i) Controller.DoAction(acStoryNext, -1, 0);
    if (scene == scStory) return;
    Controller.DoAction(acStoryNext, -1, 0);
    Controller.DoAction(acStoryNext, -1, 0);
    if (scene == scShop) Controller.DoAction(acCampStore, -1, 0);
  }
  void Paint() { PaintScreen(Bitmap, Gfx, Controller); }
};

void BM_Paint(benchmark::State& state, TScene scene) {
  scene::PrivateConfig();
  TSurface s(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  s.Paint();  // scales the pictures and cards once, as the first paint on screen does
  const int scales = s.Gfx.PictureScaleCount();
  for (auto _ : state) {
    s.Paint();
    benchmark::DoNotOptimize(s.Bitmap.constBits());
  }
  if (s.Gfx.PictureScaleCount() != scales) state.SkipWithError("a picture was scaled again");
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1100, 760});
  b->Args({1920, 1080});
  b->ArgNames({"w", "h"});
  b->Unit(benchmark::kMillisecond);
  b->Repetitions(7);
  b->ReportAggregatesOnly(true);
}

BENCHMARK_CAPTURE(BM_Paint, story, scStory)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Paint, cabin, scCabin)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Paint, shop, scShop)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_Paint, table_reference, scTable)->Apply(Sizes);

// The size the story page at 1100 x 760 first asks of the shopkeeper's portrait.
QSize FirstPortraitSize() {
  TCribController c;
  c.Resize(1100, 760);
  c.Mode = mdCampaign;
  c.CampScreen = csStory;
  c.StoryPages[0] = IntroPage(3);
  c.PageCount = 1;
  TPictureSizeGfx g;
  DrawScreen(g, c);
  return g.Size;
}

QImage LoadPicture(int p) {
  return QImage(PictureRoot() + QString::fromStdString(PictureResourceName(p)))
      .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

void BM_ScalePortrait(benchmark::State& state) {
  const QImage src = LoadPicture(pcQueen);
  const QSize size = FirstPortraitSize();
  for (auto _ : state) benchmark::DoNotOptimize(ResampleMitchell(src, size.width(), size.height()));
  state.SetLabel(std::to_string(size.width()) + " x " + std::to_string(size.height()));
}
BENCHMARK(BM_ScalePortrait)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// The first draw of the portrait: load, decode and scale, on a fresh backend.
void BM_FirstPortraitDraw(benchmark::State& state) {
  const QSize size = FirstPortraitSize();
  QImage bitmap(1100, 760, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    state.PauseTiming();
    auto gfx = std::make_unique<TLclGfx>(PictureRoot());
    QPainter painter(&bitmap);
    gfx->SetCanvas(&painter);
    state.ResumeTiming();
    gfx->DrawPicture(pcQueen, 10, 10, size.width(), size.height());
  }
}
BENCHMARK(BM_FirstPortraitDraw)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Reference: one card face scaled to the hand's size at 1100 x 760.
void BM_ScaleCardReference(benchmark::State& state) {
  const QImage src = QImage(QStringLiteral(":/CARD_SPADES_12"))
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
  TCribController c;
  c.Resize(1100, 760);
  const int w = static_cast<int>(std::nearbyint(c.Layout.CardW));
  const int h = static_cast<int>(std::nearbyint(c.Layout.CardH));
  for (auto _ : state) benchmark::DoNotOptimize(ResampleMitchell(src, w, h));
  state.SetLabel(std::to_string(w) + " x " + std::to_string(h));
}
BENCHMARK(BM_ScaleCardReference)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

// Where a first paint is timed: the clicks that lead to the screen before
// it, then the one that opens it.
struct TWalk {
  std::vector<TAction> Before;
  TAction Open;
};
const TWalk kWalks[] = {
    {{}, acMenuCampaign},                                       // the opening's first page
    {{acMenuCampaign, acStoryNext, acStoryNext}, acStoryNext},  // its fourth, the shopkeeper
    {{acMenuCampaign, acStoryNext, acStoryNext, acStoryNext, acStoryNext}, acStoryNext},  // cabin
    {{acMenuCampaign, acStoryNext, acStoryNext, acStoryNext, acStoryNext, acStoryNext},
     acCampStore},  // the shop
    {{acMenuCampaign, acStoryNext, acStoryNext, acStoryNext, acStoryNext, acStoryNext},
     acCampOpp0},  // the first wolf's page
};
const char* const kWalkNames[] = {"story", "story page 4", "cabin", "shop", "wolf"};

// The window's first paint waits for it to be shown; then it is left to
// idle until the pictures the next screens need are scaled.
void Idle(TfrmMain& w) {
  while (w.PaintCount() == 0) QApplication::processEvents();
  while (w.PicturesToPrepare() > 0) QApplication::processEvents();
}

// The first paint of a screen after the click that opens it (the click
// itself, which may save the settings, is not timed), in a fresh window each
// time that had idle time on the screen before.
void BM_FirstPaint(benchmark::State& state) {
  const TWalk& walk = kWalks[state.range(0)];
  if (!QFile::exists(QStringLiteral(":/CHAR_QUEEN"))) {
    state.SkipWithError("the window draws only the embedded art, and there is none");
    return;
  }
  int scaledInPaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene::PrivateConfig();
    auto w = std::make_unique<TfrmMain>();
    w->resize(1100, 760);
    w->show();
    TCribController& c = w->Controller();
    c.ConfigSound = false;
    c.Campaign.Started = false;  // the opening again, whatever the last window saved
    c.Resize(w->PaintBox().width(), w->PaintBox().height());
    for (TAction a : walk.Before) {
      Idle(*w);
      c.DoAction(a, -1, 0);
      w->PaintBox().repaint();
    }
    Idle(*w);
    c.DoAction(walk.Open, -1, 0);
    const int scaled = w->PictureScaleCount();
    state.ResumeTiming();
    w->PaintBox().repaint();
    state.PauseTiming();
    scaledInPaint += w->PictureScaleCount() - scaled;
    w.reset();
    state.ResumeTiming();
  }
  state.SetLabel(kWalkNames[state.range(0)]);
  state.counters["scaled_in_paint"] =
      benchmark::Counter(scaledInPaint, benchmark::Counter::kAvgIterations);
}

// The same first paints as they were before pictures were scaled ahead: the
// window's paint on a backend that has not drawn the screen's picture yet,
// so the paint scales it.
void BM_FirstPaintUnprepared(benchmark::State& state) {
  const TWalk& walk = kWalks[state.range(0)];
  int scaledInPaint = 0;
  for (auto _ : state) {
    state.PauseTiming();
    scene::PrivateConfig();
    TSurface s(scStory, 1100, 760);
    s.Controller.Campaign.Started = false;
    s.Controller.Mode = mdMenu;
    for (TAction a : walk.Before) s.Controller.DoAction(a, -1, 0);
    TLclGfx fresh(PictureRoot());
    s.Controller.DoAction(walk.Open, -1, 0);
    state.ResumeTiming();
    PaintScreen(s.Bitmap, fresh, s.Controller);
    state.PauseTiming();
    scaledInPaint += fresh.PictureScaleCount();
    state.ResumeTiming();
  }
  state.SetLabel(kWalkNames[state.range(0)]);
  state.counters["scaled_in_paint"] =
      benchmark::Counter(scaledInPaint, benchmark::Counter::kAvgIterations);
}

void Walks(benchmark::internal::Benchmark* b) {
  b->DenseRange(0, static_cast<int>(std::size(kWalks)) - 1);
  b->ArgName("screen");
  b->Unit(benchmark::kMillisecond);
  b->Iterations(15);
  b->Repetitions(5);
  b->ReportAggregatesOnly(true);
}
BENCHMARK(BM_FirstPaint)->Apply(Walks);
BENCHMARK(BM_FirstPaintUnprepared)->Apply(Walks);

// Reference: a translucent fill over the window's whole bitmap.
void BM_FillReference(benchmark::State& state) {
  QImage bitmap(1100, 760, QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::black);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::Antialiasing);
  TLclGfx gfx;
  gfx.SetCanvas(&painter);
  for (auto _ : state) gfx.FillRectAlpha(ColBackground, 0, 0, 1100, 760, 0.5);
}
BENCHMARK(BM_FillReference)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void SaveScreenshots(const std::string& dir) {
  const struct {
    TScene Scene;
    const char* Name;
  } scenes[] = {{scStory, "story"}, {scCabin, "cabin"}, {scShop, "shop"}};
  for (const auto& k : scenes) {
    for (const auto& size : {std::pair{1100, 760}, std::pair{600, 900}}) {
      scene::PrivateConfig();
      TSurface s(k.Scene, size.first, size.second);
      s.Paint();
      const std::string path =
          dir + "/campaign-" + k.Name + (size.first < size.second ? "-portrait" : "") + ".png";
      if (!s.Bitmap.save(QString::fromStdString(path)))
        std::fprintf(stderr, "could not write %s\n", path.c_str());
    }
  }
}

}  // namespace
}  // namespace pegloft

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pegloft::scene::PrivateConfig();
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  QApplication app(argc, argv);
  pegloft::ChoosePictures();
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0) pegloft::SaveScreenshots(argv[i + 1]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
