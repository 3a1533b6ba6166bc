// pegloft-load: starts a pegloft-server, drives N connections in two-person
// rooms (each seat answering its turn at once, computer delay 0), prints a
// progress line every second and a report at the end.
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "LoadClient.h"
#include "LoadReport.h"
#include "LoadRestart.h"
#include "server/protocol/ServerLine.h"

namespace {

using namespace pegloft::load;
namespace net = boost::asio;
using namespace std::chrono_literals;

struct TOptions {
  int Connections = 1000;
  int Seconds = 20;
  int Addresses = 20;
  int Threads = 2;
  int ServerThreads = 4;
  std::string Server = PEGLOFT_SERVER_BIN;
  bool Journal = true;
  int KillAfter = 0;  // seconds into the measurement; 0: never
};

bool ParseOptions(int argc, char** argv, TOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") return false;
    if (i + 1 >= argc) return false;
    const std::string value = argv[++i];
    int n = 0;
    const bool number = pegloft::server::ParseInt(value, n) && n > 0;
    if (name == "--server") {
      o.Server = value;
    } else if (name == "--journal" && (value == "on" || value == "off")) {
      o.Journal = value == "on";
    } else if (!number) {
      return false;
    } else if (name == "--connections") {
      o.Connections = n + n % 2;
    } else if (name == "--seconds") {
      o.Seconds = n;
    } else if (name == "--addresses") {
      o.Addresses = std::min(n, 250);
    } else if (name == "--threads") {
      o.Threads = n;
    } else if (name == "--server-threads") {
      o.ServerThreads = n;
    } else if (name == "--kill-after") {
      o.KillAfter = n;
    } else {
      return false;
    }
  }
  return true;
}

void RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

