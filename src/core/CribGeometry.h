// Points and rectangles in logical pixels: what the controller lays its
// screens and regions out with, and the drawing interface draws with.
#pragma once

#include <vector>

namespace pegloft {

struct TPointF {
  double X = 0;
  double Y = 0;
};
using TPointFArray = std::vector<TPointF>;

// Covers X <= x < X + W and Y <= y < Y + H.
struct TRectF {
  double X = 0;
  double Y = 0;
  double W = 0;
  double H = 0;
};

inline TPointF PointF(double x, double y) { return {x, y}; }
inline TRectF RectF(double x, double y, double w, double h) { return {x, y, w, h}; }
// False for any NaN, since every comparison with NaN is false.
inline bool RectContains(const TRectF& r, double px, double py) {
  return r.X <= px && px < r.X + r.W && r.Y <= py && py < r.Y + r.H;
}

}  // namespace pegloft
