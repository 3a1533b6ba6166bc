/*
 * Lists the rank hands a player may still hold, weights them by the card sets behind them, and
 * thins a long list to a fixed number of draws. Ranks are picked in rising order, repeats allowed,
 * so each multiset comes up once. The weights are relative and do not sum to 1.
 */
#include "ai/CribOpponentHands.h"

#include <cmath>

#include "rules/CribScore.h"

namespace pegloft {

double AverageShow(const std::array<int, 4>& ranks) {
  std::array<int, 13> left;
  left.fill(4);
  for (const int r : ranks) --left[r];
  double sum = 0;
  int cards = 0;
  for (int r = 0; r < 13; ++r) {
    sum += left[r] * RankPoints(ranks[0], ranks[1], ranks[2], ranks[3], r);
    cards += left[r];
  }
  return sum / cards;
}

std::vector<TRankHand> OpponentHands(const std::array<int, 13>& unseen, int k,
                                     const std::array<int, 13>& played) {
  std::vector<TRankHand> hands;
  if (k == 0) return {TRankHand{{}, 0, 1.0}};  // played out: one hand, and it is empty
  if (k < 0 || k > 4) return hands;
  std::array<int, 4> ranks{};
  std::array<int, 4> keep{};
  int fixed = 0;
  for (int r = 0; r < 13; ++r)
    for (int m = 0; m < played[r] && fixed < 4; ++m) keep[fixed++] = r;
  // The show is judged only when played and held ranks fill all four places of keep; otherwise the
  // weight is just the number of card sets.
  const bool judgeKeep = fixed + k == 4;
  auto visit = [&](auto&& self, int depth, int from, double ways) -> void {
    if (depth == k) {
      double w = ways;
      if (judgeKeep) {
        for (int m = 0; m < k; ++m) keep[fixed + m] = ranks[m];
        w *= std::exp(KeepBelief * AverageShow(keep));
      }
      hands.push_back({ranks, k, w});
      return;
    }
    for (int r = from; r < 13; ++r) {
      // Earlier picks of the same rank use up its unseen cards. With 4 unseen, the first pick
      // multiplies ways by 4 / 1 and the second by 3 / 2, which gives the 6 possible pairs.
      int same = 0;
      for (int m = 0; m < depth; ++m) same += ranks[m] == r;
      if (same >= unseen[r]) continue;
      ranks[depth] = r;
      // One more card of rank r among its unseen ones.
      self(self, depth + 1, r, ways * (unseen[r] - same) / (same + 1));
    }
  };
  visit(visit, 0, 0, 1.0);
  return hands;
}

std::vector<TRankHand> SampleHands(const std::vector<TRankHand>& all, int count) {
  if (static_cast<int>(all.size()) <= count) return all;
  double total = 0;
  for (const TRankHand& h : all) total += h.Weight;
  std::vector<TRankHand> out;
  const double step = total / count;
  // Draws fall in the middle of each step. For a total of 10 and a count of 5 they are at 1, 3, 5,
  // 7 and 9, so a first hand of weight 4 is hit twice.
  double next = step / 2;
  double run = 0;
  int drawn = 0;
  for (const TRankHand& h : all) {
    run += h.Weight;
    int hits = 0;
    while (next < run && drawn < count) {
      ++hits;
      ++drawn;
      next += step;
    }
    if (hits > 0) out.push_back({h.Ranks, h.Count, static_cast<double>(hits)});
  }
  return out;
}

}  // namespace pegloft
