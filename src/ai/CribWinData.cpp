// Placeholder until pegloft-wintable writes the tables.
#include "ai/CribWinData.h"

namespace pegloft {

const TClassCounts ShippedDealCounts{};
const uint16_t ShippedWin121[121 * 121] = {};
const uint16_t ShippedWin61[61 * 61] = {};

}  // namespace pegloft
