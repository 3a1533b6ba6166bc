// What a run with the server killed on the way tells: the games in play at
// the kill and how many finished since, the moves clients had seen that
// came back changed or not at all, moves of a seat's own it never sent,
// and how long until play resumed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LoadClient.h"

namespace pegloft::load {

struct TRestartFigures {
  uint64_t Lost = 0;
  uint64_t NotSent = 0;
  std::vector<std::string> Notes;
};

// Adds up what the players noted after the event ("the kill", ...);
// listeningMs: when a killed server listened again, 0 if none was.
TRestartFigures RestartFigures(std::vector<std::unique_ptr<TThreadStats>>& stats,
                               const TLoadShared& shared, const std::string& event,
                               double listeningMs);

}  // namespace pegloft::load
