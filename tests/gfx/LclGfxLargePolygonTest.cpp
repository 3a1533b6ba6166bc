// Large polygons are filled in bands cut to the surface; they must look like
// one plain anti-aliased polygon with its 1-pixel outline.
#include <gtest/gtest.h>

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "LclGfxTestCanvas.h"

namespace pegloft::test {
namespace {

// The polygon as a plain canvas draws it: points rounded, outline through
// the pixel centres, filled and traced in one colour.
QImage Direct(int w, int h, const TPointFArray& points, QRgb color) {
  QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
  // Must match the background the test gives its TCanvas, or every pixel outside the polygon would
  // count as different.
  img.fill(qRgb(20, 24, 30));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  QPolygonF poly;
  for (const TPointF& q : points)
    poly << QPointF(std::nearbyint(q.X) + 0.5, std::nearbyint(q.Y) + 0.5);
  p.setPen(QPen(QColor(color), 1));
  p.setBrush(QColor(color));
  p.drawPolygon(poly);
  p.end();
  return img;
}

// Worst is the largest gap in any one colour channel, 0 to 255; Pixels counts every pixel with a
// gap, however slight.
struct TDiff {
  int Worst = 0;
  int Pixels = 0;
};

// Walks the size of a, so b must be at least as large. Alpha is not compared.
TDiff Compare(const QImage& a, const QImage& b) {
  TDiff d;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      // The widest of the three channel gaps: (10, 20, 30) against (12, 20, 25) gives 5.
      const int worst = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                  std::abs(qBlue(p) - qBlue(q))});
      d.Worst = std::max(d.Worst, worst);
      d.Pixels += worst > 0;
    }
  }
  return d;
}

// A thin triangle with its tip at (cx, cy) and its far corners 0.09 radians either side of angle
// a. With reach 840 the far edge is about 151 pixels long. As y grows downwards, 0.7 points down
// and right, 4.1 up and left.
TPointFArray Ray(double cx, double cy, double reach, double a) {
  return {{cx, cy},
          {cx + reach * std::cos(a - 0.09), cy + reach * std::sin(a - 0.09)},
          {cx + reach * std::cos(a + 0.09), cy + reach * std::sin(a + 0.09)}};
}

TPointFArray Star(double cx, double cy, double r) {
  TPointFArray pts;
  for (int i = 0; i < 10; ++i) {
    const double a = std::numbers::pi * i / 5;
    // Corners are 36 degrees apart; odd ones are pulled in to 0.4 r, which makes the outline
    // concave. For r = 420 they sit at 168.
    const double rr = i % 2 ? r * 0.4 : r;
    pts.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  return pts;
}

TEST(LclGfxLargePolygon, LooksLikeOnePlainPolygon) {
  constexpr int W = 500, H = 340;
  struct TCase {
    const char* Name;
    TPointFArray Points;
  } cases[] = {
      {"ray reaching far off the surface", Ray(250, 136, 840, 0.7)},
      {"ray upward", Ray(250, 136, 840, 4.1)},
      {"concave star larger than the surface", Star(260, 170, 420)},
      {"concave star inside", Star(250, 170, 160)},
      {"self-crossing bow tie", {{-50, -40}, {560, 380}, {560, -40}, {-50, 380}}},
      {"thin sliver", {{3, 2}, {497, 300}, {496, 303}}},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    TCanvas cv(W, H, qRgb(20, 24, 30));
    cv.gfx->FillPolygon(k.Points, 0xFFD24A);
    const TDiff d = Compare(cv.Done(), Direct(W, H, k.Points, qRgb(0xFF, 0xD2, 0x4A)));
    EXPECT_LE(d.Worst, 3);
    // The limit is 1700 of 170000 pixels, and reaching it already fails.
    EXPECT_LT(d.Pixels, W * H / 100);  // only a few edge pixels may differ at all
  }
}

TEST(LclGfxLargePolygon, WhollyOffTheSurfaceDrawsNothing) {
  TCanvas cv(200, 120, qRgb(0, 0, 0));
  // Beyond both the left and the top edge.
  cv.gfx->FillPolygon({{-900, -900}, {-300, -880}, {-500, -20}}, 0xFFFFFF);
  // Its rows cross the surface, but its smallest x, 260, is past the 200 pixel width.
  cv.gfx->FillPolygon({{260, 10}, {1900, 30}, {900, 4000}}, 0xFFFFFF);
  EXPECT_TRUE(InkBox(cv.Done(), qRgb(0, 0, 0)).isEmpty());
}

}  // namespace
}  // namespace pegloft::test
