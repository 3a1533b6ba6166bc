// A redis-server of its own on 127.0.0.1: a free port, a temporary folder,
// no persistence unless asked for.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/engines/EngineProcess.h"

namespace pegloft::engines {

struct TRedisSettings {
  bool Persist = false;          // an append-only file
  std::string Fsync = "always";  // when it reaches the disk: always, everysec
  std::string Binary = "/usr/bin/redis-server";
};

class TRedisEngine {
 public:
  explicit TRedisEngine(TRedisSettings settings = {});
  ~TRedisEngine();

  // Starts it (on a new free port the first time, on the same one after a
  // Stop) and waits until it answers PING; false with Error() set. extra:
  // options of redis-server for this start alone.
  bool Start(const std::vector<std::string>& extra = {});
  // SIGTERM, or SIGKILL when hard, with a bounded wait.
  void Stop(bool hard = false);
  bool Running() { return process_.Alive(); }
  // SIGSTOP or SIGCONT: a Redis that holds its connections but answers
  // nothing, as a hung machine would.
  void Freeze(bool frozen);

  int Port() const { return port_; }
  pid_t Pid() const { return process_.Pid(); }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  const std::string& Error() const { return error_; }
  std::filesystem::path Log() const { return folder_.Path() / "redis.log"; }

 private:
  bool StartOn(int port, const std::vector<std::string>& extra);

  TRedisSettings settings_;
  TTempFolder folder_{"pegloft-redis"};
  TEngineProcess process_;
  int port_ = 0;
  std::string error_;
};

// True once 127.0.0.1:port answers PING with PONG, before the deadline.
bool RedisAnswersPing(int port, TSteady::time_point deadline);

}  // namespace pegloft::engines
