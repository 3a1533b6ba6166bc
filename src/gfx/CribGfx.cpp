#include "gfx/CribGfx.h"

#include <algorithm>
#include <cmath>

namespace pegloft {

long RoundEven(double v) { return std::lrint(std::nearbyint(v)); }

int MixColor(int a, int b, double t) {
  // A T outside 0..1 must not carry a channel into its neighbour.
  auto channel = [t](int ca, int cb) {
    return static_cast<int>(std::clamp<long>(RoundEven(ca + (cb - ca) * t), 0, 255));
  };
  return RGB(channel((a >> 16) & 255, (b >> 16) & 255), channel((a >> 8) & 255, (b >> 8) & 255),
             channel(a & 255, b & 255));
}

}  // namespace pegloft
