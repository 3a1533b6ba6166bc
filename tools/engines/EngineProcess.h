// One engine process (a database, a proxy) started for a test or the load
// tool: its own temporary folder, its output in a log file there, killed
// with its parent, stopped with a signal and a bounded wait.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pegloft::engines {

using namespace std::chrono_literals;
using TSteady = std::chrono::steady_clock;

// The account an engine runs as: nothing for the caller's own. PostgreSQL
// refuses to run as root, so a root caller hands it to this user.
struct TRunAs {
  uid_t Uid = 0;
  gid_t Gid = 0;
};
// The system user name's account when the caller is root, else nothing.
std::optional<TRunAs> UnprivilegedUser(const std::string& name);

// A folder under the temporary directory, removed with everything in it.
class TTempFolder {
 public:
  explicit TTempFolder(const std::string& prefix, const std::optional<TRunAs>& owner = {});
  ~TTempFolder();
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A port on 127.0.0.1 that was free a moment ago. Another process may take
// it before the engine binds it, so starters try again with a new one.
int FreeLoopbackPort();
// True once 127.0.0.1:port takes connections, before the deadline.
bool WaitForPort(int port, TSteady::time_point deadline);

// Runs a program to its end, output into log; its exit code, or -1 when it
// could not be started or ran past the timeout (then it is killed).
int RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& log,
             const std::optional<TRunAs>& as = {}, std::chrono::milliseconds timeout = 120s);

class TEngineProcess {
 public:
  TEngineProcess() = default;
  ~TEngineProcess() { Stop(); }
  TEngineProcess(const TEngineProcess&) = delete;
  TEngineProcess& operator=(const TEngineProcess&) = delete;

  // Starts args[0] (an absolute path) with its output appended to log.
  // deathSignal reaches it when the caller dies, so no engine outlives a
  // crashed or killed test.
  bool Start(const std::vector<std::string>& args, const std::filesystem::path& log,
             const std::optional<TRunAs>& as = {}, int deathSignal = 9);
  bool Alive();
  pid_t Pid() const { return pid_; }
  // Sends signal and waits for the end; SIGKILL once the wait runs out.
  // The exit code, or -1 when it was killed by a signal.
  int Stop(int signal = 15, std::chrono::milliseconds wait = 20s);

 private:
  pid_t pid_ = -1;
};

// The last lines of a log, for a failure message.
std::string LogTail(const std::filesystem::path& log, std::size_t bytes = 2000);

}  // namespace pegloft::engines
