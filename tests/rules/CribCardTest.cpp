/*
 * Pins the seeded generator and the card helpers to fixed numbers, so a change in either shows up
 * as a different sequence, name or order. The generator tests fill a TRng with SetSeed before
 * drawing from it, and each Next both returns a value and moves State on. The card tests rest on
 * one numbering, card = suit * 13 + rank, with both parts counted from zero.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "RulesTestUtil.h"
#include "rules/CribCard.h"

namespace pegloft {
namespace {

using testing::C;

std::vector<int> Draws(int seed, int n, int count) {
  TRng rng;
  SetSeed(rng, seed);
  std::vector<int> out;
  for (int k = 0; k < count; ++k) out.push_back(Next(rng, n));
  return out;
}

TEST(CribRng, SeedsThatReduceToOneGiveTheSameSequence) {
  // The literal 2147483648 does not fit an int, so without the cast the braced list would mix two
  // types and not compile.
  for (const int seed : {0, 1, -1, 2147483647, static_cast<int>(-2147483648LL)}) {
    TRng rng;
    SetSeed(rng, seed);
    EXPECT_EQ(rng.State, 182605794) << seed;
    // The values match State * 48271 modulo 2147483647 at each step and a draw of (State - 1) %
    // 52: 1291394886 gives 1, then 1914720637 gives 36.
    EXPECT_EQ(Draws(seed, 52, 3), (std::vector<int>{1, 36, 32})) << seed;
  }
}

TEST(CribRng, KnownSequences) {
  EXPECT_EQ(Draws(42, 52, 3), (std::vector<int>{28, 26, 49}));
  EXPECT_EQ(Draws(4242, 52, 3), (std::vector<int>{13, 27, 47}));
  // A negative seed is its absolute value.
  EXPECT_EQ(Draws(-42, 52, 3), Draws(42, 52, 3));
}

TEST(CribRng, NextOfOneIsZeroButAdvances) {
  // An empty range (a caller's slip) gives 0 too instead of dividing by zero.
  for (const int n : {1, 0, -5}) {
    TRng a, b;
    SetSeed(a, 99);
    SetSeed(b, 99);
    EXPECT_EQ(Next(a, n), 0) << n;
    Next(b, 1000);
    // Equal states after draws with different n show that the step does not depend on n.
    EXPECT_EQ(a.State, b.State) << n;
    EXPECT_EQ(Next(a, 52), Next(b, 52)) << n;
  }
}

TEST(CribRng, CopyForksTheGenerator) {
  TRng a;
  SetSeed(a, 7);
  Next(a, 10);
  TRng fork = a;
  // A braced list evaluates its elements from left to right, so the draws land in the order they
  // were made.
  const std::vector<int> first = {Next(a, 52), Next(a, 52), Next(a, 52)};
  const std::vector<int> second = {Next(fork, 52), Next(fork, 52), Next(fork, 52)};
  EXPECT_EQ(first, second);
}

TEST(CribRng, StateStaysInRangeAndDrawsBelowN) {
  TRng rng;
  SetSeed(rng, 123456);
  for (int k = 0; k < 20000; ++k) {
    const int n = 1 + k % 60;
    const int v = Next(rng, n);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, n);
    ASSERT_GE(rng.State, 1);
    ASSERT_LE(rng.State, 2147483646);
  }
}

TEST(CribCards, RankSuitPipsAndNames) {
  struct Case {
    int card, rank, suit, pips;
    const char* name;
  };
  // Card 36 is 2 * 13 + 10: suit 2, rank 10, a Jack, whose pips stop at 10.
  const Case cases[] = {
      {0, 0, 0, 1, "Ace of clubs"},      {36, 10, 2, 10, "Jack of hearts"},
      {51, 12, 3, 10, "King of spades"}, {22, 9, 1, 10, "10 of diamonds"},
      {4, 4, 0, 5, "5 of clubs"},        {37, 11, 2, 10, "Queen of hearts"},
      {14, 1, 1, 2, "2 of diamonds"},    {39, 0, 3, 1, "Ace of spades"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CardRank(c.card), c.rank) << c.card;
    EXPECT_EQ(CardSuit(c.card), c.suit) << c.card;
    EXPECT_EQ(CardPips(c.card), c.pips) << c.card;
    EXPECT_EQ(CardName(c.card), c.name) << c.card;
  }
  for (int suit = 0; suit < 4; ++suit)
    for (int rank = 9; rank <= 12; ++rank) EXPECT_EQ(CardPips(suit * 13 + rank), 10);
  EXPECT_EQ(CardName(NoCard), "");
  EXPECT_EQ(CardName(52), "");
}

TEST(CribCards, SortOrderIsRankThenSuit) {
  std::vector<int> hand = {C("5h"), C("2c"), C("As"), C("5c"), C("Kd"), C("Ac")};
  std::sort(hand.begin(), hand.end(), CardLess);
  EXPECT_EQ(hand, (std::vector<int>{C("Ac"), C("As"), C("2c"), C("5c"), C("5h"), C("Kd")}));
  EXPECT_TRUE(CardLess(39, 1));  // Ace of spades before the Two of clubs
  // std::sort needs a strict order, in which no card comes before itself.
  EXPECT_FALSE(CardLess(C("5c"), C("5c")));
}

}  // namespace
}  // namespace pegloft
