// The hands an opponent may hold: weighted by the card sets behind them and
// by how good a keep they make, and sampled in proportion to the weights.
#include <gtest/gtest.h>

#include <cmath>

#include "ai/CribOpponentHands.h"

namespace pegloft {
namespace {

TEST(OpponentHands, WeighEachRankSetByTheCardsBehindIt) {
  std::array<int, 13> unseen{};
  unseen[0] = 3;  // three Aces
  unseen[1] = 1;  // one Two
  const std::array<int, 13> none{};
  // Two cards, no keep to judge (only two of four known): AA three ways
  // (three Aces, choose two), A2 three ways; 22 cannot be.
  const std::vector<TRankHand> two = OpponentHands(unseen, 2, none);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_EQ(two[0].Ranks[0], 0);
  EXPECT_EQ(two[0].Ranks[1], 0);
  EXPECT_DOUBLE_EQ(two[0].Weight, 3);
  EXPECT_EQ(two[1].Ranks[1], 1);
  EXPECT_DOUBLE_EQ(two[1].Weight, 3);
  // Played out: one empty hand. More than four cards: none.
  const std::vector<TRankHand> empty = OpponentHands(unseen, 0, none);
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Count, 0);
  EXPECT_TRUE(OpponentHands(unseen, 5, none).empty());
  // With two cards played the keep is known in full: its average show
  // weighs in, e^(KeepBelief x show).
  std::array<int, 13> played{};
  played[4] = 2;  // two Fives played
  const std::vector<TRankHand> keep = OpponentHands(unseen, 2, played);
  ASSERT_EQ(keep.size(), 2u);
  EXPECT_NEAR(keep[0].Weight, 3 * std::exp(KeepBelief * AverageShow({0, 0, 4, 4})), 1e-9);
  EXPECT_NEAR(keep[1].Weight, 3 * std::exp(KeepBelief * AverageShow({0, 1, 4, 4})), 1e-9);
}

TEST(OpponentHands, SampleInProportionToTheWeights) {
  std::vector<TRankHand> all(5);                    // weights 1, 0, 3, 0, 0
  for (int k = 0; k < 5; ++k) all[k].Ranks[0] = k;  // to tell them apart
  all[0].Weight = 1;
  all[2].Weight = 3;
  // Four draws at steps of 1 from 0.5: one lands on the first hand, three
  // on the last, none on the hand of no weight.
  const std::vector<TRankHand> four = SampleHands(all, 4);
  ASSERT_EQ(four.size(), 2u);
  EXPECT_EQ(four[0].Ranks[0], 0);
  EXPECT_DOUBLE_EQ(four[0].Weight, 1);
  EXPECT_EQ(four[1].Ranks[0], 2);
  EXPECT_DOUBLE_EQ(four[1].Weight, 3);
  // As many draws as hands (the edge) or more: every hand as it is.
  for (const int count : {5, 6}) {
    const std::vector<TRankHand> same = SampleHands(all, count);
    ASSERT_EQ(same.size(), 5u);
    EXPECT_DOUBLE_EQ(same[2].Weight, 3);
  }
  // Two draws at steps of 2 from 1: both land on the last hand.
  const std::vector<TRankHand> two = SampleHands(all, 2);
  ASSERT_EQ(two.size(), 1u);
  EXPECT_EQ(two[0].Ranks[0], 2);
  EXPECT_DOUBLE_EQ(two[0].Weight, 2);
}

}  // namespace
}  // namespace pegloft
