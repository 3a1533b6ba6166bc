// Full paints of the table and of the main menu through the real paint path:
// the renderer on TLclGfx over the window's off-screen QImage, Qt raster engine.
// Paints at scale 2 (two device pixels per logical pixel, a high-DPI screen)
// stand beside the same screens at scale 1, and every size beside a
// translucent fill of the whole bitmap measured in the same run.
// "--screenshots DIR" first saves menu.png and table.png at 1100 x 760, a
// portrait table, table-portrait.png, at 600 x 900, a fresh deal with two
// cards chosen, table-deal.png (and table-deal-portrait.png at 600 x 900),
// and the table at scale 2, table-2x.png (2200 x 1520).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <cstring>
#include <string>

#include "TableScene.h"
#include "app/FrmMain.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/LclGfx.h"

namespace pegloft {
namespace {

// scDeal: a fresh deal with the banner up and two cards chosen for the crib.
enum TScene { scMenu, scTable, scDeal };

struct TSurface {
  TCribController Controller;
  TLclGfx Gfx;
  QImage Bitmap;

  TSurface(TScene scene, int w, int h, int scale = 1)
      : Bitmap(w * scale, h * scale, QImage::Format_ARGB32_Premultiplied) {
    Bitmap.setDevicePixelRatio(scale);
    Controller.Resize(w, h);
    Controller.Start();
    Controller.ConfigSound = false;
    if (scene == scTable && !scene::DriveToPlay(Controller, 2)) {
      std::fprintf(stderr, "could not reach the play phase\n");
    }
    if (scene == scDeal) {
      Controller.DoAction(acMenuStart, -1, 0);
      Controller.DoAction(acCard, 1, 0);
      Controller.DoAction(acCard, 3, 0);
    }
  }
  // One paint exactly as the window does it.
  void Paint() { PaintScreen(Bitmap, Gfx, Controller); }
};

void BM_Paint(benchmark::State& state, TScene scene) {
  TSurface s(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
             static_cast<int>(state.range(2)));
  s.Paint();  // the first paint fills the backend's caches, as on screen
  for (auto _ : state) {
    s.Paint();
    benchmark::DoNotOptimize(s.Bitmap.constBits());
  }
}

// The whole window repaint: bitmap, renderer and the copy to the paint box.
void BM_WindowRepaint(benchmark::State& state, TScene scene) {
  TfrmMain w;
  w.resize(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  w.show();
  w.Controller().ConfigSound = false;
  if (scene == scTable) scene::DriveToPlay(w.Controller(), 2);
  QApplication::processEvents();
  w.PaintBox().repaint();
  for (auto _ : state) w.PaintBox().repaint();
}

// Reference: a translucent fill over the whole bitmap, drawn as the veil is.
void BM_FillReference(benchmark::State& state) {
  const int scale = static_cast<int>(state.range(2));
  QImage bitmap(static_cast<int>(state.range(0)) * scale, static_cast<int>(state.range(1)) * scale,
                QImage::Format_ARGB32_Premultiplied);
  bitmap.fill(Qt::black);
  QPainter painter(&bitmap);
  painter.setRenderHint(QPainter::Antialiasing);
  TLclGfx gfx;
  gfx.SetCanvas(&painter, scale);
  for (auto _ : state) {
    gfx.FillRectAlpha(ColBackground, 0, 0, static_cast<double>(state.range(0)),
                      static_cast<double>(state.range(1)), 0.5);
  }
}

void Measured(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond);
  b->Repetitions(7);
  b->ReportAggregatesOnly(true);
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->Args({1100, 760});
  b->Args({1920, 1080});
  b->ArgNames({"w", "h"});
  Measured(b);
}

// Logical sizes at scale 1 and at scale 2.
void ScaledSizes(benchmark::internal::Benchmark* b) {
  for (int scale : {1, 2}) {
    b->Args({1100, 760, scale});
    b->Args({1920, 1080, scale});
  }
  b->ArgNames({"w", "h", "scale"});
  Measured(b);
}

BENCHMARK_CAPTURE(BM_Paint, menu, scMenu)->Apply(ScaledSizes);
BENCHMARK_CAPTURE(BM_Paint, table, scTable)->Apply(ScaledSizes);
BENCHMARK_CAPTURE(BM_WindowRepaint, menu, scMenu)->Apply(Sizes);
BENCHMARK_CAPTURE(BM_WindowRepaint, table, scTable)->Apply(Sizes);
BENCHMARK(BM_FillReference)->Apply(ScaledSizes);

void SaveScreenshots(const std::string& dir) {
  struct TShot {
    TScene Scene;
    int W, H, Scale;
    const char* Name;
  } shots[] = {{scMenu, 1100, 760, 1, "menu.png"},
               {scTable, 1100, 760, 1, "table.png"},
               {scTable, 600, 900, 1, "table-portrait.png"},
               {scDeal, 1100, 760, 1, "table-deal.png"},
               {scDeal, 600, 900, 1, "table-deal-portrait.png"},
               {scTable, 1100, 760, 2, "table-2x.png"}};
  for (const TShot& k : shots) {
    TSurface s(k.Scene, k.W, k.H, k.Scale);
    s.Paint();
    const std::string path = dir + "/" + k.Name;
    if (!s.Bitmap.save(QString::fromStdString(path))) {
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
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--screenshots") == 0) pegloft::SaveScreenshots(argv[i + 1]);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
