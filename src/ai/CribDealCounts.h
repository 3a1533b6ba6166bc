// What two-player deals score, counted over many deals of self-play: his
// heels, the points each side pegs and the race between them, the pone's
// hand, the dealer's hand, the crib, and the dealer's hand and crib together.
// The win-chance table is worked out from these counts alone.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pegloft {

// Points one side pegs in one deal: 0..PegCap-1, more counted as PegCap-1.
constexpr int PegCap = 40;
// A hand or a crib: 0..29.
constexpr int ShowCap = 30;
// The dealer's hand and crib together: 0..58.
constexpr int DealerShowCap = 2 * ShowCap - 1;

using TPegGrid = std::array<std::array<int64_t, PegCap>, PegCap>;

struct TDealCounts {
  int64_t Deals = 0;
  int64_t Heels = 0;  // deals whose starter was a Jack
  // [dealer points][pone points] pegged in the deal.
  TPegGrid Pegging{};
  // [a][b]: deals in which the dealer's pegging reached a points while the
  // pone's was still below b; PoneFirst the other way round (a, b >= 1).
  TPegGrid DealerFirst{};
  TPegGrid PoneFirst{};
  std::array<int64_t, ShowCap> PoneHand{};
  std::array<int64_t, ShowCap> DealerHand{};
  std::array<int64_t, ShowCap> Crib{};
  std::array<int64_t, DealerShowCap> DealerShow{};
};

// One side's pegging in a deal, in the order the points came.
struct TPegEvent {
  bool Dealer = false;
  int Points = 0;
};

// Adds one whole deal.
void CountDeal(TDealCounts& counts, bool heels, const std::vector<TPegEvent>& pegging, int poneHand,
               int dealerHand, int crib);
void AddCounts(TDealCounts& into, const TDealCounts& from);

}  // namespace pegloft
