// The win-chance tables as shipped: written by pegloft-wintable (tools/wintable)
// from the Expert's own self-play, in CribWinData.cpp. Do not edit that file
// by hand; run the tool again.
#pragma once

#include <cstdint>

#include "ai/CribDealCounts.h"

namespace pegloft {

// What the deals of the last round of self-play scored.
extern const TDealCounts ShippedDealCounts;
// The dealer's chance at the start of a deal, out of WinScale, index
// dealer * target + pone, worked out from ShippedDealCounts.
extern const uint16_t ShippedWin121[121 * 121];
extern const uint16_t ShippedWin61[61 * 61];

}  // namespace pegloft
