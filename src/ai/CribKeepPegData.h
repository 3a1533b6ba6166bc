// What kept fours pegged, by class, as shipped: written by pegloft-wintable
// (tools/wintable, --keep-out) from the Expert's own self-play, in
// CribKeepPegData.cpp. Do not edit that file by hand; run the tool again.
#pragma once

#include "ai/CribKeepPegging.h"

namespace pegloft {

extern const TKeepPegCounts ShippedKeepPegCounts;

}  // namespace pegloft
