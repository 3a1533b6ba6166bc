// The settings a room takes, as "config" sets them and its journal keeps
// them.
#pragma once

#include "server/protocol/ServerLine.h"

namespace pegloft::server {

// Why these settings cannot be used, in the words the host reads; null
// when they are fine.
const char* SettingsProblem(const TRoomConfig& config);

}  // namespace pegloft::server
