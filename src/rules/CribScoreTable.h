// The tables behind ScoreHand. Fifteens, pairs and runs depend only on the
// multiset of the five ranks, so they are counted once per multiset (by
// ScoreHandDirect, at start-up) and looked up; the flush and nobs are bit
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

// What the scorer needs of one card, in one word: bits 0-15 its rank's
// code, 16-23 its rank, 24-27 its suit as a bit, 28-31 that bit again when
// the card is a Jack. Four codes add up without a carry out of bit 15.
constexpr std::array<uint32_t, 52> MakeCardKeys() {
  std::array<uint32_t, 52> keys{};
  for (int card = 0; card < 52; ++card) {
    const uint32_t suitBit = 1u << CardSuit(card);
    const uint32_t jackBit = CardRank(card) == 10 ? suitBit : 0;
    keys[card] = RankCodes[CardRank(card)] | static_cast<uint32_t>(CardRank(card)) << 16 |
                 suitBit << 24 | jackBit << 28;
  }
  return keys;
}
inline constexpr std::array<uint32_t, 52> CardKeys = MakeCardKeys();

// The parts of a key.
constexpr uint32_t KeyRank(uint32_t key) { return key >> 16 & 0xFF; }
constexpr uint32_t KeySuit(uint32_t key) { return key >> 24 & 0x0F; }
constexpr uint32_t KeyJackSuit(uint32_t key) { return key >> 28; }

struct TTables {
  TTables();  // counts every entry with ScoreHandDirect
  // The code sum of a hand's four ranks -> the first entry of its row.
  std::array<uint16_t, KeyCount> RowOf;
  // Per row, one entry per starter rank, as bytes: fifteens, pairs, runs and
  // their sum (from the lowest byte up).
  std::array<uint32_t, RowCount * Ranks> Points;
};

// Built before main, ahead of every other static object of the program (its
// definition has the first initialisation priority), so no call ever finds it
// empty and a lookup needs no guard: a guard's slow path would make every
// caller's loop keep its values on the stack.
extern const TTables Tables;

// The entry for a hand's four keys and the starter's rank.
inline uint32_t RankEntry(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t starterRank) {
  return Tables.Points[Tables.RowOf[(a + b + c + d) & 0xFFFF] + starterRank];
}

}  // namespace pegloft::scoretable
