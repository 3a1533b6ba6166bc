// The win-chance table: counting deals, the dynamic programme over the
// scores (checked on models worked out by hand), and the shipped table
// against its own counts.
#include <gtest/gtest.h>

#include <string>

#include "ai/CribWinChance.h"
#include "ai/CribWinData.h"

namespace pegloft {
namespace {

// Who gets where first in one deal's pegging: dealer 2, pone 3, dealer 1.
TEST(DealCounts, CountsWhoReachesEachNeedFirst) {
  TDealCounts c;
  CountDeal(c, true, {{true, 2}, {false, 3}, {true, 1}}, 4, 7, 11);
  EXPECT_EQ(c.Deals, 1);
  EXPECT_EQ(c.Heels, 1);
  EXPECT_EQ(c.Pegging[3][3], 1);
  EXPECT_EQ(c.PoneHand[4], 1);
  EXPECT_EQ(c.DealerHand[7], 1);
  EXPECT_EQ(c.Crib[11], 1);
  EXPECT_EQ(c.DealerShow[18], 1);
  struct Case {
    int dealerNeed, poneNeed;
    int dealerFirst, poneFirst;
  };
  const Case cases[] = {
      {1, 1, 1, 0},  // the dealer's first points
      {2, 1, 1, 0},  // still before the pone scored
      {3, 1, 0, 1},  // the pone reached 1 before the dealer reached 3
      {3, 3, 0, 1},  // the pone's 3 came before the dealer's third point
      {3, 4, 1, 0},  // the pone never reached 4: the dealer's last point decides
      {4, 4, 0, 0},  // nobody got there
      {4, 3, 0, 1}, {PegCap - 1, 1, 0, 1},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(c.DealerFirst[k.dealerNeed][k.poneNeed], k.dealerFirst)
        << k.dealerNeed << " " << k.poneNeed;
    EXPECT_EQ(c.PoneFirst[k.dealerNeed][k.poneNeed], k.poneFirst)
        << k.dealerNeed << " " << k.poneNeed;
  }
  // More points than the grid holds count at its last line.
  TDealCounts big;
  CountDeal(big, false, {{false, PegCap + 5}}, 40, 0, 0);
  EXPECT_EQ(big.Pegging[0][PegCap - 1], 1);
  EXPECT_EQ(big.PoneFirst[PegCap - 1][PegCap - 1], 1);
  EXPECT_EQ(big.PoneHand[ShowCap - 1], 1);
}

// Every deal the dealer pegs exactly one point and nothing else scores: the
// players take turns at one point each, the dealer first, so the dealer
// wins exactly when it needs no more points than the pone.
TEST(WinTable, AlternatingPointsGiveTheDealerTheTiesAndNothingElse) {
  TDealCounts c;
  CountDeal(c, false, {{true, 1}}, 0, 0, 0);
  for (const int target : {61, 121}) {
    const std::vector<double> w = SolveWinTable(c, target);
    for (int d = 0; d < target; ++d)
      for (int p = 0; p < target; ++p)
        ASSERT_EQ(w[d * target + p], d >= p ? 1.0 : 0.0) << target << ": " << d << "-" << p;
  }
}

// The pone's hand comes first. Every deal the pone pegs 1 and its hand
// makes 5, the dealer's hand and crib 5: a pone needing 6 wins in this deal
// whatever the dealer needs; needing 7 it ends one short, and a dealer who
// needs 5 counts out, one who needs 11 falls one short and then, as the next
// pone, wins; one who needs 12 loses.
TEST(WinTable, ThePoneCountsFirst) {
  TDealCounts c;
  CountDeal(c, false, {{false, 1}}, 5, 3, 2);
  const int T = 61;
  const std::vector<double> w = SolveWinTable(c, T);
  const TWinChances chances(c, T, w);
  for (int d = 0; d < T; ++d) {
    EXPECT_EQ(w[d * T + (T - 6)], 0.0) << d;
    EXPECT_EQ(chances.ShowStart(d, T - 5), 0.0) << d;
  }
  EXPECT_EQ(w[(T - 5) * T + (T - 7)], 1.0);
  EXPECT_EQ(w[(T - 6) * T + (T - 7)], 1.0);
  EXPECT_EQ(w[(T - 11) * T + (T - 7)], 1.0);
  EXPECT_EQ(w[(T - 12) * T + (T - 7)], 0.0);
  EXPECT_EQ(chances.DealerNext(T - 5, T - 2), 1.0);
  EXPECT_EQ(chances.DealerNext(T - 12, T - 1), 0.0);
}

// A side that has reached the target has won; one point short with its
// count to come, it wins unless the count is nothing at all.
TEST(WinTable, ScoresAtTheTargetAndOneShortOfIt) {
  ASSERT_GT(ShippedDealCounts.Deals, 0) << "no table shipped";
  for (const int target : {61, 121}) {
    const TWinChances chances(ShippedDealCounts, target,
                              ExpandWinTable(target == 121 ? ShippedWin121 : ShippedWin61, target));
    const int last = target - 1;
    for (int other = 0; other < target; ++other) {
      EXPECT_EQ(chances.DealStart(target, other), 1.0);
      EXPECT_EQ(chances.DealStart(other, target), 0.0);
      // The pone at one short, its hand next: only a hand of nothing fails.
      const double poneNothing = chances.Deals().PoneHand[0];
      EXPECT_NEAR(1 - chances.ShowStart(other, last),
                  1 - poneNothing * chances.DealerNext(other, last), 1e-12);
      EXPECT_GE(1 - chances.ShowStart(other, last), 1 - poneNothing);
      // The dealer at one short with hand and crib to come, or the crib alone.
      const TDealShares& dealer = chances.Deals();
      EXPECT_GE(chances.DealerNext(last, other), 1 - dealer.DealerShow[0] - 1e-12);
      EXPECT_GE(chances.CribNext(last, other), 1 - dealer.Crib[0] - 1e-12);
    }
    // Hands of nothing happen, so one short is not yet certain while the
    // dealer can still count out.
    EXPECT_GT(chances.Deals().PoneHand[0], 0);
    EXPECT_LT(1 - chances.ShowStart(last, last), 1.0);
  }
}

// More points never hurt: the dealer's chance grows with its own score and
// falls with the pone's, everywhere and at every moment of a deal; and the
// two sides' chances always add up to one.
TEST(WinTable, ShippedChancesAreMonotoneInEachScore) {
  ASSERT_GT(ShippedDealCounts.Deals, 0) << "no table shipped";
  for (const int T : {61, 121}) {
    const uint16_t* table = T == 121 ? ShippedWin121 : ShippedWin61;
    for (int d = 0; d < T; ++d)
      for (int p = 0; p < T; ++p) {
        if (d + 1 < T) {
          ASSERT_LE(table[d * T + p], table[(d + 1) * T + p]) << d << "-" << p;
        }
        if (p + 1 < T) {
          ASSERT_GE(table[d * T + p], table[d * T + p + 1]) << d << "-" << p;
        }
      }
    const TWinChances c(ShippedDealCounts, T, ExpandWinTable(table, T));
    for (int d = 0; d + 1 < T; ++d)
      for (int p = 0; p + 1 < T; ++p) {
        ASSERT_LE(c.PlayStart(d, p), c.PlayStart(d + 1, p) + 1e-12);
        ASSERT_GE(c.PlayStart(d, p), c.PlayStart(d, p + 1) - 1e-12);
        ASSERT_LE(c.ShowStart(d, p), c.ShowStart(d + 1, p) + 1e-12);
        ASSERT_GE(c.ShowStart(d, p), c.ShowStart(d, p + 1) - 1e-12);
        ASSERT_LE(c.CribNext(d, p), c.CribNext(d + 1, p) + 1e-12);
      }
  }
  // The dealer's edge: at level scores early on it wins more than half.
  EXPECT_GT(ShippedWin121[0], WinScale / 2);
}

// The shipped table is what the dynamic programme makes of the shipped
// counts, to the last stored unit.
TEST(WinTable, ShippedTableIsRegeneratedFromItsCounts) {
  ASSERT_GT(ShippedDealCounts.Deals, 0) << "no table shipped";
  for (const int T : {61, 121}) {
    const std::vector<uint16_t> again = QuantizeWinTable(SolveWinTable(ShippedDealCounts, T));
    const uint16_t* shipped = T == 121 ? ShippedWin121 : ShippedWin61;
    // Games to 61 whole; to 121 the last 40 points of both sides, where the
    // table is read most and changes fastest.
    const int from = T == 121 ? T - 40 : 0;
    for (int d = from; d < T; ++d)
      for (int p = from; p < T; ++p)
        ASSERT_EQ(again[d * T + p], shipped[d * T + p]) << d << "-" << p;
  }
}

TEST(WinTable, QuantizedChancesRoundTripWithinHalfAUnit) {
  const std::vector<double> values = {0.0, 1.0, 0.5, 1e-9, 1 - 1e-9, 0.123456789, -0.1, 1.1};
  const std::vector<uint16_t> q = QuantizeWinTable(values);
  const std::vector<uint16_t> expected = {0, WinScale, 32768, 0, WinScale, 8091, 0, WinScale};
  EXPECT_EQ(q, expected);
}

}  // namespace
}  // namespace pegloft
