// The Expert's look-ahead: its play follows the engine's rules exactly, and
// its search finds the best line in positions worked out by hand.
#include <gtest/gtest.h>

#include <string>

#include "AiTestUtil.h"
#include "ai/CribPegSearch.h"

namespace pegloft {
namespace {

using test::Cd;

// Random plays in the engine and the same cards in the search's own model
// of the play: after every card both agree on the points each side pegged,
// the count, whose turn it is, when the play ends and who wins (games to 61,
// so that some end in the play; with muggins, so that the show's first count
// waits for its claim instead of landing with the last card).
TEST(PegSearch, PlaysByTheEngineRulesAtEveryTableSize) {
  struct Table {
    int players;
    bool teams;
  };
  int plays = 0, wins = 0;
  for (const Table t : {Table{2, false}, Table{3, false}, Table{4, false}, Table{4, true}})
    for (int seed = 1; seed <= 60; ++seed) {
      TCribGame game;
      game.NewGame(t.players, t.teams, 61, seed * 7877);
      game.Muggins = true;
      TRng rng;
      SetSeed(rng, seed);
      TPegPosition pos;
      std::array<int, 4> start{};
      bool inPlay = false;
      for (int moves = 0; !game.IsOver(); ++moves) {
        ASSERT_LT(moves, 5000);
        if (game.Phase != phPlay) {
          inPlay = false;
          ASSERT_TRUE(MakeMove(game, rng, skEasy));
          continue;
        }
        if (!inPlay) {
          inPlay = true;
          pos = PegPositionOf(game, true);
          start = game.Scores;
        }
        const int seat = game.Turn;
        const int index = ChoosePlay(game, seat, rng, skEasy);
        ASSERT_GE(index, 0);
        ASSERT_EQ(pos.Turn, seat) << game.RecordText();
        ASSERT_TRUE(PegPlay(pos, CardRank(game.Hands[seat][index])));
        ASSERT_TRUE(game.PlayCard(seat, index));
        ++plays;
        for (int side = 0; side < game.SideCount(); ++side)
          ASSERT_EQ(game.Scores[side], std::min(start[side] + pos.Gain[side], game.Target))
              << game.RecordText();
        ASSERT_EQ(pos.Winner, game.Winner) << game.RecordText();
        if (game.IsOver()) {
          ++wins;
          break;
        }
        ASSERT_EQ(pos.Over, game.Phase != phPlay) << game.RecordText();
        if (!pos.Over) {
          ASSERT_EQ(pos.PlayCount, game.PlayCount) << game.RecordText();
          ASSERT_EQ(pos.Turn, game.Turn) << game.RecordText();
        }
      }
    }
  EXPECT_GT(plays, 3000);
  EXPECT_GT(wins, 10);
}

// A lone opponent Ten: the Five led makes its fifteen, the Ace does not.
// Led Five: the Ten makes 15 (2), the Ace then takes the last card (1): -1.
// Led Ace: the Ten makes 11, the Five 16 and the last card: +1.
TEST(PegSearch, FindsTheBestLineWorkedOutByHand) {
  TPegPosition pos;
  pos.Hand[0] = {MakeCard(0, 0), MakeCard(4, 0)};  // Ace, Five
  pos.Count[0] = 2;
  pos.Hand[1] = {MakeCard(9, 0)};  // Ten
  pos.Count[1] = 1;
  const TPegPointsJudge judge{0, 2};
  TPegPosition ace = pos, five = pos;
  ASSERT_TRUE(PegPlay(ace, 0));
  ASSERT_TRUE(PegPlay(five, 4));
  EXPECT_EQ(PegSearch(ace, 0, judge, 64), 1.0);
  EXPECT_EQ(PegSearch(five, 0, judge, 64), -1.0);
  EXPECT_EQ(PegSearch(pos, 0, judge, 64), 1.0);
  // Seen from the other side the same line is the worst for it.
  EXPECT_EQ(PegSearch(pos, 1, TPegPointsJudge{1, 2}, 64), -1.0);
  // One ply: the position after the lead is judged as it stands.
  EXPECT_EQ(PegSearch(pos, 0, judge, 1), 0.0);
}

// A side that reaches its need wins at once: the search stops there and
// the judge's verdict on the win is the value.
TEST(PegSearch, ReachingTheNeedEndsTheSearch) {
  TPegPosition pos;
  pos.Hand[0] = {MakeCard(4, 0), MakeCard(12, 0)};  // Five, King
  pos.Count[0] = 2;
  pos.Hand[1] = {MakeCard(9, 0), MakeCard(4, 0)};  // Ten, Five
  pos.Count[1] = 2;
  pos.Played[0] = MakeCard(9, 0);  // a Ten on the table: a Five makes fifteen
  pos.PlayLen = 1;
  pos.PlayCount = 10;
  pos.LastPlayer = 1;
  const TPegPointsJudge judge{0, 2};
  // Needing 2 (the edge) or less, the Five's fifteen wins on the spot.
  for (const int need : {1, 2}) {
    TPegPosition p = pos;
    p.Need[0] = need;
    EXPECT_EQ(PegSearch(p, 0, judge, 1), 1000.0) << need;
  }
  // Needing 3, one ply finds no win: the fifteen alone is not enough.
  TPegPosition p = pos;
  p.Need[0] = 3;
  EXPECT_EQ(PegSearch(p, 0, judge, 1), 2.0);
  // The opponent needing 2 can pair the Five: after it, side 0 has lost.
  p = pos;
  p.Need[1] = 2;
  TPegPosition five = p;
  ASSERT_TRUE(PegPlay(five, 4));
  EXPECT_EQ(five.Gain[0], 2);
  EXPECT_EQ(PegSearch(five, 0, judge, 64), -1000.0);
}

TEST(PegSearch, RefusesCardsThatAreNotThereOrDoNotFit) {
  TPegPosition pos;
  pos.Hand[0] = {MakeCard(9, 0)};
  pos.Count[0] = 1;
  pos.Hand[1] = {MakeCard(2, 0)};
  pos.Count[1] = 1;
  pos.PlayCount = 22;  // a Ten does not fit, 32
  pos.PlayLen = 1;
  pos.Played[0] = MakeCard(11, 0);
  const TPegPosition before = pos;
  EXPECT_FALSE(PegPlay(pos, 9));
  EXPECT_FALSE(PegPlay(pos, 3));  // no Four in hand
  EXPECT_EQ(pos.Count[0], before.Count[0]);
  EXPECT_EQ(pos.PlayCount, 22);
  pos.PlayCount = 21;  // now it fits: 31 exactly
  EXPECT_TRUE(PegPlay(pos, 9));
  EXPECT_EQ(pos.Gain[0], 2);
}

}  // namespace
}  // namespace pegloft
