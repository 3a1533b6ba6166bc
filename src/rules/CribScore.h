// Pure scoring: the show value of a hand or crib, pegging points, and the
// spoken explanation of a count.
#pragma once

#include <array>
#include <string>

#include "rules/CribCard.h"
#include "rules/CribScoreTable.h"

namespace pegloft {

using THand4 = std::array<int, 4>;

struct THandScore {
  int Fifteens = 0;
  int Pairs = 0;
  int Runs = 0;
  int Flush = 0;
  int Nobs = 0;
  int Total = 0;
};

enum TExplainKind { exFifteen, exPair, exRun, exFlush, exNobs };

struct TExplainItem {
  TExplainKind Kind = exFifteen;
  int Cards = 0;  // bit i for card i: bits 0..3 the hand, bit 4 the starter
  int Points = 0;
  int Running = 0;
  std::string Text;
};

struct THandExplain {
  static constexpr int MaxItems = 32;
  int Count = 0;
  std::array<TExplainItem, MaxItems> Items;
  int Total = 0;
};

// Allocates nothing: the computer players call it millions of times. Reads
// fifteens, pairs and runs from a table of every multiset of five ranks; a
// card outside 0..51 scores 0. Defined below.
inline void ScoreHand(const THand4& hand, int starter, bool isCrib, THandScore& score);
inline THandScore ScoreHand(const THand4& hand, int starter, bool isCrib) {
  THandScore s;
  ScoreHand(hand, starter, isCrib, s);
  return s;
}
// The same scores, each component counted from the cards: the source of
// ScoreHand's table and the reference it is checked and timed against.
void ScoreHandDirect(const THand4& hand, int starter, bool isCrib, THandScore& score);
// Fifteens, pairs and runs of five ranks (0..12, in any order; a rank may
// repeat up to five times): the part of a show that suits never touch.
// 0 when a rank is out of range.
int RankPoints(int r0, int r1, int r2, int r3, int r4);
// cards[0..n-1] is the current count, the card just played last; count is
// the running total after it.
int PlayPoints(const int* cards, int n, int count);
void ExplainHand(const THand4& hand, int starter, bool isCrib, THandExplain& explain);
std::string ExplainText(const THandExplain& explain, int maxItems);

inline void ScoreHand(const THand4& hand, int starter, bool isCrib, THandScore& score) {
  const auto valid = [](int card) -> unsigned { return static_cast<unsigned>(card) < 52u; };
  if (!(valid(hand[0]) & valid(hand[1]) & valid(hand[2]) & valid(hand[3]) & valid(starter)))
      [[unlikely]] {
    score = THandScore{};
    return;
  }
  using namespace scoretable;
  const uint32_t a = CardKeys[hand[0]];
  const uint32_t b = CardKeys[hand[1]];
  const uint32_t c = CardKeys[hand[2]];
  const uint32_t d = CardKeys[hand[3]];
  const uint32_t e = CardKeys[starter];
  const uint32_t points = RankEntry(a, b, c, d, KeyRank(e));
  score.Fifteens = static_cast<int>(points & 0xFF);
  score.Pairs = static_cast<int>(points >> 8 & 0xFF);
  score.Runs = static_cast<int>(points >> 16 & 0xFF);
  // Four hand cards of one suit score 4 in a hand and nothing in a crib; one
  // more point, or all 5 in a crib, when the starter shares the suit.
  const uint32_t flushSuit = KeySuit(a & b & c & d);
  const int four = flushSuit != 0;
  const int five = (flushSuit & KeySuit(e)) != 0;
  score.Flush = four * (isCrib ? 0 : 4) + five * (isCrib ? 5 : 1);
  // A hand Jack of the starter's suit.
  score.Nobs = (KeyJackSuit(a | b | c | d) & KeySuit(e)) != 0;
  score.Total = static_cast<int>(points >> 24) + score.Flush + score.Nobs;
}

}  // namespace pegloft
