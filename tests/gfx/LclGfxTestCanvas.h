// A window-like canvas for the backend tests: an ARGB bitmap with an
// anti-aliased painter, and the QGuiApplication the fonts need.
#pragma once

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <memory>

#include "gfx/LclGfx.h"

namespace pegloft::test {

// One offscreen application for the whole program.
inline void EnsureApp() {
  static std::unique_ptr<QGuiApplication> app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "test_lclgfx";
    static char* argv[] = {name, nullptr};
    return std::make_unique<QGuiApplication>(argc, argv);
  }();
}

struct TCanvas {
  QImage image;
  QPainter painter;
  std::unique_ptr<TLclGfx> gfx;

  explicit TCanvas(int w = 200, int h = 120, QRgb background = qRgb(0, 0, 0),
                   QString root = QStringLiteral(":/")) {
    EnsureApp();
    image = QImage(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    painter.begin(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    gfx = std::make_unique<TLclGfx>(root);
    gfx->SetCanvas(&painter);
  }
  // Finishes drawing so the pixels can be read.
  const QImage& Done() {
    if (painter.isActive()) painter.end();
    return image;
  }
};

// Bounding box of the pixels that differ from `background`.
inline QRect InkBox(const QImage& img, QRgb background) {
  QRect box;
  for (int y = 0; y < img.height(); ++y) {
    for (int x = 0; x < img.width(); ++x) {
      if (img.pixel(x, y) != background) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

}  // namespace pegloft::test
