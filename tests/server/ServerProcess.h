// A pegloft-server program started on 127.0.0.1 and a port of its choice,
// with a data folder of its own, read from its first line.
#pragma once

#include <string>
#include <vector>

#include "ProcessRun.h"
#include "tools/engines/EngineProcess.h"

namespace pegloft::server::testing {

class TServerProcess {
 public:
  // Runs PEGLOFT_SERVER_BIN with these options besides --listen and --data.
  explicit TServerProcess(const std::vector<std::string>& options = {});

  int Port() const { return port_; }
  // Its log lines since the last call (the first line excepted).
  std::vector<std::string> NewLogLines();
  // SIGTERM, then the exit code.
  int Stop() { return child_.Stop(); }
  // kill -9, as a crash or the out-of-memory killer would.
  void Kill() { child_.Stop(std::chrono::seconds(10), SIGKILL); }
  // SIGSTOP or SIGCONT: a server that hangs and comes back.
  void Freeze(bool frozen) { child_.Signal(frozen ? SIGSTOP : SIGCONT); }

 private:
  engines::TTempFolder data_{"pegloft-server-data"};
  TChild child_;
  int port_ = 0;
};

}  // namespace pegloft::server::testing
