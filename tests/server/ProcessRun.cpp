/*
 * Runs other programs for the tests, either to their end with stdout and stderr collected, or as a
 * child kept running while a test reads its stderr line by line. Both ways start the program
 * through Spawn and end in Reap, which kills a child that outlives its deadline. Reap gives -1 for
 * a child that was killed or died of a signal.
 */
#include "ProcessRun.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace pegloft::server::testing {

namespace {

using TSteady = std::chrono::steady_clock;

// A negative descriptor leaves that stream as inherited. execv searches no PATH, so args[0] must
// be a path.
pid_t Spawn(const std::vector<std::string>& args, int out, int err) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (out >= 0) dup2(out, 1);
    if (err >= 0) dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only if execv failed; _exit skips the exit handlers and stdio buffers copied from
    // the parent.
    _exit(127);
  }
  return pid;
}

// Waits for the child until the deadline; kills it after that.
int Reap(pid_t pid, TSteady::time_point deadline) {
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (TSteady::now() > deadline) {
      kill(pid, SIGKILL);
      // Blocks until the killed child is collected, so no zombie stays behind.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TProcessResult RunProcess(const std::vector<std::string>& args, std::chrono::milliseconds timeout) {
  int out[2], err[2];
  TProcessResult r;
  if (pipe(out) != 0 || pipe(err) != 0) return r;
  const pid_t pid = Spawn(args, out[1], err[1]);
  // While the parent held a write end, read could never report end of file.
  close(out[1]);
  close(err[1]);
  const auto deadline = TSteady::now() + timeout;
  pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  int open = 2;
  while (open > 0 && TSteady::now() < deadline) {
    if (poll(p, 2, 200) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[4096];
      const ssize_t n = read(p[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(p[i].fd);
        // poll skips negative descriptors, so a finished stream stays out of later rounds.
        p[i].fd = -1;
        --open;
      } else {
        (i == 0 ? r.Out : r.Err).append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  for (const auto& q : p)
    if (q.fd >= 0) close(q.fd);
  // One deadline covers both phases: of 20 s, reading for 15 leaves 5 to exit.
  r.ExitCode = Reap(pid, deadline);
  return r;
}

TChild::TChild(const std::vector<std::string>& args) {
  int err[2];
  if (pipe(err) != 0) return;
  const int devnull = open("/dev/null", O_WRONLY);
  pid_ = Spawn(args, devnull, err[1]);
  close(devnull);
  close(err[1]);
  err_ = err[0];
}

TChild::~TChild() {
  Stop();
  if (err_ >= 0) close(err_);
}

std::string TChild::ErrLine(std::chrono::milliseconds timeout) {
  const auto deadline = TSteady::now() + timeout;
  while (pending_.find('\n') == std::string::npos && TSteady::now() < deadline) {
    pollfd p{err_, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[1024];
    const ssize_t n = read(err_, buf, sizeof buf);
    if (n <= 0) break;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
  const std::size_t nl = pending_.find('\n');
  if (nl == std::string::npos) return "";
  std::string line = pending_.substr(0, nl);
  // Text past the newline waits for the next call: "a\nb" returns "a" and keeps "b".
  pending_.erase(0, nl + 1);
  return line;
}

void TChild::Signal(int signal) {
  if (pid_ > 0) kill(pid_, signal);
}

int TChild::Stop(std::chrono::milliseconds timeout, int signal) {
  if (pid_ <= 0) return -1;
  kill(pid_, signal);
  const int code = Reap(pid_, TSteady::now() + timeout);
  // Makes a later Signal or the destructor's Stop do nothing, as the system may reuse the number.
  pid_ = -1;
  return code;
}

}  // namespace pegloft::server::testing
