// Asks a Redis for PING on a connection of its own: the check a server
// makes at its start that the Redis it was given answers.
#pragma once

#include <chrono>
#include <string>

#include "server/redis/RedisSettings.h"

namespace pegloft::server {

// True when PONG came back within wait; else false with the reason.
bool RedisAnswers(const TRedisSettings& settings, std::chrono::milliseconds wait,
                  std::string& error);

}  // namespace pegloft::server
