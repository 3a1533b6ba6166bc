/*
 * Starts, stops and questions child programs through fork and exec. StartInstance polls the
 * child's log until the first line names the port, and the TInstance it returns is later given to
 * StopInstance, which ends the child and reaps it. A Pid of -1 means nothing is running, and
 * StopInstance restores it, so a second call does nothing.
 */
#include "LoadProcess.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <regex>
#include <thread>

namespace pegloft::load {

void PinTo(const std::vector<int>& cpus) {
  if (cpus.empty()) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const int c : cpus) CPU_SET(c, &set);
  sched_setaffinity(0, sizeof set, &set);
}

TInstance StartInstance(const std::vector<std::string>& args, const std::vector<int>& cpus,
                        const std::filesystem::path& log) {
  TInstance instance;
  instance.Log = log;
  const pid_t pid = fork();
  if (pid == 0) {
    PinTo(cpus);
    // None of the tool's sockets: a server started again mid-run would
    // keep the connections the players close open.
    close_range(3, ~0U, 0);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    if (!std::freopen(log.c_str(), "w", stderr)) _exit(127);
    // Returns only on failure. _exit then ends the child without running the exit handlers or
    // flushing the buffers it copied from the tool.
    execv(argv[0], argv.data());
    _exit(127);
  }
  const std::regex first("listening on 127\\.0\\.0\\.1:([0-9]+)");
  // A child that dies early is not noticed here: all 200 polls pass before it is reaped below.
  for (int i = 0; i < 200 && pid > 0; ++i) {
    std::ifstream in(log);
    std::string line;
    std::smatch m;
    if (std::getline(in, line) && std::regex_match(line, m, first)) {
      instance.Pid = pid;
      instance.Port = static_cast<unsigned short>(std::stoi(m[1]));
      return instance;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (pid > 0) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  return instance;
}

void StopInstance(TInstance& instance) {
  // This guard matters: kill with -1 would signal every process the user may signal.
  if (instance.Pid <= 0) return;
  kill(instance.Pid, SIGTERM);
  for (int i = 0; i < 200; ++i) {
    if (waitpid(instance.Pid, nullptr, WNOHANG) == instance.Pid) {
      instance.Pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(instance.Pid, SIGKILL);
  waitpid(instance.Pid, nullptr, 0);
  instance.Pid = -1;
}

std::string ProgramHelp(const std::string& program) {
  int fds[2];
  if (pipe(fds) != 0) return "";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    close(fds[1]);
    execl(program.c_str(), program.c_str(), "--help", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The parent must drop its own write end, or read would never see the end of the output.
  close(fds[1]);
  std::string out;
  char buf[4096];
  ssize_t n = 0;
  while (pid > 0 && out.size() < 65536 && (n = read(fds[0], buf, sizeof buf)) > 0) {
    out.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return out;
}

int CountLogLines(const std::filesystem::path& log, const std::string& text) {
  std::ifstream in(log);
  int count = 0;
  for (std::string line; std::getline(in, line);) count += line.find(text) != std::string::npos;
  return count;
}

}  // namespace pegloft::load
