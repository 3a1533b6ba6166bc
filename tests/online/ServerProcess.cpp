/*
 * Runs the server as a child process, steers it with signals and learns its state from its log
 * file. The constructor makes a temporary folder and launches on port 0; the port then read from
 * the log is the one Restart asks for again. Stop has to come before Restart, which refuses while
 * pid_ still names a child, and the destructor stops the child before it removes the folder.
 */
#include "ServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "storage/TextIni.h"

namespace pegloft::test {

namespace {

using TSteady = std::chrono::steady_clock;

// Generous: the sanitizer build on a busy machine starts slowly.
constexpr auto StartWait = std::chrono::seconds(60);
constexpr auto StopWait = std::chrono::seconds(20);

}  // namespace

TServerProcess::TServerProcess(int computerDelayMs) : computerDelayMs_(computerDelayMs) {
  char tmpl[] = "/tmp/pegloft-online-server-XXXXXX";
  if (!mkdtemp(tmpl)) return;
  dir_ = tmpl;
  data_ = dir_ + "/data";
  Launch("127.0.0.1:0");
}

// Starts the program; its log is appended to, so the first start's port
// and every start's lines stay readable.
bool TServerProcess::Launch(const std::string& listen) {
  const std::string log = dir_ + "/server.log";
  const std::vector<std::string> args = {PEGLOFT_SERVER_BIN,
                                         "--listen",
                                         listen,
                                         "--data",
                                         data_,
                                         "--computer-delay",
                                         std::to_string(computerDelayMs_)};
  // These pointers lead into args, which must stay unchanged until execv has run.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    // Reached only when execv fails; _exit ends the child without running the test process's exit
    // handlers.
    _exit(127);
  }
  ++starts_;
  const std::regex first("listening on 127\\.0\\.0\\.1:([0-9]+)\n");
  const auto deadline = TSteady::now() + StartWait;
  while (TSteady::now() < deadline) {
    const std::string text = Log();
    const auto lines = std::sregex_iterator(text.begin(), text.end(), first);
    // Lines of earlier starts are still in the log, so their count has to reach starts_: after one
    // Restart two are needed, and the old line alone does not pass for the new server.
    if (std::distance(lines, std::sregex_iterator()) == starts_) {
      port_ = std::stoi((*lines)[1]);
      return true;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // pid_ is kept, so Stop can still end a server that runs but has not said it listens.
  return false;
}

TServerProcess::~TServerProcess() {
  Stop();
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

int TServerProcess::Stop(bool kill) {
  if (pid_ <= 0) return -1;
  ::kill(pid_, kill ? SIGKILL : SIGTERM);
  const auto deadline = TSteady::now() + StopWait;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (TSteady::now() > deadline) {
      ::kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      pid_ = -1;
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
  // A child ended by a signal has no exit status, so SIGKILL gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool TServerProcess::Restart(bool emptyData) {
  // After one start starts_ is 1, so the new folder is data2.
  if (emptyData) data_ = dir_ + "/data" + std::to_string(starts_ + 1);
  return pid_ <= 0 && port_ > 0 && Launch(Address());
}

void TServerProcess::DropConnections() {
  if (pid_ > 0) kill(pid_, SIGUSR1);
}

std::string TServerProcess::Log() const {
  std::string text;
  ReadFileText(dir_ + "/server.log", text);
  return text;
}

}  // namespace pegloft::test
