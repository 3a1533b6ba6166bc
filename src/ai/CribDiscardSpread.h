// The whole spread of one discard's points, not only their averages: how
// often the kept hand and the crib make each total together, over every
// starter and every set of cards the others could give the crib (the model
// of CribDiscard.h, nothing sampled).
#pragma once

#include <array>
#include <cstdint>

#include "ai/CribDealCounts.h"

namespace pegloft {

struct TDiscardSpread {
  // [starter is a Jack][hand points][crib points]: the number of cases.
  std::array<std::array<std::array<int64_t, ShowCap>, ShowCap>, 2> Ways{};
  int64_t Cases = 0;
};

// The seat's cards before the discard (six with two players, five with
// three or four); i and j the cards given (j = -1 with one). False for a
// hand or a discard that cannot be.
bool SpreadDiscard(const int* cards, int held, int players, int i, int j, TDiscardSpread& spread);

}  // namespace pegloft
