// haproxy with a configuration of the caller's, in the foreground, on a
// free 127.0.0.1 port for its front.
#pragma once

#include <functional>
#include <string>

#include "tools/engines/EngineProcess.h"

namespace pegloft::engines {

class THaproxyEngine {
 public:
  explicit THaproxyEngine(std::string binary = "/usr/sbin/haproxy");
  ~THaproxyEngine();

  // haproxy -c on the configuration; false with its complaint in Error().
  bool Check(const std::string& config);
  // Starts haproxy with configFor(port), trying a few free ports (or on
  // port alone: several haproxy share one front, which they bind with
  // SO_REUSEPORT), and waits until the front takes connections.
  bool Start(const std::function<std::string(int port)>& configFor, int port = 0);
  void Stop() { process_.Stop(15, 10s); }
  bool Running() { return process_.Alive(); }

  int Port() const { return port_; }
  pid_t Pid() const { return process_.Pid(); }
  const std::string& Error() const { return error_; }
  const std::filesystem::path& Folder() const { return folder_.Path(); }
  std::filesystem::path Log() const { return folder_.Path() / "haproxy.log"; }

 private:
  std::string Write(const std::string& config) const;

  std::string binary_;
  TTempFolder folder_{"pegloft-haproxy"};
  TEngineProcess process_;
  int port_ = 0;
  std::string error_;
};

}  // namespace pegloft::engines
