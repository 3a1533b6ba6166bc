// pegloft_screenshot OUT.png [WIDTH HEIGHT]: plays a fixed deal to the middle
// of the play and paints it exactly as the window does, off screen. The deal
// is seeded, so only the fonts of the machine change the picture.
#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TableScene.h"
#include "app/FrmMain.h"
#include "core/CribController.h"
#include "gfx/LclGfx.h"

namespace {

using namespace pegloft;

// A deal whose play shows a fifteen on the count and both pegs moving.
constexpr unsigned DealSeed = 7;
constexpr int CardsOnCount = 3;

int Usage() {
  std::fprintf(stderr, "usage: pegloft_screenshot OUT.png [WIDTH HEIGHT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) return Usage();
  int w = 1100, h = 760;
  if (argc == 4) {
    w = std::atoi(argv[2]);
    h = std::atoi(argv[3]);
    if (w < 320 || h < 240 || w > 4096 || h > 4096) return Usage();
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The controller loads and saves settings; keep the user's out of it.
  QTemporaryDir config;
  if (!config.isValid()) return 1;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  QApplication app(argc, argv);

  TCribController c;
  c.Resize(w, h);
  c.Start();
  c.ConfigSound = false;
  c.SeedRng.seed(DealSeed);
  SetSeed(c.AiRng, c.NewSeed());
  if (!scene::DriveToPlay(c, CardsOnCount)) {
    std::fprintf(stderr, "pegloft_screenshot: the deal never reached the play\n");
    return 1;
  }
  TLclGfx gfx;
  QImage bitmap(w, h, QImage::Format_ARGB32_Premultiplied);
  PaintScreen(bitmap, gfx, c);
  if (!bitmap.convertToFormat(QImage::Format_RGB32).save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "pegloft_screenshot: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