// Starts the server (on a free port, or again on the one it had); its log
// goes to a file, whose first line names the port.
pid_t StartServer(const TOptions& o, const std::filesystem::path& dir, unsigned short& port) {
  const int perAddress = o.Connections / o.Addresses + 16;
  std::vector<std::string> args = {
      o.Server, "--listen", "127.0.0.1:" + std::to_string(port), "--data", (dir / "data").string(),
      "--computer-delay", "0", "--max-connections", std::to_string(o.Connections + 64),
      "--max-per-address", std::to_string(perAddress), "--threads", std::to_string(o.ServerThreads),
      // Seats here answer at once, far faster than people.
      "--message-rate", "10000"};
  if (!o.Journal) args.push_back("--no-journal");
  const std::string log = (dir / "server.log").string();
  std::filesystem::remove(log);
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (!freopen(log.c_str(), "w", stderr)) _exit(127);
    execv(argv[0], argv.data());
    _exit(127);
  }
  const std::regex first("listening on 127\\.0\\.0\\.1:([0-9]+)");
  for (int i = 0; i < 200; ++i) {
    std::ifstream in(log);
    std::string line;
    std::smatch m;
    if (std::getline(in, line) && std::regex_match(line, m, first)) {
      port = static_cast<unsigned short>(std::stoi(m[1]));
      return pid;
    }
    std::this_thread::sleep_for(50ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1;
}

// kill -9 in the middle of the run, then a start on the same port and data
// folder; the clients rejoin by themselves.
pid_t KillAndRestart(const TOptions& o, const std::filesystem::path& dir, pid_t server,
                     TLoadShared& shared, double& listeningMs) {
  const auto killedAt = TClock::now();
  shared.KilledAtNs = killedAt.time_since_epoch().count();
  kill(server, SIGKILL);
  waitpid(server, nullptr, 0);
  unsigned short port = shared.Port;
  const pid_t again = StartServer(o, dir, port);
  listeningMs = std::chrono::duration<double, std::milli>(TClock::now() - killedAt).count();
  return again;
}

struct TTotals {
  uint64_t Moves = 0, Games = 0, Rejected = 0, Mismatched = 0;
  std::vector<uint32_t> Interval;
};

TTotals Collect(std::vector<std::unique_ptr<TThreadStats>>& stats, bool keep) {
  TTotals t;
  for (auto& s : stats) {
    std::lock_guard lock(s->Mutex);
    t.Moves += s->Moves;
    t.Games += s->Games;
    t.Rejected += s->Rejected;
    t.Mismatched += s->Mismatched;
    t.Interval.insert(t.Interval.end(), s->Micros.begin(), s->Micros.end());
    if (keep) s->AllMicros.insert(s->AllMicros.end(), s->Micros.begin(), s->Micros.end());
    s->Micros.clear();
  }
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions o;
  if (!ParseOptions(argc, argv, o)) {
    std::fprintf(stderr,
                 "Usage: pegloft-load [--connections N] [--seconds S] [--addresses K] "
                 "[--threads T] [--server-threads T] [--server PATH] [--journal on|off] "
                 "[--kill-after S]\n"
                 "Starts pegloft-server on 127.0.0.1 and plays N/2 two-person games on it "
                 "from 127.0.0.2 ... 127.0.0.(K+1), measuring for S seconds once all have "
                 "started.\n");
    return 2;
  }
  RaiseFileLimit();
  signal(SIGPIPE, SIG_IGN);
  std::string pattern = (std::filesystem::temp_directory_path() / "pegloft-load-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  TLoadShared shared;
  shared.Addresses = o.Addresses;
  pid_t server = StartServer(o, dir, shared.Port);
  if (server < 0) {
    std::fprintf(stderr, "pegloft-load: the server did not start (see %s)\n",
                 (dir / "server.log").c_str());
    return 1;
  }
  std::printf("server pid %d on port %u; %d connections from %d addresses; load average %s\n",
              server, shared.Port, o.Connections, o.Addresses, LoadAverage().c_str());

  std::vector<std::unique_ptr<net::io_context>> iocs;
  std::vector<std::unique_ptr<TThreadStats>> stats;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards;
  for (int t = 0; t < o.Threads; ++t) {
    iocs.push_back(std::make_unique<net::io_context>(1));
    stats.push_back(std::make_unique<TThreadStats>());
    guards.push_back(net::make_work_guard(*iocs.back()));
  }
  std::vector<std::thread> threads;
  for (auto& ioc : iocs) threads.emplace_back([&ioc] { ioc->run(); });

  // Both seats of a pair live on one io thread, so they talk directly.
  std::vector<std::shared_ptr<TLoadClient>> clients;
  for (int i = 0; i < o.Connections; i += 2) {
    const int t = (i / 2) % o.Threads;
    auto a = std::make_shared<TLoadClient>(*iocs[t], shared, *stats[t], i);
    auto b = std::make_shared<TLoadClient>(*iocs[t], shared, *stats[t], i + 1);
    a->SetPartner(b);
    clients.push_back(a);
    clients.push_back(b);
  }
  // Connect in waves, so the listen queue never overflows.
  const auto began = TClock::now();
  for (std::size_t i = 0; i < clients.size(); ++i) {
    while (static_cast<int>(i) - shared.Connected - shared.Failed > 500) {
      std::this_thread::sleep_for(1ms);
    }
    net::post(*iocs[(i / 2) % o.Threads], [c = clients[i]] { c->Start(); });
  }
  const int pairs = o.Connections / 2;
  for (int s = 0; s < 120 && shared.Playing + shared.Failed / 2 < pairs; ++s) {
    std::this_thread::sleep_for(250ms);
  }
  const double rampSeconds = std::chrono::duration<double>(TClock::now() - began).count();
  std::printf("%d of %d connected, %d games running after %.1f s (%d failed)\n",
              shared.Connected.load(), o.Connections, shared.Playing.load(), rampSeconds,
              shared.Failed.load());

  Collect(stats, false);
  double cpuStart = CpuSeconds(server);
  double cpuKilled = 0, listeningMs = 0;  // CPU of a server killed on the way
  const auto measureStart = TClock::now();
  shared.Measuring = true;
  uint64_t lastMoves = 0;
  for (int s = 1; s <= o.Seconds; ++s) {
    std::this_thread::sleep_until(measureStart + std::chrono::seconds(s));
    if (s == o.KillAfter) {
      cpuKilled = CpuSeconds(server) - cpuStart;
      server = KillAndRestart(o, dir, server, shared, listeningMs);
      if (server < 0) return 1;
      cpuStart = 0;
    }
    TTotals t = Collect(stats, true);
    std::fprintf(stderr,
                 "[%3ds] moves %8llu (%6llu/s)  p50 %6.2f ms  p99 %7.2f ms  server RSS %5ld MB  "
                 "closed %d\n",
                 s, static_cast<unsigned long long>(t.Moves),
                 static_cast<unsigned long long>(t.Moves - lastMoves),
                 Percentile(t.Interval, 50) / 1000, Percentile(t.Interval, 99) / 1000,
                 StatusKb(server, "VmRSS") / 1024, shared.Closed.load());
    lastMoves = t.Moves;
  }
  shared.Measuring = false;
  const double seconds = std::chrono::duration<double>(TClock::now() - measureStart).count();
  const double cpu = cpuKilled + CpuSeconds(server) - cpuStart;
  shared.Stopping = true;
  TTotals end = Collect(stats, true);
  std::vector<uint32_t> all;
  for (auto& s : stats) all.insert(all.end(), s->AllMicros.begin(), s->AllMicros.end());
  const long peakKb = StatusKb(server, "VmHWM");

  std::printf("connections %d (%d rooms), measured %.1f s\n", o.Connections, pairs, seconds);
  std::printf("moves relayed %llu: %.0f per second; games finished %llu\n",
              static_cast<unsigned long long>(end.Moves), end.Moves / seconds,
              static_cast<unsigned long long>(end.Games));
  std::printf("mv to echo: p50 %.2f ms, p90 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n",
              Percentile(all, 50) / 1000, Percentile(all, 90) / 1000, Percentile(all, 99) / 1000,
              Percentile(all, 99.9) / 1000, Percentile(all, 100) / 1000);
  std::printf("server: peak memory (VmHWM) %.1f MB, CPU %.2f cores on average\n", peakKb / 1024.0,
              cpu / seconds);
  std::printf("errors: %d failed to connect, %d closed, %llu rejected, %llu mismatched\n",
              shared.Failed.load(), shared.Closed.load(),
              static_cast<unsigned long long>(end.Rejected),
              static_cast<unsigned long long>(end.Mismatched));
  const bool whole = o.KillAfter <= 0 || PrintRestartReport(stats, shared, listeningMs);
  std::printf("load average at the end %s\n", LoadAverage().c_str());

  for (std::size_t i = 0; i < clients.size(); ++i) {
    net::post(*iocs[(i / 2) % o.Threads], [c = clients[i]] { c->Stop(); });
  }
  guards.clear();
  for (auto& t : threads) t.join();
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
  return end.Mismatched == 0 && whole ? 0 : 1;
}
