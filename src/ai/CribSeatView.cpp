#include "ai/CribSeatView.h"

#include <algorithm>

namespace pegloft {

namespace {

bool Holds(const int* cards, int n, int card) {
  return std::find(cards, cards + n, card) != cards + n;
}

// Seats take consecutive deck cards from seat 0, so the seat's dealt cards
// (its crib cards among them) are its slice of the deck. Taken only when it
// holds every card the seat still has or kept: a position built by hand has
// no such deck.
void SeeOwnDeal(const TCribGame& game, int seat, std::array<bool, 52>& seen) {
  const int n = game.Players == 2 ? 6 : 5;
  const int* slice = game.Deck.data() + seat * n;
  const bool discarded = game.Discarded[seat];
  const int* own = discarded ? game.Kept[seat].data() : game.Hands[seat].data();
  const int ownCount = discarded ? 4 : game.HandCount[seat];
  for (int k = 0; k < ownCount; ++k)
    if (!Holds(slice, n, own[k])) return;
  for (int k = 0; k < n; ++k) seen[slice[k]] = true;
}

}  // namespace

TSeatView SeeDeal(const TCribGame& game, int seat) {
  TSeatView view;
  std::array<bool, 52> seen{};
  SeeOwnDeal(game, seat, seen);
  for (int k = 0; k < game.HandCount[seat]; ++k) seen[game.Hands[seat][k]] = true;
  if (ValidCard(game.Starter)) seen[game.Starter] = true;
  const bool played = game.Phase == phPlay;
  for (int s = 0; s < game.Players && played; ++s) {
    if (!game.Discarded[s]) {
      // A position set up by hand: only the current count is known.
      for (int k = 0; k < game.PlayLen; ++k)
        if (game.PlayBy[k] == s && ValidCard(game.PlayCards[k]))
          ++view.PlayedRanks[s][CardRank(game.PlayCards[k])];
      continue;
    }
    for (const int card : game.Kept[s]) {
      if (!ValidCard(card) || Holds(game.Hands[s].data(), game.HandCount[s], card)) continue;
      seen[card] = true;
      ++view.PlayedRanks[s][CardRank(card)];
    }
  }
  for (int k = 0; k < game.PlayLen; ++k)
    if (ValidCard(game.PlayCards[k])) seen[game.PlayCards[k]] = true;
  for (int c = 0; c < 52; ++c)
    if (!seen[c]) ++view.Unseen[CardRank(c)];
  return view;
}

}  // namespace pegloft
