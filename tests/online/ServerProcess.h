// The pegloft-server program, started by a test on 127.0.0.1 with a port the
// system picks and its own data folder. Its standard error goes to a file
// there (a pipe nobody reads could fill and stop it); the first line names
// the port.
#pragma once

#include <sys/types.h>

#include <string>

namespace pegloft::test {

class TServerProcess {
 public:
  explicit TServerProcess(int computerDelayMs = 100);
  ~TServerProcess();
  TServerProcess(const TServerProcess&) = delete;
  TServerProcess& operator=(const TServerProcess&) = delete;

  // 0 when the server did not start in time.
  int Port() const { return port_; }
  std::string Address() const { return "127.0.0.1:" + std::to_string(port_); }
  // SIGUSR1: the server cuts every game connection, keeping the rooms.
  void DropConnections();
  // SIGTERM (or, with kill, SIGKILL) and the exit status: 0 for a clean
  // stop, -1 for a killed or hung server.
  int Stop(bool kill = false);
  // Starts the program again on the same port and data folder (or, with
  // emptyData, a new empty one: every room is gone); false when it does not
  // say it listens in time.
  bool Restart(bool emptyData = false);
  std::string Log() const;

 private:
  bool Launch(const std::string& listen);

  int computerDelayMs_;
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int starts_ = 0;
  std::string data_;  // the data folder
};

}  // namespace pegloft::test
