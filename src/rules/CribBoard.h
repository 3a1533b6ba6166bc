// Geometry of the pegging board on a 1000 x 1000 unit board: one U-shaped
// track per side, holes in groups of five. Integer arithmetic throughout so
// every renderer places the holes identically.
#pragma once

namespace pegloft {

struct TPt {
  int X = 0;
  int Y = 0;
};

// Holes on each of a track's two rows: 61 for a game to 121, 31 for 61.
int HolesPerLeg(int target);
// Height of one track for n tracks, in board units.
int TrackHeight(int tracks);
// X of hole position p (0 at the left) on a row of f holes: 165 .. 960.
int HoleX(int p, int holesPerLeg);
// Where score s sits on track k of n; scores outside 0..target are clamped.
TPt HolePos(int track, int tracks, int target, int score);
TPt TrackLabelPos(int track, int tracks);
int SkunkLine(int target);
int DoubleSkunkLine(int target);

}  // namespace pegloft
