// The hands another player may hold, as ranks (all the play looks at), each
// weighted by the card sets it stands for and by how likely a player is to
// have kept it.
#pragma once

#include <array>
#include <vector>

namespace pegloft {

struct TRankHand {
  std::array<int, 4> Ranks{};
  int Count = 0;
  double Weight = 0;
};

// How firmly a player is taken to have kept a good hand: a hand's weight
// grows by e^(KeepBelief x its average show).
constexpr double KeepBelief = 0.3;

// Average show of four ranks over the starter ranks left: how good a kept
// hand looks before the cut (suits left out).
double AverageShow(const std::array<int, 4>& ranks);

// Every multiset of k ranks the unseen cards can make (k = 0: the one empty
// hand). When the player's played cards and these make the four it kept,
// the keep's average show weighs in as well.
std::vector<TRankHand> OpponentHands(const std::array<int, 13>& unseen, int k,
                                     const std::array<int, 13>& played);

// At most `count` hands, drawn in proportion to their weights by systematic
// sampling (no generator): a hand heavier than the step may come more than
// once, and its weight is then the number of times.
std::vector<TRankHand> SampleHands(const std::vector<TRankHand>& all, int count);

}  // namespace pegloft
