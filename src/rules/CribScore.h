// Pure scoring: the show value of a hand or crib, pegging points, and the
// spoken explanation of a count.
#pragma once

#include <array>
#include <string>

#include "rules/CribCard.h"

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

// Allocates nothing: the computer players call it millions of times.
void ScoreHand(const THand4& hand, int starter, bool isCrib, THandScore& score);
inline THandScore ScoreHand(const THand4& hand, int starter, bool isCrib) {
  THandScore s;
  ScoreHand(hand, starter, isCrib, s);
  return s;
}
// cards[0..n-1] is the current count, the card just played last; count is
// the running total after it.
int PlayPoints(const int* cards, int n, int count);
void ExplainHand(const THand4& hand, int starter, bool isCrib, THandExplain& explain);
std::string ExplainText(const THandExplain& explain, int maxItems);

}  // namespace pegloft
