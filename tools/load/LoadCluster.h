// Several pegloft-server instances sharing a Redis of their own, behind an
// HAProxy of their own configured as the shipped example: what the load
// tool measures with --instances N. The players connect to HAProxy; the
// figures are reported per instance, with Redis's beside them.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "LoadProcess.h"
#include "tools/engines/HaproxyEngine.h"
#include "tools/engines/PostgresEngine.h"
#include "tools/engines/RedisEngine.h"

namespace pegloft::load {

class TLoadCluster {
 public:
  // argv: one server's command line, listening on 127.0.0.1:0; each
  // instance gets --redis, a data folder and a log of its own; with
  // postgres, a PostgreSQL of their own for the Hall of Fame too.
  TLoadCluster(int instances, std::vector<std::string> argv, const std::vector<int>& cpus,
               const std::filesystem::path& dir, int connections, bool postgres);
  ~TLoadCluster();

  // Empty when every part runs, else what did not start.
  const std::string& Error() const { return error_; }
  // HAProxy's port, where the players connect.
  unsigned short Port() const {
    return haproxies_.empty() ? 0 : static_cast<unsigned short>(haproxies_.front()->Port());
  }
  // The instances' CPU seconds and resident memory, summed.
  double CpuSeconds() const;
  long RssKb() const;
  // Starts the figures of the measured time.
  void Mark();
  // kill -9 of the first instance (not started again); its CPU is kept.
  void KillOne();
  // SIGTERM to each instance in turn, started again on its port before
  // the next; pause between them.
  bool RestartEach(std::chrono::milliseconds pause);
  // Redis stopped and started again with what it kept; how long it was
  // away in ms.
  double RestartRedis();
  // The instances' PostgreSQL (with postgres): stopped, started again with
  // what it kept, and how to reach it.
  void StopPostgres();
  bool StartPostgres();
  std::string PostgresConnInfo() const;
  std::string PostgresError() const;
  // One line per instance and one for Redis over the measured seconds.
  std::vector<std::string> Report(double seconds, uint64_t moves) const;

 private:
  struct TPart {
    TInstance Instance;
    std::vector<std::string> Argv;
    double CpuAtMark = 0;
    double CpuBefore = 0;  // of processes of this instance killed or stopped
    int Restarts = 0;
  };
  bool StartPart(TPart& part);
  double HaproxyCpuSeconds() const;

  std::vector<int> cpus_;
  engines::TRedisEngine redis_{engines::TRedisSettings{true, "everysec"}};
  std::vector<std::unique_ptr<engines::THaproxyEngine>> haproxies_;
  std::optional<engines::TPostgresEngine> postgres_;
  std::vector<TPart> parts_;
  double redisCpuAtMark_ = 0;
  double haproxyCpuAtMark_ = 0;
  long long redisOpsAtMark_ = 0;
  std::string error_;
};

}  // namespace pegloft::load
