#include "tools/engines/EngineProcess.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace pegloft::engines {

namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  return addr;
}

// In the child: become the engine's user, die with the parent, exec.
[[noreturn]] void ExecChild(const std::vector<std::string>& args, int logFd,
                            const std::optional<TRunAs>& as, int deathSignal, pid_t parent) {
  const int devnull = open("/dev/null", O_RDONLY);
  dup2(devnull, 0);
  dup2(logFd, 1);
  dup2(logFd, 2);
  // Nothing else of the caller's: a load tool's thousands of sockets would
  // count against the engine's own limit (PostgreSQL then refuses to
  // start) and keep connections the caller closed open.
  close_range(3, ~0U, 0);
  // Its own process group: a terminal's Ctrl+C goes to the test, which
  // then stops the engine in order.
  setpgid(0, 0);
  // Every path it gets is absolute; the caller's folder may be closed to
  // the engine's user, and PostgreSQL's programs refuse to start there.
  if (chdir("/") != 0) _exit(126);
  if (as && (setgroups(0, nullptr) != 0 || setgid(as->Gid) != 0 || setuid(as->Uid) != 0))
    _exit(126);
  // Set after the change of user, which clears it.
  prctl(PR_SET_PDEATHSIG, deathSignal);
  if (getppid() != parent) _exit(125);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  _exit(127);
}

pid_t Spawn(const std::vector<std::string>& args, const std::filesystem::path& log,
            const std::optional<TRunAs>& as, int deathSignal) {
  if (args.empty()) return -1;
  const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return -1;
  if (as && fchown(fd, as->Uid, as->Gid) != 0) {
    close(fd);
    return -1;
  }
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(args, fd, as, deathSignal, parent);
  close(fd);
  return pid;
}

// Waits for pid until the deadline; false when it still runs.
bool Reap(pid_t pid, TSteady::time_point deadline, int& status) {
  while (true) {
    const pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid || r < 0) return true;
    if (TSteady::now() >= deadline) return false;
    std::this_thread::sleep_for(10ms);
  }
}

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

std::optional<TRunAs> UnprivilegedUser(const std::string& name) {
  if (geteuid() != 0) return std::nullopt;
  const passwd* pw = getpwnam(name.c_str());
  if (!pw) return TRunAs{65534, 65534};  // nobody
  return TRunAs{pw->pw_uid, pw->pw_gid};
}

TTempFolder::TTempFolder(const std::string& prefix, const std::optional<TRunAs>& owner) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  if (!mkdtemp(pattern.data())) return;
  path_ = pattern;
  if (owner && chown(path_.c_str(), owner->Uid, owner->Gid) != 0) path_.clear();
}

TTempFolder::~TTempFolder() {
  std::error_code ignored;
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = Loopback(0);
  socklen_t len = sizeof addr;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0)
    port = ntohs(addr.sin_port);
  close(fd);
  return port;
}

bool WaitForPort(int port, TSteady::time_point deadline) {
  const sockaddr_in addr = Loopback(port);
  do {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
    close(fd);
    if (ok) return true;
    std::this_thread::sleep_for(20ms);
  } while (TSteady::now() < deadline);
  return false;
}

int RunToEnd(const std::vector<std::string>& args, const std::filesystem::path& log,
             const std::optional<TRunAs>& as, std::chrono::milliseconds timeout) {
  const pid_t pid = Spawn(args, log, as, SIGKILL);
  if (pid < 0) return -1;
  int status = 0;
  if (Reap(pid, TSteady::now() + timeout, status)) return ExitCode(status);
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

bool TEngineProcess::Start(const std::vector<std::string>& args, const std::filesystem::path& log,
                           const std::optional<TRunAs>& as, int deathSignal) {
  Stop(SIGKILL);
  pid_ = Spawn(args, log, as, deathSignal);
  return pid_ > 0;
}

bool TEngineProcess::Alive() {
  if (pid_ <= 0) return false;
  int status = 0;
  if (waitpid(pid_, &status, WNOHANG) == 0) return true;
  pid_ = -1;
  return false;
}

int TEngineProcess::Stop(int signal, std::chrono::milliseconds wait) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  kill(pid_, SIGCONT);  // a stopped process takes its signal only once running
  int status = 0;
  if (!Reap(pid_, TSteady::now() + wait, status)) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status, 0);
  }
  pid_ = -1;
  return ExitCode(status);
}

std::string LogTail(const std::filesystem::path& log, std::size_t bytes) {
  std::ifstream in(log, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  const std::string text = s.str();
  return text.size() > bytes ? text.substr(text.size() - bytes) : text;
}

}  // namespace pegloft::engines
