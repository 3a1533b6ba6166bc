#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RulesTestUtil.h"
#include "rules/CribScore.h"

namespace pegloft {
namespace {

using testing::C;
using testing::H4;

// The counting rules written out step by step, the way a player counts:
// every subset for fifteens, every two cards for pairs, windows of ranks for
// runs. The engine's scorer must agree with it on every hand.
THandScore ReferenceScore(const THand4& hand, int starter, bool isCrib) {
  const int cards[5] = {hand[0], hand[1], hand[2], hand[3], starter};
  THandScore s;
  for (int mask = 1; mask <= 31; ++mask) {
    int sum = 0;
    for (int i = 0; i < 5; ++i)
      if (mask & (1 << i)) sum += CardPips(cards[i]);
    if (sum == 15) s.Fifteens += 2;
  }
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 5; ++j)
      if (CardRank(cards[i]) == CardRank(cards[j])) s.Pairs += 2;
  int counts[13] = {};
  for (const int c : cards) ++counts[CardRank(c)];
  for (int len = 5; len >= 3 && s.Runs == 0; --len)
    for (int start = 0; start + len <= 13; ++start) {
      int product = 1;
      for (int k = 0; k < len; ++k) product *= counts[start + k];
      if (product > 0) s.Runs += len * product;
    }
  const int suit = CardSuit(hand[0]);
  bool flush = true;
  for (int i = 1; i < 4; ++i) flush = flush && CardSuit(hand[i]) == suit;
  if (flush && CardSuit(starter) == suit)
    s.Flush = 5;
  else if (flush && !isCrib)
    s.Flush = 4;
  for (int i = 0; i < 4; ++i)
    if (CardRank(hand[i]) == 10 && CardSuit(hand[i]) == CardSuit(starter)) s.Nobs = 1;
  s.Total = s.Fifteens + s.Pairs + s.Runs + s.Flush + s.Nobs;
  return s;
}

void ExpectSame(const THandScore& a, const THandScore& b, const THand4& h, int starter) {
  const auto fields = [](const THandScore& s) {
    return std::vector<int>{s.Fifteens, s.Pairs, s.Runs, s.Flush, s.Nobs, s.Total};
  };
  ASSERT_EQ(fields(a), fields(b)) << CardName(h[0]) << ", " << CardName(h[1]) << ", "
                                  << CardName(h[2]) << ", " << CardName(h[3]) << " / "
                                  << CardName(starter);
}

TEST(CribScore, KnownHands) {
  struct Case {
    THand4 hand;
    const char* starter;
    bool crib;
    int fifteens, pairs, runs, flush, nobs, total;
  };
  const Case cases[] = {
      {H4("5c", "5d", "5h", "Js"), "5s", false, 16, 12, 0, 0, 1, 29},
      {H4("5c", "5d", "5h", "Js"), "5s", true, 16, 12, 0, 0, 1, 29},
      {H4("3c", "4d", "4h", "5s"), "6c", false, 4, 2, 8, 0, 0, 14},
      {H4("Ah", "3h", "6h", "Th"), "8d", false, 2, 0, 0, 4, 0, 6},
      {H4("Ah", "3h", "6h", "Th"), "8d", true, 2, 0, 0, 0, 0, 2},
      {H4("Ah", "3h", "6h", "Th"), "8h", true, 2, 0, 0, 5, 0, 7},
      {H4("Qc", "Kd", "Ah", "2s"), "9c", false, 0, 0, 0, 0, 0, 0},    // Q K A is no run
      {H4("Ac", "2d", "3h", "8s"), "8c", false, 0, 2, 3, 0, 0, 5},    // A 2 3 is
      {H4("Jd", "2c", "7h", "9s"), "Kd", false, 0, 0, 0, 0, 1, 1},    // nobs in the hand
      {H4("2c", "7h", "9s", "Kd"), "Jd", false, 0, 0, 0, 0, 0, 0},    // the Jack cut: none
      {H4("3c", "4d", "5h", "6s"), "7c", false, 4, 0, 5, 0, 0, 9},    // one run of five
      {H4("3c", "3d", "4h", "4s"), "5c", false, 4, 4, 12, 0, 0, 20},  // double double run
      {H4("3c", "3d", "3h", "4s"), "5c", false, 6, 6, 9, 0, 0, 21},   // triple run
      {H4("Tc", "Jc", "Qc", "Kc"), "5c", false, 8, 0, 4, 5, 1, 18},
  };
  for (const Case& c : cases) {
    const THandScore s = ScoreHand(c.hand, C(c.starter), c.crib);
    EXPECT_EQ((std::vector<int>{s.Fifteens, s.Pairs, s.Runs, s.Flush, s.Nobs, s.Total}),
              (std::vector<int>{c.fifteens, c.pairs, c.runs, c.flush, c.nobs, c.total}))
        << CardName(c.hand[0]) << " ... starter " << c.starter << (c.crib ? " crib" : "");
  }
}

// Every sequence of five ranks (at most four of a rank) with distinct suits
// per rank, so the rank logic sees every shape, each rank in every slot.
TEST(CribScore, AgreesWithReferenceOnEveryRankPattern) {
  int checked = 0;
  for (int code = 0; code < 13 * 13 * 13 * 13 * 13; ++code) {
    int seen[13] = {};
    int cards[5];
    bool ok = true;
    for (int i = 0, v = code; i < 5; ++i, v /= 13) {
      const int rank = v % 13;
      if (seen[rank] == 4) ok = false;
      // Distinct suits within a rank; the rotation varies flushes and nobs.
      cards[i] = (seen[rank]++ + rank + code) % 4 * 13 + rank;
    }
    if (!ok) continue;
    const THand4 hand{cards[0], cards[1], cards[2], cards[3]};
    for (const bool crib : {false, true}) {
      ExpectSame(ScoreHand(hand, cards[4], crib), ReferenceScore(hand, cards[4], crib), hand,
                 cards[4]);
    }
    ++checked;
  }
  EXPECT_GT(checked, 350000);
}

// Suits matter only to flushes and nobs: every suit pattern over hands that
// hold Jacks in different slots.
TEST(CribScore, AgreesWithReferenceOnEverySuitPattern) {
  const int rankSets[][5] = {{10, 10, 4, 4, 10},
                             {10, 2, 7, 12, 4},
                             {0, 10, 5, 10, 8},
                             {10, 10, 10, 10, 4},
                             {3, 4, 5, 6, 10}};
  for (const auto& ranks : rankSets)
    for (int code = 0; code < 1024; ++code) {
      int cards[5];
      for (int i = 0; i < 5; ++i) cards[i] = ((code >> (2 * i)) & 3) * 13 + ranks[i];
      bool distinct = true;
      for (int i = 0; i < 5; ++i)
        for (int j = i + 1; j < 5; ++j) distinct = distinct && cards[i] != cards[j];
      if (!distinct) continue;
      const THand4 hand{cards[0], cards[1], cards[2], cards[3]};
      for (const bool crib : {false, true})
        ExpectSame(ScoreHand(hand, cards[4], crib), ReferenceScore(hand, cards[4], crib), hand,
                   cards[4]);
    }
}

TEST(CribScore, AgreesWithReferenceOnRandomHands) {
  TRng rng;
  SetSeed(rng, 2024);
  for (int k = 0; k < 100000; ++k) {
    int deck[52];
    for (int i = 0; i < 52; ++i) deck[i] = i;
    for (int i = 0; i < 5; ++i) std::swap(deck[i], deck[i + Next(rng, 52 - i)]);
    const THand4 hand{deck[0], deck[1], deck[2], deck[3]};
    const bool crib = k % 2 == 1;
    ExpectSame(ScoreHand(hand, deck[4], crib), ReferenceScore(hand, deck[4], crib), hand, deck[4]);
  }
}

TEST(CribScore, InvalidCardsScoreNothingInsteadOfReadingOutOfBounds) {
  for (const int bad : {-1, 52, 1000}) {
    EXPECT_EQ(ScoreHand(H4("5c", "5d", "5h", "Js"), bad, false).Total, 0);
    EXPECT_EQ(ScoreHand(THand4{C("5c"), bad, C("5h"), C("Js")}, C("5s"), false).Total, 0);
    THandExplain e;
    ExplainHand(THand4{C("5c"), C("5d"), C("5h"), bad}, C("5s"), false, e);
    EXPECT_EQ(e.Count, 0);
    EXPECT_EQ(e.Total, 0);
  }
  // A card given twice puts one rank five times into the count: the
  // explanation must not read past its tables and still agrees with the scorer.
  THandExplain e;
  const THand4 fives = H4("5c", "5d", "5h", "5s");
  ExplainHand(fives, C("5c"), false, e);
  EXPECT_EQ(e.Total, ScoreHand(fives, C("5c"), false).Total);
  ASSERT_GT(e.Count, 0);
  EXPECT_EQ(e.Items[e.Count - 1].Text, "and a double pair royal is " + std::to_string(e.Total));
}

// Pegging as written: pairs from the end, the longest run tail.
int ReferencePlayPoints(const std::vector<int>& cards, int count) {
  const int n = static_cast<int>(cards.size());
  if (n == 0) return 0;
  int points = (count == 15 || count == 31) ? 2 : 0;
  int k = 1;
  while (k < n && CardRank(cards[n - 1 - k]) == CardRank(cards[n - 1])) ++k;
  points += k == 2 ? 2 : k == 3 ? 6 : k >= 4 ? 12 : 0;
  for (int len = n; len >= 3; --len) {
    std::vector<int> ranks;
    for (int i = n - len; i < n; ++i) ranks.push_back(CardRank(cards[i]));
    std::sort(ranks.begin(), ranks.end());
    if (std::adjacent_find(ranks.begin(), ranks.end()) != ranks.end()) continue;
    if (ranks.back() - ranks.front() + 1 == len) {
      points += len;
      break;
    }
  }
  return points;
}

TEST(CribPlayPoints, KnownSequences) {
  struct Case {
    std::vector<const char*> cards;
    int points;
  };
  const Case cases[] = {
      {{"7c", "8d"}, 2},                          // fifteen
      {{"5c", "5d", "5h"}, 8},                    // fifteen and a pair royal
      {{"2c", "4d", "3h"}, 3},                    // run of three, any order
      {{"2c", "4d", "3h", "3s"}, 2},              // a pair, the run is broken
      {{"Kc", "Kd", "Ac"}, 0},                    // K A is no run, 21
      {{"Tc", "Jd", "5h", "5s"}, 2},              // pair at 30
      {{"Tc", "Td", "5h", "3s", "3c"}, 4},        // 31 made by a pair
      {{"7c", "7d", "7h", "7s"}, 12},             // double pair royal at 28
      {{"Ac", "2c", "3c", "4c", "5c"}, 7},        // run of five at fifteen
      {{"4c", "6d", "5h", "3s", "2c", "Ac"}, 6},  // run of six, count 21
      {{"3c", "5d", "4h", "4s"}, 2},              // pair only
      {{"Kc", "Qd", "Jh"}, 3},                    // court-card run at 30
  };
  for (const Case& c : cases) {
    std::vector<int> cards;
    int count = 0;
    for (const char* t : c.cards) {
      cards.push_back(C(t));
      count += CardPips(cards.back());
    }
    EXPECT_EQ(PlayPoints(cards.data(), static_cast<int>(cards.size()), count), c.points)
        << c.cards.back() << " at " << count;
    EXPECT_EQ(ReferencePlayPoints(cards, count), c.points) << "reference disagrees";
  }
  EXPECT_EQ(PlayPoints(nullptr, 0, 0), 0);
}

TEST(CribPlayPoints, AgreesWithReferenceOnRandomCounts) {
  TRng rng;
  SetSeed(rng, 31);
  for (int game = 0; game < 20000; ++game) {
    std::vector<int> cards;
    int count = 0;
    int used[52] = {};
    while (true) {
      // Low cards often, so long counts with runs and pairs appear.
      const int rank = Next(rng, 3) == 0 ? Next(rng, 13) : Next(rng, 6);
      const int card = Next(rng, 4) * 13 + rank;
      if (used[card] || count + CardPips(card) > 31) break;
      used[card] = 1;
      cards.push_back(card);
      count += CardPips(card);
      ASSERT_EQ(PlayPoints(cards.data(), static_cast<int>(cards.size()), count),
                ReferencePlayPoints(cards, count));
    }
  }
}

TEST(CribExplain, PerfectHandSentence) {
  THandExplain e;
  ExplainHand(H4("5c", "5d", "5h", "Js"), C("5s"), false, e);
  EXPECT_EQ(ExplainText(e, e.Count),
            "Fifteen 2, fifteen 4, fifteen 6, fifteen 8, fifteen 10, fifteen 12, fifteen 14, "
            "fifteen 16, and a double pair royal is 28, and his nobs is 29.");
  EXPECT_EQ(e.Total, 29);
  EXPECT_EQ(ExplainText(e, 2), "Fifteen 2, fifteen 4.");
  EXPECT_EQ(ExplainText(e, 0), "");
  // The pair item covers the four fives (cards 0, 1, 2 and the starter);
  // nobs covers the Jack alone.
  EXPECT_EQ(e.Items[8].Kind, exPair);
  EXPECT_EQ(e.Items[8].Cards, 0b10111);
  EXPECT_EQ(e.Items[8].Points, 12);
  EXPECT_EQ(e.Items[9].Kind, exNobs);
  EXPECT_EQ(e.Items[9].Cards, 0b01000);
}

TEST(CribExplain, SentencesAndItemOrder) {
  struct Case {
    THand4 hand;
    const char* starter;
    bool crib;
    const char* text;
  };
  const Case cases[] = {
      {H4("3c", "4d", "4h", "5s"), "6c", false,
       "Fifteen 2, fifteen 4, and a pair is 6, and a run of four is 10, and a run of four is 14."},
      {H4("Ah", "3h", "6h", "Th"), "8d", false, "Fifteen 2, and a flush of four is 6."},
      {H4("Ah", "3h", "6h", "Th"), "8d", true, "Fifteen 2."},
      {H4("Ah", "3h", "6h", "Th"), "8h", true, "Fifteen 2, and a flush of five is 7."},
      {H4("3c", "3d", "3h", "4s"), "5c", false,
       "Fifteen 2, fifteen 4, fifteen 6, and a pair royal is 12, and a run of three is 15, "
       "and a run of three is 18, and a run of three is 21."},
      {H4("Qc", "Kd", "Ah", "2s"), "9c", false, ""},
      {H4("Jd", "2c", "7h", "9s"), "Kd", false, "And his nobs is 1."},
  };
  for (const Case& c : cases) {
    THandExplain e;
    ExplainHand(c.hand, C(c.starter), c.crib, e);
    EXPECT_EQ(ExplainText(e, e.Count), c.text);
    EXPECT_EQ(e.Total, ScoreHand(c.hand, C(c.starter), c.crib).Total);
  }
}

// The runs of a double-double run come like an odometer, the lowest rank
// turning fastest: 3c4h5, 3d4h5, 3c4s5, 3d4s5.
TEST(CribExplain, RunChoicesTurnLowestRankFirst) {
  THandExplain e;
  ExplainHand(H4("3c", "3d", "4h", "4s"), C("5c"), false, e);
  std::vector<int> runs;
  for (int i = 0; i < e.Count; ++i)
    if (e.Items[i].Kind == exRun) runs.push_back(e.Items[i].Cards);
  EXPECT_EQ(runs, (std::vector<int>{0b10101, 0b10110, 0b11001, 0b11010}));
}

// On many hands: items add up, each item's cards really make what it says,
// and the total agrees with the scorer.
TEST(CribExplain, ItemsAreConsistentWithTheirCards) {
  TRng rng;
  SetSeed(rng, 77);
  for (int k = 0; k < 20000; ++k) {
    // Small ranks make many items: half the hands come from Aces to Sixes.
    std::vector<int> deck;
    for (int c = 0; c < 52; ++c)
      if (k % 2 == 1 || CardRank(c) < 6) deck.push_back(c);
    for (int i = 0; i < 5; ++i)
      std::swap(deck[i], deck[i + Next(rng, static_cast<int>(deck.size()) - i)]);
    const THand4 hand{deck[0], deck[1], deck[2], deck[3]};
    const int cards[5] = {deck[0], deck[1], deck[2], deck[3], deck[4]};
    const bool crib = k % 3 == 0;
    THandExplain e;
    ExplainHand(hand, cards[4], crib, e);
    const THandScore s = ScoreHand(hand, cards[4], crib);
    ASSERT_EQ(e.Total, s.Total);
    int running = 0;
    int byKind[5] = {};
    for (int i = 0; i < e.Count; ++i) {
      const TExplainItem& it = e.Items[i];
      running += it.Points;
      ASSERT_EQ(it.Running, running);
      byKind[it.Kind] += it.Points;
      std::vector<int> ranks;
      int pips = 0;
      for (int c = 0; c < 5; ++c)
        if (it.Cards & (1 << c)) {
          ranks.push_back(CardRank(cards[c]));
          pips += CardPips(cards[c]);
        }
      std::sort(ranks.begin(), ranks.end());
      if (it.Kind == exFifteen) {
        ASSERT_EQ(pips, 15);
      }
      if (it.Kind == exPair) {
        ASSERT_EQ(ranks.front(), ranks.back());
      }
      if (it.Kind == exRun) {
        ASSERT_EQ(static_cast<int>(ranks.size()), it.Points);
        ASSERT_EQ(ranks.back() - ranks.front() + 1, it.Points);
        ASSERT_EQ(std::adjacent_find(ranks.begin(), ranks.end()), ranks.end());
      }
    }
    ASSERT_EQ(byKind[exFifteen], s.Fifteens);
    ASSERT_EQ(byKind[exPair], s.Pairs);
    ASSERT_EQ(byKind[exRun], s.Runs);
    ASSERT_EQ(byKind[exFlush], s.Flush);
    ASSERT_EQ(byKind[exNobs], s.Nobs);
  }
}

}  // namespace
}  // namespace pegloft
