// The Expert: points far from the end, chances near it, and only what its
// seat can see.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AiTestUtil.h"
#include "ai/CribAI.h"
#include "ai/CribDiscard.h"
#include "ai/CribExpert.h"

namespace pegloft {
namespace {

using test::Cd;

// The first option with the best exact net value, as hand indices.
void BestNet(const TCribGame& g, int seat, int& i, int& j) {
  TDiscardAnalysis a;
  const bool own = g.SideOf(g.Dealer) == g.SideOf(seat);
  ASSERT_TRUE(AnalyseDiscard(g.Hands[seat].data(), g.HandCount[seat], g.Players, own, a));
  int best = 0;
  for (int k = 1; k < a.Count; ++k)
    if (a.Options[k].NetSum > a.Options[best].NetSum) best = k;
  i = j = -1;
  for (int k = 0; k < g.HandCount[seat]; ++k) {
    if (g.Hands[seat][k] == a.Options[best].Given[0]) i = k;
    if (g.Hands[seat][k] == a.Options[best].Given[1]) j = k;
  }
}

// Chances take over once a side is within ChanceZone points of the target.
TEST(Expert, NearTheEndStartsAtTheEdgeOfTheZone) {
  struct Case {
    int target, score, otherScore;
    bool near;
  };
  const Case cases[] = {
      {121, 76, 0, true},   {121, 75, 0, false}, {121, 0, 76, true},
      {121, 75, 75, false}, {61, 16, 0, true},   {61, 15, 15, false},
  };
  for (const Case& c : cases) {
    TCribGame g;
    g.NewGame(2, false, c.target, 5);
    g.Scores[0] = c.score;
    g.Scores[1] = c.otherScore;
    EXPECT_EQ(NearTheEnd(g), c.near) << c.target << ": " << c.score << "-" << c.otherScore;
  }
}

TEST(ExpertDiscard, FarFromTheEndGivesTheBestNetExpectation) {
  struct Table {
    int players;
    bool teams;
  };
  int checked = 0;
  for (const Table t : {Table{2, false}, Table{3, false}, Table{4, true}})
    for (int seed = 1; seed <= 8; ++seed) {
      TCribGame g;
      g.NewGame(t.players, t.teams, 121, seed * 4099);
      g.Scores[0] = g.Scores[1] = 121 - ChanceZone - 1;  // one point outside the zone
      for (int seat = 0; seat < t.players; ++seat) {
        int i = -2, j = -2, bi = -3, bj = -3;
        ExpertDiscard(g, seat, ShippedExpertModel(), i, j);
        BestNet(g, seat, bi, bj);
        EXPECT_EQ(i, bi) << t.players << " players, seed " << seed << ", seat " << seat;
        EXPECT_EQ(j, bj) << t.players << " players, seed " << seed << ", seat " << seat;
        ++checked;
      }
    }
  EXPECT_EQ(checked, 8 * (2 + 3 + 4));
}

// A pone at 117 needs 4 and counts first; the dealer, at 60, cannot peg out.
// Keeping A-2-5-9 makes 4 with every starter (9+5+A is fifteen, and every
// cut adds at least a fifteen or a run); A-4-5-9 is worth more on average
// and more net, but some starters leave it at 2.
TEST(ExpertDiscard, NeedingFourAsPoneKeepsTheHandThatAlwaysMakesFour) {
  ASSERT_NE(ShippedExpertModel().Chances121, nullptr) << "no table shipped";
  TCribGame g;
  g.NewGame(2, false, 121, 1);
  g.Dealer = 0;
  const char* cards[6] = {"AC", "2S", "4S", "5H", "7D", "9S"};
  for (int k = 0; k < 6; ++k) g.Hands[1][k] = Cd(cards[k]);
  const THand4 sure{Cd("AC"), Cd("2S"), Cd("5H"), Cd("9S")};
  const THand4 rich{Cd("AC"), Cd("4S"), Cd("5H"), Cd("9S")};
  int sureLeast = 99, richLeast = 99;
  for (int s = 0; s < 52; ++s) {
    if (std::find(g.Hands[1].begin(), g.Hands[1].end(), s) != g.Hands[1].end()) continue;
    sureLeast = std::min(sureLeast, ScoreHand(sure, s, false).Total);
    richLeast = std::min(richLeast, ScoreHand(rich, s, false).Total);
  }
  ASSERT_EQ(sureLeast, 4);
  ASSERT_LT(richLeast, 4);
  TDiscardAnalysis a;
  ASSERT_TRUE(AnalyseDiscard(g.Hands[1].data(), 6, 2, false, a));
  const TDiscardValue& giveFourSeven = a.Options[FindDiscard(a, Cd("4S"), Cd("7D"))];
  const TDiscardValue& giveTwoSeven = a.Options[FindDiscard(a, Cd("2S"), Cd("7D"))];
  ASSERT_GT(giveTwoSeven.Hand, giveFourSeven.Hand);
  ASSERT_GT(giveTwoSeven.Net, giveFourSeven.Net);

  int i = -1, j = -1;
  g.Scores[0] = 60;
  g.Scores[1] = 117;
  ExpertDiscard(g, 1, ShippedExpertModel(), i, j);
  EXPECT_EQ(i, 2);  // 4S
  EXPECT_EQ(j, 4);  // 7D
  // Far from the end the same cards are judged on points.
  g.Scores[0] = g.Scores[1] = 10;
  int bi = -1, bj = -1;
  ExpertDiscard(g, 1, ShippedExpertModel(), i, j);
  BestNet(g, 1, bi, bj);
  EXPECT_EQ(i, bi);
  EXPECT_EQ(j, bj);
  EXPECT_FALSE(i == 2 && j == 4);
}

// The last cards of a play: the Expert (seat 0, the dealer) at 120 needs
// one point, the pone at 118 needs three and holds one card. On 20 (AH AS
// 5H 8H 5C) the Expert holds 2C 6S. The Six makes 26, and a Four then runs
// 4-5-6 for the pone's three points and the game. After the Two (22) no card
// makes the pone three points before the Expert's Six takes a go or the last
// card: a win whatever the pone holds. Played on past the target, the Six
// would peg a little more on average.
TCribGame LastCards(int poneCard) {
  TCribGame g;
  g.Players = 2;
  g.Target = 121;
  g.Phase = phPlay;
  g.Dealer = 0;
  g.Turn = 0;
  const char* dealt[6] = {"AS", "8H", "KS", "JD", "2C", "6S"};  // KS and JD in the crib
  for (int k = 0; k < 6; ++k) g.Deck[k] = Cd(dealt[k]);
  g.Kept[0] = {Cd("AS"), Cd("8H"), Cd("2C"), Cd("6S")};
  g.Kept[1] = {Cd("AH"), Cd("5H"), Cd("5C"), poneCard};
  g.Discarded = {true, true, false, false};
  g.Hands[0][0] = Cd("2C");
  g.Hands[0][1] = Cd("6S");
  g.HandCount[0] = 2;
  g.Hands[1][0] = poneCard;
  g.HandCount[1] = 1;
  const char* count[5] = {"AH", "AS", "5H", "8H", "5C"};
  for (int k = 0; k < 5; ++k) {
    g.PlayCards[k] = Cd(count[k]);
    g.PlayBy[k] = k % 2 == 0 ? 1 : 0;
    g.PlayCount += CardPips(g.PlayCards[k]);
  }
  g.PlayLen = 5;
  g.LastPlayer = 1;
  g.Starter = Cd("4D");
  g.Scores[0] = 120;
  g.Scores[1] = 118;
  return g;
}

TEST(ExpertPlay, TakesTheCertainWinningPointOverALargerUncertainOne) {
  // The premise, played out in the engine against every card the pone can
  // hold (each side has at most one legal card from here).
  const TCribGame probe = LastCards(Cd("9H"));
  ASSERT_EQ(probe.PlayCount, 20);
  std::vector<bool> seen(52, false);
  for (int k = 0; k < 6; ++k) seen[probe.Deck[k]] = true;
  for (const char* c : {"4D", "AH", "5H", "5C"}) seen[Cd(c)] = true;
  int cards = 0, lostAfterSix = 0;
  long long pegTwo = 0, pegSix = 0;
  for (int x = 0; x < 52; ++x) {
    if (seen[x]) continue;
    ++cards;
    for (const int mine : {0, 1})
      for (const int target : {121, 100000}) {
        TCribGame g = LastCards(x);
        g.Target = target;
        ASSERT_TRUE(g.PlayCard(0, mine));
        TRng rng;
        for (int moves = 0; g.Phase == phPlay && moves < 10; ++moves)
          ASSERT_TRUE(MakeMove(g, rng, skEasy));
        if (target == 121 && mine == 0) {
          EXPECT_EQ(g.Winner, 0) << CardName(x);
        }
        if (target == 121 && mine == 1) {
          EXPECT_EQ(g.Winner, CardRank(x) == 3 ? 1 : 0) << CardName(x);
          lostAfterSix += g.Winner == 1;
        }
        if (target == 100000)
          (mine == 0 ? pegTwo : pegSix) += (g.Scores[0] - 120) - (g.Scores[1] - 118);
      }
  }
  ASSERT_EQ(cards, 42);
  ASSERT_EQ(lostAfterSix, 3);  // 4C, 4H and 4S; the 4D is the starter
  ASSERT_GT(pegSix, pegTwo);

  TRng rng;
  for (const char* pone : {"9H", "4H", "KC"})
    EXPECT_EQ(ExpertPlay(LastCards(Cd(pone)), 0, rng, ShippedExpertModel()), 0) << pone;
}

// Everything the Expert may not see, shuffled: the pone's unplayed cards,
// its discards and the undealt cards. Its choice stays the same.
TEST(ExpertPlay, NeverLooksAtCardsItCannotSee) {
  int positions = 0;
  for (int seed = 1; seed <= 12; ++seed) {
    TCribGame game;
    game.NewGame(2, false, 121, seed * 60013);
    TRng rng;
    SetSeed(rng, seed);
    while (!game.IsOver() && game.HandNo < 3) {
      const int seat = game.WhoseTurn();
      if (game.Phase == phPlay && game.HandCount[seat] > 1) {
        const int opp = 1 - seat;
        // The cards the seat cannot see, in a random order.
        std::vector<bool> visible(52, false);
        for (int k = 0; k < 6; ++k) visible[game.Deck[seat * 6 + k]] = true;
        visible[game.Starter] = true;
        for (const int c : game.Kept[opp]) visible[c] = true;
        for (int k = 0; k < game.HandCount[opp]; ++k) visible[game.Hands[opp][k]] = false;
        std::vector<int> hidden;
        for (int c = 0; c < 52; ++c)
          if (!visible[c]) hidden.push_back(c);
        std::vector<int> moved = hidden;
        TRng shuffle;
        SetSeed(shuffle, seed * 7 + positions);
        for (size_t k = moved.size() - 1; k > 0; --k)
          std::swap(moved[k], moved[Next(shuffle, static_cast<int>(k) + 1)]);
        auto remap = [&](int& card) {
          const auto it = std::find(hidden.begin(), hidden.end(), card);
          if (it != hidden.end()) card = moved[it - hidden.begin()];
        };
        TCribGame other = game;
        for (int k = 0; k < other.HandCount[opp]; ++k) remap(other.Hands[opp][k]);
        for (int& c : other.Kept[opp]) remap(c);
        for (int& c : other.Crib) remap(c);
        for (int k = 0; k < 52; ++k)
          if (k / 6 != seat) remap(other.Deck[k]);
        TRng a = rng, b = rng;
        ASSERT_EQ(ExpertPlay(game, seat, a, ShippedExpertModel()),
                  ExpertPlay(other, seat, b, ShippedExpertModel()))
            << game.RecordText();
        ++positions;
      }
      ASSERT_TRUE(MakeMove(game, rng, skExpert));
    }
  }
  EXPECT_GT(positions, 40);
}

}  // namespace
}  // namespace pegloft
