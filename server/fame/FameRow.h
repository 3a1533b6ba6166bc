// A Hall of Fame entry read back from a database that hands out text (as
// PostgreSQL does): every field checked, so a damaged row is skipped
// rather than shown wrong.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "server/fame/FameStore.h"

namespace pegloft::server {

// rank, name, day, seed, players, teams, target, muggins, hand_no, is_crib,
// seat, c0, c1, c2, c3, starter, dealt_here: the order the stores select.
constexpr std::size_t FameRowFields = 17;
using TFameRow = std::array<std::string_view, FameRowFields>;

// False (entry unspecified) when a field is not what a stored entry holds.
bool FameEntryFromRow(const TFameRow& row, TFameEntry& entry);
// An entry's rank as text: a whole number from 1 up; false otherwise.
bool RankFromText(std::string_view text, int64_t& rank);

}  // namespace pegloft::server
