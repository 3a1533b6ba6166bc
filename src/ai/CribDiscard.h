// The exact worth of every discard a player can make, for the learner's
// narration and pegloft-analyse. The model: the starter is any card the
// player cannot see, each equally likely; the rest of the crib (the other
// players' discards and, with three players, the card the deck adds) is any
// set of the remaining unseen cards, each equally likely. Every starter and
// every completion is counted, none sampled.
#pragma once

#include <array>
#include <cstdint>

#include "rules/CribScore.h"

namespace pegloft {

struct TDiscardValue {
  std::array<int, 2> Given{NoCard, NoCard};  // Given[1] is NoCard when one card is given
  THand4 Kept{};
  // Exact sums over every case; divided by TDiscardAnalysis::HandCases or
  // CribCases they are the expectations below.
  int64_t HandSum = 0;
  int64_t CribSum = 0;
  // Hand ± crib over Denominator, for exact comparisons.
  int64_t NetSum = 0;
  int HandMin = 0;
  int HandMax = 0;
  double Hand = 0;
  double Crib = 0;  // the crib's worth, whoever owns it
  double Net = 0;   // Hand + Crib when the crib is the player's side's, else Hand - Crib
};

struct TDiscardAnalysis {
  int Players = 2;
  bool OwnCrib = false;
  int Held = 0;
  std::array<int, 6> Cards{};
  int64_t HandCases = 0;    // starters
  int64_t CribCases = 0;    // starters x completions of the crib
  int64_t Denominator = 0;  // of every NetSum
  // In the order of the hand (first index, then second); see SortByNet.
  std::array<TDiscardValue, 15> Options;
  int Count = 0;
};

// The cards a player holds before the discard: six with two players, five
// with three or four. ownCrib: the crib belongs to the player or the
// player's partner. False (and an empty analysis) for a wrong number of
// players or cards, a card outside 0..51 or a card given twice.
bool AnalyseDiscard(const int* cards, int held, int players, bool ownCrib,
                    TDiscardAnalysis& analysis);
// Best net value first; equal values keep the hand's order.
void SortByNet(TDiscardAnalysis& analysis);
// The option that gives the cards a and b (b = NoCard: a alone), in any
// order; -1 when there is none.
int FindDiscard(const TDiscardAnalysis& analysis, int a, int b);

}  // namespace pegloft
