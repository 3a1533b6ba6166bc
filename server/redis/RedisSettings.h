// Where Redis is and how long the server waits for it.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

#include "server/redis/RedisBudget.h"

namespace pegloft::server {

struct TRedisSettings {
  std::string Host = "127.0.0.1";
  int Port = 6379;
  std::chrono::milliseconds ConnectTimeout{2000};
  // A command unanswered this long means Redis is gone: the connection is
  // dropped (failing every command on it) and made again.
  std::chrono::milliseconds ReplyTimeout{2000};
  // An idle connection asks PING this often, so a silent loss is noticed.
  std::chrono::milliseconds PingEvery{1000};
  std::chrono::milliseconds RetryFirst{50};  // pause before reconnecting, doubling
  std::chrono::milliseconds RetryMost{2000};
  std::size_t MaxWaiting = 100000;  // commands awaiting replies on one connection
  TRedisBounds Bounds;
};

using TRedisLog = std::function<void(const std::string&)>;

}  // namespace pegloft::server
