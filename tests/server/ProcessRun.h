// Runs a program with arguments, bounded in time, and collects its output.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace pegloft::server::testing {

struct TProcessResult {
  int ExitCode = -1;  // -1 when it had to be killed
  std::string Out;
  std::string Err;
};

TProcessResult RunProcess(const std::vector<std::string>& args,
                          std::chrono::milliseconds timeout = std::chrono::seconds(60));

// A program left running, whose standard error is read line by line.
class TChild {
 public:
  explicit TChild(const std::vector<std::string>& args);
  ~TChild();
  // The next line of standard error, or empty on timeout or end.
  std::string ErrLine(std::chrono::milliseconds timeout);
  // SIGTERM (or the signal given), then the exit code (-1 if it had to be
  // killed).
  int Stop(std::chrono::milliseconds timeout = std::chrono::seconds(20), int signal = SIGTERM);
  // Sends a signal and goes on (SIGSTOP, SIGCONT).
  void Signal(int signal);

 private:
  pid_t pid_ = -1;
  int err_ = -1;
  std::string pending_;
};

}  // namespace pegloft::server::testing
