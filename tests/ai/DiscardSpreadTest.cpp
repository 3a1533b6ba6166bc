// The whole spread of a discard's hand and crib points: the same cases as
// scoring every starter and every completion of the crib one by one, and
// the same sums as the averages of CribDiscard.
#include <gtest/gtest.h>

#include <vector>

#include "AiTestUtil.h"
#include "ai/CribDiscard.h"
#include "ai/CribDiscardSpread.h"

namespace pegloft {
namespace {

using test::Cd;

std::vector<int> Cards(std::initializer_list<const char*> names) {
  std::vector<int> cards;
  for (const char* n : names) cards.push_back(Cd(n));
  return cards;
}

// Every starter and every set of cards the others could add, each crib
// scored in full.
TDiscardSpread BruteForce(const std::vector<int>& cards, int i, int j) {
  TDiscardSpread s;
  std::vector<int> unseen;
  for (int c = 0; c < 52; ++c)
    if (std::find(cards.begin(), cards.end(), c) == cards.end()) unseen.push_back(c);
  THand4 kept{};
  for (int k = 0, n = 0; k < static_cast<int>(cards.size()); ++k)
    if (k != i && k != j) kept[n++] = cards[k];
  const int given = j >= 0 ? 2 : 1;
  const int n = static_cast<int>(unseen.size());
  for (const int starter : unseen) {
    const int hand = ScoreHand(kept, starter, false).Total;
    auto& row = s.Ways[CardRank(starter) == 10][hand];
    THand4 crib{cards[i], j >= 0 ? cards[j] : NoCard, NoCard, NoCard};
    for (int x = 0; x < n; ++x)
      for (int y = x + 1; y < n; ++y) {
        if (unseen[x] == starter || unseen[y] == starter) continue;
        crib[given] = unseen[x];
        crib[given + 1] = unseen[y];
        if (given == 2) {
          ++row[ScoreHand(crib, starter, true).Total];
          ++s.Cases;
          continue;
        }
        for (int z = y + 1; z < n; ++z) {
          if (unseen[z] == starter) continue;
          crib[3] = unseen[z];
          ++row[ScoreHand(crib, starter, true).Total];
          ++s.Cases;
        }
      }
  }
  return s;
}

// Hands chosen for the suit-bound points: given cards of one suit (a crib
// flush is possible), a given Jack and Jacks left for the others (his
// nobs), and a plain hand.
TEST(DiscardSpread, MatchesScoringEveryCaseOneByOne) {
  struct Case {
    std::vector<int> cards;
    int i, j;
  };
  const Case cases[] = {
      {Cards({"5H", "6H", "JH", "JC", "9S", "KD"}), 0, 1},  // suited pair given
      {Cards({"5H", "6H", "JH", "JC", "9S", "KD"}), 2, 4},  // a given Jack
      {Cards({"5H", "6H", "JH", "JC", "9S", "KD"}), 4, 5},
      {Cards({"AC", "2C", "3D", "4S", "8H", "QC"}), 0, 5},  // suited, no Jack
      {Cards({"5H", "6H", "JH", "JC", "9S"}), 2, -1},       // three players: one card
      {Cards({"2D", "7D", "8C", "10S", "KD"}), 0, -1},
  };
  for (const Case& c : cases) {
    const int players = c.cards.size() == 6 ? 2 : 3;
    TDiscardSpread spread;
    ASSERT_TRUE(
        SpreadDiscard(c.cards.data(), static_cast<int>(c.cards.size()), players, c.i, c.j, spread));
    const TDiscardSpread brute = BruteForce(c.cards, c.i, c.j);
    EXPECT_EQ(spread.Cases, brute.Cases);
    EXPECT_EQ(spread.Ways, brute.Ways) << "discard " << c.i << " " << c.j;
  }
}

// Its sums are CribDiscard's exact sums: the hand over every case, the crib
// over every case, for every discard of real deals at every table size.
TEST(DiscardSpread, AgreesWithTheAveragesOfEveryDiscard) {
  for (const int players : {2, 3, 4})
    for (int seed = 1; seed <= 6; ++seed) {
      TCribGame g;
      g.NewGame(players, false, 121, seed * 131);
      const int held = g.HandCount[0];
      TDiscardAnalysis a;
      ASSERT_TRUE(AnalyseDiscard(g.Hands[0].data(), held, players, true, a));
      const int64_t fillsPerStarter = a.CribCases / a.HandCases;
      for (int k = 0; k < a.Count; ++k) {
        const TDiscardValue& v = a.Options[k];
        int i = -1, j = -1;
        for (int c = 0; c < held; ++c) {
          if (g.Hands[0][c] == v.Given[0]) i = c;
          if (g.Hands[0][c] == v.Given[1]) j = c;
        }
        TDiscardSpread s;
        ASSERT_TRUE(SpreadDiscard(g.Hands[0].data(), held, players, i, j, s));
        int64_t hand = 0, crib = 0;
        for (int heels = 0; heels < 2; ++heels)
          for (int h = 0; h < ShowCap; ++h)
            for (int c = 0; c < ShowCap; ++c) {
              hand += s.Ways[heels][h][c] * h;
              crib += s.Ways[heels][h][c] * c;
            }
        EXPECT_EQ(s.Cases, a.CribCases);
        EXPECT_EQ(hand, v.HandSum * fillsPerStarter);
        EXPECT_EQ(crib, v.CribSum);
      }
    }
}

TEST(DiscardSpread, RefusesWhatCannotBeDealtOrDiscarded) {
  const std::vector<int> six = Cards({"AC", "2C", "3D", "4S", "8H", "QC"});
  const std::vector<int> five = Cards({"AC", "2C", "3D", "4S", "8H"});
  std::vector<int> twice = six;
  twice[5] = twice[0];
  std::vector<int> off = six;
  off[5] = 52;
  struct Case {
    const std::vector<int>* cards;
    int held, players, i, j;
    bool ok;
  };
  const Case cases[] = {
      {&six, 6, 2, 0, 5, true},   {&six, 6, 2, 5, 0, true},  // either order
      {&six, 6, 2, 0, 0, false},  {&six, 6, 2, 0, 6, false},   {&six, 6, 2, -1, 1, false},
      {&six, 6, 2, 0, -1, false},  // two players give two
      {&five, 5, 3, 4, -1, true}, {&five, 5, 3, 5, -1, false}, {&five, 5, 3, 0, 1, false},
      {&five, 5, 4, 0, -1, true}, {&five, 5, 5, 0, -1, false}, {&five, 5, 1, 0, -1, false},
      {&six, 5, 2, 0, 1, false},  {&twice, 6, 2, 0, 1, false}, {&off, 6, 2, 0, 1, false},
  };
  for (const Case& c : cases) {
    TDiscardSpread s;
    s.Cases = 99;
    EXPECT_EQ(SpreadDiscard(c.cards->data(), c.held, c.players, c.i, c.j, s), c.ok)
        << c.players << " players, " << c.i << " " << c.j;
    if (!c.ok) {
      EXPECT_EQ(s.Cases, 0);
    }
  }
}

}  // namespace
}  // namespace pegloft
