#include "ai/CribSeatView.h"

#include <algorithm>

namespace pegloft {

namespace {

bool Holds(const int* cards, int n, int card) {
  return std::find(cards, cards + n, card) != cards + n;
}

// Seats take consecutive deck cards from seat 0, so the seat's dealt cards
// are its slice of the deck. Taken only when it holds every card the seat
// kept: a position built by hand has no such deck.
void FindDealt(const TCribGame& game, int seat, TSeatView& view) {
  const int n = game.Players == 2 ? 6 : 5;
  const int* slice = game.Deck.data() + seat * n;
  const bool discarded = game.Discarded[seat];
  const int* own = discarded ? game.Kept[seat].data() : game.Hands[seat].data();
  const int ownCount = discarded ? 4 : game.HandCount[seat];
  for (int k = 0; k < ownCount; ++k)
    if (!Holds(slice, n, own[k])) return;
  std::copy(slice, slice + n, view.Dealt.begin());
  view.DealtCount = n;
  if (!discarded) return;
  int g = 0;
  for (int k = 0; k < n && g < 2; ++k)
    if (!Holds(own, 4, slice[k])) view.Given[g++] = slice[k];
}

}  // namespace

TSeatView SeeDeal(const TCribGame& game, int seat) {
  TSeatView view;
  view.Seat = seat;
  FindDealt(game, seat, view);
  std::array<bool, 52> seen{};
  for (int k = 0; k < view.DealtCount; ++k) seen[view.Dealt[k]] = true;
  for (int k = 0; k < game.HandCount[seat]; ++k) seen[game.Hands[seat][k]] = true;
  if (ValidCard(game.Starter)) seen[game.Starter] = true;
  const bool played = game.Phase == phPlay;
  for (int s = 0; s < game.Players && played; ++s) {
    if (!game.Discarded[s]) {
      // A position set up by hand: only the current count is known.
      for (int k = 0; k < game.PlayLen; ++k)
        if (game.PlayBy[k] == s && ValidCard(game.PlayCards[k])) {
          ++view.PlayedRanks[s][CardRank(game.PlayCards[k])];
          ++view.PlayedCount[s];
        }
      continue;
    }
    for (const int card : game.Kept[s]) {
      if (!ValidCard(card) || Holds(game.Hands[s].data(), game.HandCount[s], card)) continue;
      seen[card] = true;
      ++view.PlayedRanks[s][CardRank(card)];
      ++view.PlayedCount[s];
    }
  }
  for (int k = 0; k < game.PlayLen; ++k)
    if (ValidCard(game.PlayCards[k])) seen[game.PlayCards[k]] = true;
  for (int c = 0; c < 52; ++c)
    if (!seen[c]) {
      ++view.Unseen[CardRank(c)];
      ++view.UnseenCount;
    }
  return view;
}

}  // namespace pegloft
