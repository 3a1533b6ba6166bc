// What a run with the server killed on the way tells: the games in play at
// the kill and how many finished since, the moves clients had seen that
// came back changed or not at all, moves of a seat's own it never sent,
// and how long until play resumed.
#pragma once

#include <memory>
#include <vector>

#include "LoadClient.h"

namespace pegloft::load {

// Prints the figures; true when no move was lost or made twice.
bool PrintRestartReport(std::vector<std::unique_ptr<TThreadStats>>& stats,
                        const TLoadShared& shared, double listeningMs);

}  // namespace pegloft::load
