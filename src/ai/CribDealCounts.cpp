/*
 * Adds finished deals to running totals, one deal at a time or one whole set of counts into
 * another. A deal's pegging events are replayed in order, because the race grids depend on who
 * reached a total first and not just on the final points. Totals too large for a table are counted
 * in its last cell, so no index leaves the arrays.
 */
#include "ai/CribDealCounts.h"

#include <algorithm>

namespace pegloft {

namespace {

int Capped(int points, int cap) { return std::clamp(points, 0, cap - 1); }

void AddGrid(TPegGrid& into, const TPegGrid& from) {
  for (int a = 0; a < PegCap; ++a)
    for (int b = 0; b < PegCap; ++b) into[a][b] += from[a][b];
}

template <size_t N>
void AddArray(std::array<int64_t, N>& into, const std::array<int64_t, N>& from) {
  for (size_t k = 0; k < N; ++k) into[k] += from[k];
}

}  // namespace

void CountDeal(TDealCounts& counts, bool heels, const std::vector<TPegEvent>& pegging, int poneHand,
               int dealerHand, int crib) {
  ++counts.Deals;
  counts.Heels += heels;
  int dealer = 0;
  int pone = 0;
  for (const TPegEvent& e : pegging) {
    int& mine = e.Dealer ? dealer : pone;
    const int other = e.Dealer ? pone : dealer;
    const int from = mine;
    // Once a side stands at PegCap - 1, further points leave its total unchanged and the loop
    // below adds nothing.
    mine = Capped(mine + e.Points, PegCap);
    // Every total this event reached first: the other side was at `other`,
    // so this side came first against every need above it.
    TPegGrid& first = e.Dealer ? counts.DealerFirst : counts.PoneFirst;
    // With the dealer at 2 and the pone at 1, a dealer's 2 raises DealerFirst[3..4][2..39]. Both
    // grids take the dealer's total as first index.
    for (int need = from + 1; need <= mine; ++need)
      for (int otherNeed = other + 1; otherNeed < PegCap; ++otherNeed)
        ++(e.Dealer ? first[need][otherNeed] : first[otherNeed][need]);
  }
  ++counts.Pegging[dealer][pone];
  ++counts.PoneHand[Capped(poneHand, ShowCap)];
  ++counts.DealerHand[Capped(dealerHand, ShowCap)];
  ++counts.Crib[Capped(crib, ShowCap)];
  ++counts.DealerShow[Capped(dealerHand + crib, DealerShowCap)];
}

void AddCounts(TDealCounts& into, const TDealCounts& from) {
  into.Deals += from.Deals;
  into.Heels += from.Heels;
  AddGrid(into.Pegging, from.Pegging);
  AddGrid(into.DealerFirst, from.DealerFirst);
  AddGrid(into.PoneFirst, from.PoneFirst);
  AddArray(into.PoneHand, from.PoneHand);
  AddArray(into.DealerHand, from.DealerHand);
  AddArray(into.Crib, from.Crib);
  AddArray(into.DealerShow, from.DealerShow);
}

}  // namespace pegloft
