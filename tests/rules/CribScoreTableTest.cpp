// The table scorer against the direct count it replaced: every component of
// every hand, as hand and as crib, and the inputs outside real deals.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "RulesTestUtil.h"
#include "rules/CribScore.h"

// Every allocation of this test program is counted, so a test can show that
// a call allocates nothing.
namespace {
std::atomic<long> Allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  Allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
// GCC takes the replaced pair for a mismatch of new and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace pegloft {
namespace {

std::array<int, 6> Fields(const THandScore& s) {
  return {s.Fifteens, s.Pairs, s.Runs, s.Flush, s.Nobs, s.Total};
}

std::string Describe(const THand4& h, int starter, bool isCrib) {
  return CardName(h[0]) + ", " + CardName(h[1]) + ", " + CardName(h[2]) + ", " + CardName(h[3]) +
         " / " + CardName(starter) + (isCrib ? " as a crib" : " as a hand");
}

// Compares the scorers on one hand; counts the hands compared and stops the
// test at the first difference.
bool Same(const THand4& h, int starter, bool isCrib, int64_t& compared) {
  THandScore table, direct;
  ScoreHand(h, starter, isCrib, table);
  ScoreHandDirect(h, starter, isCrib, direct);
  ++compared;
  if (Fields(table) == Fields(direct)) return true;
  ADD_FAILURE() << Describe(h, starter, isCrib);
  return false;
}

// Every four-card hand whose lowest card is in [first, last), with each of
// the 48 other cards as starter, as a hand and as a crib.
int64_t CompareAllHands(int first, int last) {
  int64_t compared = 0;
  THand4 h;
  for (h[0] = first; h[0] < last; ++h[0])
    for (h[1] = h[0] + 1; h[1] < 52; ++h[1])
      for (h[2] = h[1] + 1; h[2] < 52; ++h[2])
        for (h[3] = h[2] + 1; h[3] < 52; ++h[3])
          for (int st = 0; st < 52; ++st) {
            if (st == h[0] || st == h[1] || st == h[2] || st == h[3]) continue;
            for (const bool isCrib : {false, true})
              if (!Same(h, st, isCrib, compared)) return compared;
          }
  return compared;
}

// All 12,994,800 hands in four shards of about equal size (split by the
// lowest card), so ctest can run them side by side.
class ScoreTableShard : public ::testing::TestWithParam<int> {};

constexpr int ShardStarts[5] = {0, 3, 7, 13, 49};

TEST_P(ScoreTableShard, EveryHandAndCribMatchesTheDirectCount) {
  const int k = GetParam();
  const int64_t compared = CompareAllHands(ShardStarts[k], ShardStarts[k + 1]);
  // How many hands have their lowest card in the shard: C(52 - c - 1, 3) x 48
  // for each lowest card c, times two (hand and crib).
  int64_t expected = 0;
  for (int c = ShardStarts[k]; c < ShardStarts[k + 1]; ++c) {
    const int64_t m = 51 - c;
    expected += m * (m - 1) * (m - 2) / 6 * 48 * 2;
  }
  EXPECT_EQ(compared, expected);
}

INSTANTIATE_TEST_SUITE_P(AllHands, ScoreTableShard, ::testing::Range(0, 4));

TEST(ScoreTable, ShardsCoverEveryHandOnce) {
  int64_t hands = 0;
  for (int c = ShardStarts[0]; c < ShardStarts[4]; ++c) {
    const int64_t m = 51 - c;
    hands += m * (m - 1) * (m - 2) / 6 * 48;
  }
  EXPECT_EQ(hands, 12994800);
}

// A card given twice is no real deal, but the table must still score what
// the direct count scores (up to five cards of a rank) and read nothing
// outside itself: every hand of one repeated card with every starter.
TEST(ScoreTable, RepeatedCardsMatchTheDirectCount) {
  int64_t compared = 0;
  for (int a = 0; a < 52; ++a)
    for (int b = 0; b < 52; ++b)
      for (int starter = 0; starter < 52; ++starter) {
        const THand4 shapes[3] = {{a, a, b, starter}, {a, b, a, a}, {b, a, a, a}};
        for (const THand4& h : shapes)
          for (const bool isCrib : {false, true})
            if (!Same(h, starter, isCrib, compared)) return;
      }
  EXPECT_EQ(compared, 52 * 52 * 52 * 3 * 2);
}

TEST(ScoreTable, RankPointsAreTheSuitFreePartOfEveryRankMultiset) {
  int multisets = 0;
  for (int a = 0; a < 13; ++a)
    for (int b = a; b < 13; ++b)
      for (int c = b; c < 13; ++c)
        for (int d = c; d < 13; ++d)
          for (int e = d; e < 13; ++e) {
            const THand4 h{MakeCard(a, 0), MakeCard(b, 1), MakeCard(c, 2), MakeCard(d, 3)};
            THandScore s;
            ScoreHandDirect(h, MakeCard(e, 1), false, s);
            const int expected = s.Fifteens + s.Pairs + s.Runs;
            // Any order of the five ranks names the same multiset.
            ASSERT_EQ(RankPoints(a, b, c, d, e), expected) << a << b << c << d << e;
            ASSERT_EQ(RankPoints(e, c, a, d, b), expected) << a << b << c << d << e;
            ++multisets;
          }
  EXPECT_EQ(multisets, 6188);  // C(17, 5), five of a kind included
  for (const int bad : {-1, 13, 1000}) {
    EXPECT_EQ(RankPoints(bad, 4, 4, 4, 10), 0);
    EXPECT_EQ(RankPoints(4, 4, 4, 10, bad), 0);
  }
}

// The computer players score thousands of hands between two frames.
TEST(ScoreTable, ScoringAllocatesNothing) {
  TRng rng;
  SetSeed(rng, 99);
  const long before = Allocations.load();
  int sum = 0;
  for (int k = 0; k < 10000; ++k) {
    const THand4 h{Next(rng, 52), Next(rng, 52), Next(rng, 52), Next(rng, 52)};
    sum += ScoreHand(h, Next(rng, 52), k % 2 == 1).Total;
    sum += RankPoints(Next(rng, 13), Next(rng, 13), Next(rng, 13), Next(rng, 13), Next(rng, 13));
  }
  EXPECT_EQ(Allocations.load(), before);
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace pegloft
