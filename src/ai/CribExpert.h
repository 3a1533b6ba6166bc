// The Expert, the seventh computer player: discards by the chance of winning
// from the exact worth of every discard, and plays each card by searching
// the rest of the play over the hands the others can still hold. Far from
// the end of a game chances follow points, so it plays for points there.
#pragma once

#include <array>

#include "ai/CribDiscard.h"
#include "ai/CribKeepPegging.h"
#include "ai/CribWinChance.h"
#include "rules/Crib.h"

namespace pegloft {

// What the Expert knows beyond the rules: the win chances of two-player
// games (none for a target without a table) and what kept fours peg (none:
// every keep pegs like the average deal).
struct TExpertModel {
  const TWinChances* Chances121 = nullptr;
  const TWinChances* Chances61 = nullptr;
  const TKeepPegCounts* KeepPegging = nullptr;

  const TWinChances* ChancesFor(const TCribGame& game) const;
};

// The model built from the shipped tables.
const TExpertModel& ShippedExpertModel();
// A model without tables: points only.
const TExpertModel& PointsOnlyModel();

// A side within this many points of the target may win in this deal or the
// next: from there on the Expert weighs chances instead of points.
constexpr int ChanceZone = 45;
bool NearTheEnd(const TCribGame& game);

// The chance of winning after each discard of the analysis (in its order),
// two players: the seat deals when `dealer`; the scores as the deal begins;
// the play's points moved by what each keep pegs (keeps, if given).
std::array<double, 15> DiscardChances(const TDiscardAnalysis& analysis, int dealerScore,
                                      int poneScore, bool dealer, const TWinChances& chances,
                                      const TKeepPegCounts* keeps);

// As ChooseDiscard and ChoosePlay (CribAI.h) for the Expert.
void ExpertDiscard(const TCribGame& game, int seat, const TExpertModel& model, int& i, int& j);
int ExpertPlay(const TCribGame& game, int seat, TRng& rng, const TExpertModel& model);

}  // namespace pegloft
