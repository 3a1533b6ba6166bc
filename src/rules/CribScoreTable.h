// The tables behind ScoreHand. Fifteens, pairs and runs depend only on the
// multiset of the five ranks, so they are counted once per multiset (by
// ScoreHandDirect, on first use) and looked up; the flush and nobs are bit
// tests on suits. Inline, so the computer players' loops pay no call.
#pragma once

#include <array>
#include <cstdint>

#include "rules/CribCard.h"

namespace pegloft::scoretable {

constexpr int Ranks = 13;

// Codes whose sums over any four ranks (repeats allowed) all differ, found by
// a greedy search: the sum of a hand's four codes names its rank multiset
// whatever the order of the cards, in a key below 4 * 13663 = 54652.
constexpr std::array<uint16_t, Ranks> RankCodes = {0,   1,    5,    21,   55,   153,  368,
                                                   856, 1424, 2603, 4967, 8194, 13663};
constexpr int KeyCount = 4 * RankCodes[Ranks - 1] + 1;
constexpr int RowCount = 1820;  // multisets of four ranks out of thirteen: C(16, 4)

// What the scorer needs of one card. Suits: bit (suit) in the low nibble, and
// the same bit in the high nibble when the card is a Jack.
struct TCardKey {
  uint16_t Code;
  uint8_t Rank;
  uint8_t Suits;
};

constexpr std::array<TCardKey, 52> MakeCardKeys() {
  std::array<TCardKey, 52> keys{};
  for (int card = 0; card < 52; ++card) {
    const int suitBit = 1 << CardSuit(card);
    const int jackBit = CardRank(card) == 10 ? suitBit << 4 : 0;
    keys[card] = {RankCodes[CardRank(card)], static_cast<uint8_t>(CardRank(card)),
                  static_cast<uint8_t>(suitBit | jackBit)};
  }
  return keys;
}
inline constexpr std::array<TCardKey, 52> CardKeys = MakeCardKeys();

struct TTables {
  TTables();  // counts every entry with ScoreHandDirect
  // The code sum of a hand's four ranks -> the first entry of its row.
  std::array<uint16_t, KeyCount> RowOf;
  // Per row, one entry per starter rank, as bytes: fifteens, pairs, runs and
  // their sum (from the lowest byte up).
  std::array<uint32_t, RowCount * Ranks> Points;
};

// Built on the first call; C++ makes that thread-safe, and every later call
// costs one test of the guard.
inline const TTables& Tables() {
  static const TTables tables;
  return tables;
}

inline uint32_t RankEntry(const TCardKey& a, const TCardKey& b, const TCardKey& c,
                          const TCardKey& d, int starterRank) {
  const TTables& t = Tables();
  return t.Points[t.RowOf[a.Code + b.Code + c.Code + d.Code] + starterRank];
}

}  // namespace pegloft::scoretable
