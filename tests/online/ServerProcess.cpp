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
  Launch(0);
}

void TServerProcess::Launch(int port) {
  ++runs_;
  // Each run starts a fresh log and a data folder of its own.
  const std::string log = dir_ + "/server.log";
  std::error_code ignored;
  std::filesystem::remove(log, ignored);
  const std::vector<std::string> args = {PEGLOFT_SERVER_BIN,
                                         "--listen",
                                         "127.0.0.1:" + std::to_string(port),
                                         "--data",
                                         dir_ + "/data" + std::to_string(runs_),
                                         "--computer-delay",
                                         std::to_string(computerDelayMs_)};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    const int err = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err, 2);
    execv(argv[0], argv.data());
    _exit(127);
  }
  port_ = 0;
  const std::regex first("listening on 127\\.0\\.0\\.1:([0-9]+)\n");
  const auto deadline = TSteady::now() + StartWait;
  while (TSteady::now() < deadline) {
    std::smatch m;
    const std::string text = Log();
    if (std::regex_search(text, m, first)) {
      port_ = std::stoi(m[1]);
      return;
    }
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TServerProcess::Stop(int signal) {
  if (pid_ <= 0) return;
  kill(pid_, signal);
  const auto deadline = TSteady::now() + StopWait;
  while (waitpid(pid_, nullptr, WNOHANG) == 0) {
    if (TSteady::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  pid_ = -1;
}

TServerProcess::~TServerProcess() {
  Stop(SIGTERM);
  std::error_code ignored;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
}

bool TServerProcess::Restart() {
  const int port = port_;
  Stop(SIGKILL);
  // The old socket may linger a moment before the port is free again.
  const auto deadline = TSteady::now() + StartWait;
  do {
    Launch(port);
    if (port_ == port) return true;
    Stop(SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (TSteady::now() < deadline);
  return false;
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
