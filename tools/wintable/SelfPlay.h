// Two-player games of the Expert against itself, counting what every deal
// scores (TDealCounts) and how well the chances it was given foretold the
// winners.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "ai/CribExpert.h"
#include "ai/CribKeepPegging.h"

namespace pegloft {

struct TSelfPlayConfig {
  int Games = 1000;
  int Target = 121;
  int Seed = 1;
  int Threads = 1;
};

// Predicted chances at the start of every deal against what happened, in
// ten bins by the prediction (the dealer's chance).
struct TCalibration {
  std::array<int64_t, 10> Deals{};
  std::array<int64_t, 10> DealerWins{};
  std::array<double, 10> Predicted{};  // sum of the predictions
};

struct TSelfPlayResult {
  TDealCounts Counts;
  TCalibration Calibration;
  TKeepPegCounts Keeps{};
  int64_t Games = 0;
  std::string Failure;  // record of the first game in which a move was refused
};

// Points the side pegged with one move of the play. Without muggins the last
// card brings the show on at once and the pone's hand is scored with it:
// those points are the show's, not the play's.
int PeggedPoints(const TCribGame& before, const TCribGame& after, int side);

// Plays config.Games games with the Expert in both seats using `model`.
// Deals cut short by the end of a game are finished on a copy that plays on
// past the target, so every deal is counted whole. The calibration uses
// `chances` (none: left empty).
TSelfPlayResult SelfPlay(const TSelfPlayConfig& config, const TExpertModel& model,
                         const TWinChances* chances);

}  // namespace pegloft
