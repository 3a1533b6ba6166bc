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
  // Cards each seat has played in this deal, by rank.
  std::array<std::array<int, 13>, 4> PlayedRanks{};
  // Cards of each rank the seat has not seen anywhere.
  std::array<int, 13> Unseen{};
};

TSeatView SeeDeal(const TCribGame& game, int seat);

}  // namespace pegloft
