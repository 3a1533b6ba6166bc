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
  // The server ends at once (SIGKILL) and a new one starts on the same port
  // with an empty data folder: every room is gone. False when it did not.
  bool Restart();
  std::string Log() const;

 private:
  // Starts the program listening on port (0: any) and waits for its port.
  void Launch(int port);
  void Stop(int signal);

  int computerDelayMs_;
  std::string dir_;
  pid_t pid_ = -1;
  int port_ = 0;
  int runs_ = 0;
};

}  // namespace pegloft::test
