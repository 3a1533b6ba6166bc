// The keyboard's focus ring: nothing for a mouse player, then a light ring
// round the focused region, clear of it, on every screen.
#include <gtest/gtest.h>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

// Rings drawn in the text colour that enclose `r` with room to spare.
std::vector<TCall> RingsAround(const TRecordingGfx& g, const TRectF& r) {
  return g.Where([&](const TCall& k) {
    return k.Op == TOp::StrokeRoundRect && k.Color == ColText && k.X < r.X && k.Y < r.Y &&
           k.X + k.W > r.X + r.W && k.Y + k.H > r.Y + r.H;
  });
}

int RingCount(const TRecordingGfx& g) {
  return static_cast<int>(g.Where([](const TCall& k) {
                             return k.Op == TOp::StrokeRoundRect && k.Color == ColText;
                           }).size());
}

TEST(FocusRing, OnlyAfterTheKeyboardAndRoundTheFocusedRegionOnEachScreen) {
  struct TCase {
    const char* Screen;
    TMode Mode;
  };
  const TCase cases[] = {{"menu", mdMenu}, {"campaign", mdCampaign}, {"online", mdOnline}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Screen);
    TCribController c;
    c.Resize(1100, 760);
    c.Mode = k.Mode;
    c.BuildRegions();
    ASSERT_GT(c.RegionCount, 1);

    TRecordingGfx mouse;
    DrawScreen(mouse, c);
    EXPECT_EQ(RingCount(mouse), 0) << "a mouse player sees no ring";

    c.KeyPress("Tab");
    c.KeyPress("Tab");
    const int i = c.Focus.Region;
    ASSERT_GE(i, 0);
    TRecordingGfx keys;
    DrawScreen(keys, c);
    EXPECT_EQ(RingsAround(keys, c.Regions[i].Rect).size(), 1u);
    EXPECT_EQ(RingCount(keys), 1);
  }
}

TEST(FocusRing, ACardsRingClearsTheHaloOfAChosenCard) {
  TCribController c;
  c.Resize(1100, 760);
  c.Mode = mdPlaying;
  TCribGame& game = *c.Game;
  game.Players = 2;
  game.Dealer = 1;
  game.Phase = phDiscard;
  for (int i = 0; i < 6; ++i) game.Hands[0][i] = MakeCard(i, i % 4);
  game.HandCount[0] = 6;
  c.BuildRegions();
  c.KeyPress("Tab");
  ASSERT_EQ(c.Regions[c.Focus.Region].Kind, rkCard);
  c.KeyPress("Enter");  // chosen: the card rises under a gold halo
  const TRectF card = c.Regions[c.Focus.Region].Rect;
  ASSERT_TRUE(c.Regions[c.Focus.Region].On);
  TRecordingGfx g;
  DrawScreen(g, c);
  const std::vector<TCall> rings = RingsAround(g, card);
  ASSERT_EQ(rings.size(), 1u);
  EXPECT_LE(rings[0].Y, card.Y - 8) << "above the halo";
}

}  // namespace
}  // namespace pegloft
