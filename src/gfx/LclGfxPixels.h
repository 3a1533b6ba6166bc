// How the Qt backend turns logical drawing into device pixels: the rounding
// and limits every part of it shares (LclGfx*.cpp only).
#pragma once

#include <QColor>
#include <algorithm>
#include <cmath>

#include "gfx/CribGfx.h"

namespace pegloft::lcl {

// Far outside any window, but safe to turn into ints and add.
constexpr long kCoordLimit = 1L << 22;
// Bitmaps are never made larger than this per side, whatever is asked.
constexpr int kMaxImageSide = 4096;
// Qt draws glyphs up to this many pixels from its glyph cache; larger ones
// it fills as paths on every call (about 1 ms for a line of the
// celebration's title), so those lines are drawn from images of their own.
// (Raising Qt's own limit makes it draw nothing there.)
constexpr int kMaxCachedGlyph = 64;

inline int Px(double v) {
  if (std::isnan(v)) return -kCoordLimit;
  return static_cast<int>(
      std::clamp(RoundEven(std::clamp(v, -1e9, 1e9)), -kCoordLimit, kCoordLimit));
}

inline QColor ToColor(int color, int alpha = 255) {
  return QColor((color >> 16) & 255, (color >> 8) & 255, color & 255, alpha);
}

// round(v) kept within lo..hi: the "at least" rules for pens, images and
// fonts, with a ceiling that keeps absurd sizes harmless. NaN gives lo.
inline int RoundWithin(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  return static_cast<int>(
      RoundEven(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))));
}

}  // namespace pegloft::lcl
