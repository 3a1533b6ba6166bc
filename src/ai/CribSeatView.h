// What one seat knows during a deal: its own cards (the four it kept and the
// ones it gave the crib), the starter and every card played so far. Nothing
// here reads another seat's hidden cards: a seat's played cards are the
// difference between its kept four and its hand, both of which the table
// shows once the cards are down.
#pragma once

#include <array>

#include "rules/Crib.h"

namespace pegloft {

struct TSeatView {
  int Seat = 0;
  // The seat's own cards before the discard, when the deal can tell them
  // (hand-built positions cannot); Given are the ones that went to the crib.
  std::array<int, 6> Dealt{};
  int DealtCount = 0;
  std::array<int, 2> Given{NoCard, NoCard};
  // Cards each seat has played in this deal, by rank.
  std::array<std::array<int, 13>, 4> PlayedRanks{};
  std::array<int, 4> PlayedCount{};
  // Cards of each rank the seat has not seen anywhere.
  std::array<int, 13> Unseen{};
  int UnseenCount = 0;
};

TSeatView SeeDeal(const TCribGame& game, int seat);

}  // namespace pegloft
