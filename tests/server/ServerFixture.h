// An in-process server on 127.0.0.1 and a port the system picks, with its
// own data folder (Hall of Fame and journal) and a log the tests can read.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/net/Server.h"

namespace pegloft::server::testing {

class TTestServer {
 public:
  explicit TTestServer(const std::function<void(TServerOptions&)>& tweak = {},
                       const std::function<void(TServer&)>& before = {});
  ~TTestServer();

  int Port() const { return port_; }
  TServer& Server() { return *server_; }
  std::vector<std::string> Logs() const;
  // Log lines that hold text.
  int LogCount(const std::string& text) const;
  const std::filesystem::path& Dir() const { return dir_; }
  // Stops the server as SIGTERM does and starts a new one on the same port
  // and data folder, which reads back the rooms from the journal; between
  // runs while no server does.
  void Restart(const std::function<void()>& between = {});

 private:
  void Open();

  std::function<void(TServerOptions&)> tweak_;
  std::function<void(TServer&)> before_;
  std::filesystem::path dir_;
  std::unique_ptr<TServer> server_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> logs_;
};

}  // namespace pegloft::server::testing
