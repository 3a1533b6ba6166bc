#include "tools/engines/HaproxyEngine.h"

#include <signal.h>

#include <fstream>
#include <thread>

namespace pegloft::engines {

THaproxyEngine::THaproxyEngine(std::string binary) : binary_(std::move(binary)) {}

THaproxyEngine::~THaproxyEngine() { Stop(); }

std::string THaproxyEngine::Write(const std::string& config) const {
  const auto path = folder_.Path() / "haproxy.cfg";
  std::ofstream(path) << config;
  return path.string();
}

bool THaproxyEngine::Check(const std::string& config) {
  const auto log = folder_.Path() / "check.log";
  std::filesystem::remove(log);
  if (RunToEnd({binary_, "-c", "-f", Write(config)}, log, {}, 30s) == 0) return true;
  error_ = LogTail(log);
  return false;
}

bool THaproxyEngine::Start(const std::function<std::string(int port)>& configFor, int port) {
  for (int attempt = 0; attempt < (port ? 1 : 5); ++attempt) {
    port_ = port ? port : FreeLoopbackPort();
    // -db: in the foreground, one process, its own output to the log.
    if (!process_.Start({binary_, "-db", "-f", Write(configFor(port_))}, Log())) {
      error_ = "cannot start " + binary_;
      return false;
    }
    const auto deadline = TSteady::now() + 20s;
    while (process_.Alive() && TSteady::now() < deadline) {
      if (!WaitForPort(port_, std::min(deadline, TSteady::now() + 200ms))) continue;
      if (!port) return true;
      // The front answers already through another: this one has bound it
      // too unless it gave up at once.
      std::this_thread::sleep_for(300ms);
      if (process_.Alive()) return true;
    }
    process_.Stop(SIGKILL);
  }
  error_ = "haproxy did not start:\n" + LogTail(Log());
  return false;
}

}  // namespace pegloft::engines
