// The C++ source of the shipped tables (src/ai/CribWinData.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ai/CribDealCounts.h"
#include "ai/CribKeepPegging.h"

namespace pegloft {

std::string WinDataText(const TDealCounts& counts, const std::vector<uint16_t>& win121,
                        const std::vector<uint16_t>& win61, const std::string& note);
// The C++ source of the shipped pegging by kept four (src/ai/CribKeepPegData.cpp).
std::string KeepPegDataText(const TKeepPegCounts& counts, const std::string& note);

}  // namespace pegloft
