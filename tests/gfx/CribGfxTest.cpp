/*
 * Pins down the arithmetic beneath the drawing code: which edges belong to a rectangle, how two
 * colours blend channel by channel, and how ties round.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "gfx/CribGfx.h"

namespace pegloft {

TEST(CribGfx, RectContainsIncludesLeftTopExcludesRightBottom) {
  const TRectF r = RectF(10, 10, 20, 20);
  EXPECT_TRUE(RectContains(r, 10, 10));
  EXPECT_TRUE(RectContains(r, 29.999, 29.999));
  // The right edge is 10 + 20 = 30 and is already outside, so rectangles laid side by side never
  // both claim a point.
  EXPECT_FALSE(RectContains(r, 30, 10));
  EXPECT_FALSE(RectContains(r, 10, 30));
  EXPECT_FALSE(RectContains(r, 9.999, 15));
  // Every ordered comparison with NaN is false, so a check that only rejects points found outside
  // would let this one in.
  EXPECT_FALSE(RectContains(r, NAN, 15));
  EXPECT_FALSE(RectContains(RectF(NAN, 0, 10, 10), 5, 5));
}

TEST(CribGfx, MixColorRoundsHalfToEvenPerChannel) {
  EXPECT_EQ(MixColor(0x000000, 0xFFFFFF, 0.5), 0x808080);  // 127.5 -> 128
  EXPECT_EQ(MixColor(0x123456, 0xABCDEF, 0.0), 0x123456);
  EXPECT_EQ(MixColor(0x123456, 0xABCDEF, 1.0), 0xABCDEF);
  EXPECT_EQ(MixColor(0x000000, 0x050505, 0.5), 0x020202);  // 2.5 -> 2
  EXPECT_EQ(MixColor(0x000000, 0x070707, 0.5), 0x040404);  // 3.5 -> 4
  EXPECT_EQ(RGB(1, 2, 3), 0x010203);
  // Beyond 0..1 each channel stops at its limit instead of spilling into
  // its neighbour or the unused top byte.
  EXPECT_EQ(MixColor(0x804000, 0xFFFFFF, 2.0), 0xFFFFFF);
  // Red 16 + 2 * 48 = 112 (0x70); green 192 + 2 * 63 = 318 stops at 255; blue 32 - 2 * 32 = -32
  // stops at 0.
  EXPECT_EQ(MixColor(0x10C020, 0x40FF00, 2.0), 0x70FF00);
  EXPECT_EQ(MixColor(0x804020, 0xFFFFFF, -1.0), 0x010000);
}

TEST(CribGfx, RoundEvenTiesGoToEven) {
  EXPECT_EQ(RoundEven(2.5), 2);
  EXPECT_EQ(RoundEven(3.5), 4);
  // Rounding halves away from zero would give -3 here.
  EXPECT_EQ(RoundEven(-2.5), -2);
  EXPECT_EQ(RoundEven(2.6), 3);
}

}  // namespace pegloft
