/*
 * Names cards and supplies the repeatable random numbers, a Lehmer generator whose state SetSeed
 * must set to nonzero, since zero would stay zero.
 */
#include "rules/CribCard.h"

#include <cstdlib>

namespace pegloft {

namespace {
constexpr int64_t Modulus = 2147483647;  // 2^31 - 1
constexpr int64_t Multiplier = 48271;
const char* const RankNames[13] = {"Ace", "2", "3",  "4",    "5",     "6",   "7",
                                   "8",   "9", "10", "Jack", "Queen", "King"};
const char* const SuitNames[4] = {"clubs", "diamonds", "hearts", "spades"};
}  // namespace

std::string CardName(int card) {
  if (!ValidCard(card)) return "";
  return std::string(RankNames[CardRank(card)]) + " of " + SuitNames[CardSuit(card)];
}

void SetSeed(TRng& rng, int32_t seed) {
  // Widened first because the lowest int32_t has no positive counterpart; a seed and its negative
  // give the same sequence.
  int64_t s = std::llabs(static_cast<int64_t>(seed)) % Modulus;
  rng.State = s == 0 ? 1 : s;
  Next(rng, 2);
  Next(rng, 2);
}

int Next(TRng& rng, int n) {
  rng.State = rng.State * Multiplier % Modulus;
  // A caller's empty range must not divide by zero: it gets 0, like n = 1.
  if (n <= 1) return 0;
  // State is at least 1, so subtracting 1 makes the range start at 0.
  return static_cast<int>((rng.State - 1) % n);
}

}  // namespace pegloft
