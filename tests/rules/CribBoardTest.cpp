#include <gtest/gtest.h>

#include "rules/CribBoard.h"

namespace pegloft {
namespace {

TEST(CribBoard, HoleXSpreadsGroupsOfFive) {
  struct Case {
    int p, f, x;
  };
  const Case cases[] = {{0, 61, 165},  {4, 61, 210}, {5, 61, 231}, {60, 61, 960},
                        {30, 31, 960}, {0, 31, 165}, {59, 61, 939}};
  for (const Case& c : cases) EXPECT_EQ(HoleX(c.p, c.f), c.x) << c.p << "/" << c.f;
  // A one-hole row has no span to divide.
  EXPECT_EQ(HoleX(0, 1), 165);
}

TEST(CribBoard, LegsTracksAndSkunkLines) {
  EXPECT_EQ(HolesPerLeg(121), 61);
  EXPECT_EQ(HolesPerLeg(61), 31);
  EXPECT_EQ(TrackHeight(2), 485);
  EXPECT_EQ(TrackHeight(4), 242);
  EXPECT_EQ(TrackHeight(0), 970);  // no tracks would divide by zero
  EXPECT_EQ(SkunkLine(121), 91);
  EXPECT_EQ(SkunkLine(61), 31);
  EXPECT_EQ(SkunkLine(20), 0);
  EXPECT_EQ(DoubleSkunkLine(121), 61);
  EXPECT_EQ(DoubleSkunkLine(61), 1);
  EXPECT_EQ(DoubleSkunkLine(40), 0);
}

TEST(CribBoard, HolePositionsFollowTheU) {
  struct Case {
    int track, tracks, target, score, x, y;
  };
  // Two tracks: height 485, rows 120 apart (161 capped), centre 242 + 30.
  // Four tracks: height 242, rows 80 apart. Three tracks: 323, rows 107
  // apart, the half spacing truncated toward zero (-53 above, 53 below).
  const Case cases[] = {
      {0, 2, 121, 0, 165, 212},   {0, 2, 121, 60, 960, 212},  {0, 2, 121, 61, 960, 332},
      {0, 2, 121, 121, 165, 332}, {0, 2, 121, 130, 165, 332}, {0, 2, 121, -3, 165, 212},
      {1, 2, 121, 0, 165, 697},   {3, 4, 121, 0, 165, 837},   {3, 4, 121, 61, 960, 917},
      {0, 3, 61, 30, 960, 138},   {0, 3, 61, 31, 960, 244},   {0, 3, 61, 61, 165, 244},
  };
  for (const Case& c : cases) {
    const TPt p = HolePos(c.track, c.tracks, c.target, c.score);
    EXPECT_EQ(p.X, c.x) << c.track << "/" << c.tracks << " score " << c.score;
    EXPECT_EQ(p.Y, c.y) << c.track << "/" << c.tracks << " score " << c.score;
  }
}

TEST(CribBoard, LabelSitsAtTheTrackCentre) {
  EXPECT_EQ(TrackLabelPos(0, 2).X, 30);
  EXPECT_EQ(TrackLabelPos(0, 2).Y, 30 + 242);
  EXPECT_EQ(TrackLabelPos(3, 4).Y, 30 + 3 * 242 + 121);
}

}  // namespace
}  // namespace pegloft
