/*
 * Turns scores into board points: HolePos finds the row and hole, and HoleX spreads the holes
 * across the width.
 */
#include "rules/CribBoard.h"

#include <algorithm>
#include <cstdint>

namespace pegloft {

int HolesPerLeg(int target) { return (target + 2) / 2; }

int TrackHeight(int tracks) { return 970 / std::max(tracks, 1); }

int HoleX(int p, int holesPerLeg) {
  // Ten units per hole plus eight after every fifth; 61 holes span 696, scaled to 795.
  const int64_t span = 10 * (holesPerLeg - 1) + 8 * ((holesPerLeg - 1) / 5);
  if (span <= 0) return 165;  // a row of one hole: nothing to spread
  const int64_t offset = 10 * static_cast<int64_t>(p) + 8 * (p / 5);
  return static_cast<int>(offset * 795 / span + 165);
}

TPt HolePos(int track, int tracks, int target, int score) {
  const int e = std::clamp(score, 0, std::max(target, 0));
  const int f = std::max(HolesPerLeg(target), 1);
  const int leg = e / f;
  int p = e % f;
  // The second row runs backwards: in a game to 121, score 60 and 61 share the right end and 121
  // returns to the left.
  if (leg == 1) p = f - 1 - p;
  const int th = TrackHeight(tracks);
  const int sep = std::min(th / 3, 120);
  return TPt{HoleX(p, f), ((2 * leg - 1) * sep) / 2 + th / 2 + th * track + 30};
}

TPt TrackLabelPos(int track, int tracks) {
  const int th = TrackHeight(tracks);
  return TPt{30, 30 + track * th + th / 2};
}

int SkunkLine(int target) { return std::max(target - 30, 0); }

int DoubleSkunkLine(int target) { return std::max(target - 60, 0); }

}  // namespace pegloft
