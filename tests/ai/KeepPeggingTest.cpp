// What kept fours peg: their classes, the shift of a class, the shipped
// counts, and the Expert's discard near the end following the shift.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AiTestUtil.h"
#include "ai/CribDiscard.h"
#include "ai/CribExpert.h"
#include "ai/CribKeepPegData.h"
#include "ai/CribKeepPegging.h"

namespace pegloft {
namespace {

using test::Cd;

THand4 Keep(const char* a, const char* b, const char* c, const char* d) {
  return {Cd(a), Cd(b), Cd(c), Cd(d)};
}

// Suits and which ten-card or low card it is do not matter; the count of
// tens (3 or more alike), of low cards (2 or more alike), a pair and a 5 do.
TEST(KeepClass, GroupsKeepsByTensLowCardsPairsAndFives) {
  struct Case {
    THand4 a, b;
    bool same;
  };
  const Case cases[] = {
      {Keep("5H", "5C", "KD", "QS"), Keep("5S", "5D", "JH", "10C"), true},
      {Keep("AC", "2D", "3H", "4S"), Keep("AS", "2S", "3S", "4S"), true},
      {Keep("10H", "JC", "QD", "9S"), Keep("10H", "JC", "QD", "KS"), true},   // 3 tens, 4 tens
      {Keep("AC", "2D", "9H", "8S"), Keep("AC", "2D", "3H", "8S"), true},     // 2 low, 3 low
      {Keep("9H", "8C", "7D", "6S"), Keep("10H", "8C", "7D", "6S"), false},   // a Nine is no ten
      {Keep("4H", "8C", "7D", "6S"), Keep("5H", "8C", "7D", "6S"), false},    // a Five is not low
      {Keep("7H", "7C", "9D", "KS"), Keep("7H", "8C", "9D", "KS"), false},    // a pair
      {Keep("5H", "6C", "9D", "KS"), Keep("6H", "6C", "9D", "KS"), false},    // a Five, a pair
      {Keep("AH", "8C", "9D", "KS"), Keep("AH", "2C", "9D", "KS"), false},    // one low, two
      {Keep("10H", "KC", "9D", "8S"), Keep("10H", "KC", "QD", "8S"), false},  // two tens, three
  };
  for (const Case& c : cases) {
    const int a = KeepClass(c.a), b = KeepClass(c.b);
    ASSERT_GE(a, 0);
    ASSERT_LT(a, KeepClassCount);
    EXPECT_EQ(a == b, c.same) << CardName(c.a[0]) << CardName(c.a[1]) << CardName(c.a[2])
                              << CardName(c.a[3]) << " / " << CardName(c.b[0]) << CardName(c.b[1])
                              << CardName(c.b[2]) << CardName(c.b[3]);
  }
}

// The dealer's keeps: 300 deals of A-2-3-4 pegged 1500 and let 450 through;
// 700 deals of 9-9-10-K pegged 2100 and let 1400 through. Averages 3.6 and
// 1.85; a class weighs 100 average deals more, so A-2-3-4 pegs
// (1500 + 360) / 400 - 3.6 = +1.05 and lets (450 + 185) / 400 - 1.85 =
// -0.2625 through. A class never seen and every pone's keep move nothing.
TEST(KeepPegShift, IsWhatTheClassPegsBeyondTheAverageShrunkByItsDeals) {
  const THand4 low = Keep("AC", "2D", "3H", "4S");
  const THand4 tens = Keep("9C", "9D", "10H", "KS");
  const THand4 unseen = Keep("5C", "5D", "6H", "7S");
  TKeepPegCounts counts{};
  counts[KeepClassCount + KeepClass(low)] = {300, 1500, 450};
  counts[KeepClassCount + KeepClass(tens)] = {700, 2100, 1400};
  struct Case {
    THand4 keep;
    bool dealer;
    double own, other;
  };
  const Case cases[] = {
      {low, true, 1.05, -0.2625},
      {tens, true, (2100 + 360.0) / 800 - 3.6, (1400 + 185.0) / 800 - 1.85},
      {unseen, true, 0, 0},
      {low, false, 0, 0},
  };
  for (const Case& c : cases) {
    const TPegShift s = KeepPegShift(counts, c.dealer, c.keep);
    EXPECT_NEAR(s.Own, c.own, 1e-12) << KeepClass(c.keep) << " " << c.dealer;
    EXPECT_NEAR(s.Other, c.other, 1e-12) << KeepClass(c.keep) << " " << c.dealer;
  }
}

// Every deal counts the dealer's keep and the pone's, so the two seats'
// totals mirror each other; the dealer pegs more than the pone on average.
TEST(KeepPegging, ShippedCountsMirrorBetweenTheSeats) {
  TKeepPegCount seat[2];
  for (int dealer = 0; dealer < 2; ++dealer)
    for (int cls = 0; cls < KeepClassCount; ++cls) {
      const TKeepPegCount& c = ShippedKeepPegCounts[dealer * KeepClassCount + cls];
      seat[dealer].Deals += c.Deals;
      seat[dealer].Own += c.Own;
      seat[dealer].Other += c.Other;
    }
  ASSERT_GT(seat[1].Deals, 10000) << "no pegging by keep shipped";
  EXPECT_EQ(seat[0].Deals, seat[1].Deals);
  EXPECT_EQ(seat[0].Own, seat[1].Other);
  EXPECT_EQ(seat[0].Other, seat[1].Own);
  EXPECT_GT(seat[1].Own, seat[0].Own);
}

// Near the end, a keep table that gives one class of keeps a lot of pegging
// raises the chance of exactly the discards that keep that class, for the
// dealer and the pone; one that gives the other side the pegging lowers it.
// Discards keeping any other class (never seen in the table) are unmoved.
TEST(ExpertDiscard, NearTheEndFollowsWhatTheKeepPegs) {
  const TExpertModel& shipped = ShippedExpertModel();
  ASSERT_NE(shipped.Chances121, nullptr) << "no table shipped";
  const char* cards[6] = {"AC", "2S", "4S", "5H", "9D", "KS"};
  int hand[6];
  for (int k = 0; k < 6; ++k) hand[k] = Cd(cards[k]);
  const int favoured = KeepClass(Keep("AC", "2S", "4S", "KS"));  // two low and more, a ten
  // A large class no keep of this hand is in, to set the averages.
  const int elsewhere = KeepClass(Keep("10C", "JD", "QH", "QS"));
  ASSERT_NE(favoured, elsewhere);
  for (const bool dealer : {true, false}) {
    TDiscardAnalysis a;
    ASSERT_TRUE(AnalyseDiscard(hand, 6, 2, dealer, a));
    const std::array<double, 15> plain =
        DiscardChances(a, 100, 104, dealer, *shipped.Chances121, nullptr);
    for (const bool ownPegs : {true, false}) {
      TKeepPegCounts counts{};
      const int base = dealer ? KeepClassCount : 0;
      counts[base + elsewhere] = {10000, 30000, 30000};
      counts[base + favoured] =
          ownPegs ? TKeepPegCount{10000, 60000, 30000} : TKeepPegCount{10000, 30000, 60000};
      const std::array<double, 15> moved =
          DiscardChances(a, 100, 104, dealer, *shipped.Chances121, &counts);
      int inClass = 0;
      for (int k = 0; k < a.Count; ++k) {
        THand4 keep{};
        int n = 0;
        for (const int c : hand)
          if (c != a.Options[k].Given[0] && c != a.Options[k].Given[1]) keep[n++] = c;
        ASSERT_EQ(n, 4);
        const std::string what = std::string(dealer ? "dealer" : "pone") +
                                 (ownPegs ? ", own" : ", other") + ", option " + std::to_string(k);
        if (KeepClass(keep) != favoured) {
          EXPECT_EQ(moved[k], plain[k]) << what;
        } else if (ownPegs) {
          ++inClass;
          EXPECT_GT(moved[k], plain[k] + 0.01) << what;
        } else {
          ++inClass;
          EXPECT_LT(moved[k], plain[k] - 0.01) << what;
        }
      }
      EXPECT_GE(inClass, 2);
    }
  }
}

}  // namespace
}  // namespace pegloft
