/*
 * Starts Redis, optionally PostgreSQL, then the server instances and at last one or more HAProxy
 * processes, because each step needs the addresses or ports of the one before. The first failure
 * is left in error_ and ends the start, so a caller has to look at Error() before using the rest.
 * Mark takes the baselines that Report later subtracts. KillOne, RestartEach and RestartRedis
 * adjust those baselines as processes come and go, so that CPU spent by a process that has ended
 * still counts. An instance whose Pid is not positive is treated as gone.
 */
#include "LoadCluster.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "LoadReport.h"

namespace pegloft::load {

namespace {

using TClock = std::chrono::steady_clock;

// Room under HAProxy's limit: its uneven share of the kernel's spread.
constexpr int HaproxySpare = 1000;

// HAProxy holds two descriptors a connection (the player's, the
// server's) under the same limit as this process.
int HaproxyMost() {
  // Half the hard limit less 500 for other descriptors: a limit of 20000 gives 20000 / 2 - 500 =
  // 9500 connections. An unknown or unlimited limit gives 1048576, and capping at 1 << 21 keeps
  // the result within an int.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_max == RLIM_INFINITY) return 1 << 20;
  return static_cast<int>(std::min<rlim_t>(limit.rlim_max, 1 << 21) / 2) - 500;
}

// The shipped example with what only an operator's machine has taken out
// (syslog, the chroot, its user, running as a daemon), its front on port,
// the instances as its servers, and room for every player: the load comes
// from a few loopback addresses, so the edge's limit per address is lifted.
std::string HaproxyConfig(int port, const std::vector<TInstance>& servers, int connections) {
  std::ifstream in(PEGLOFT_HAPROXY_EXAMPLE);
  std::stringstream shipped;
  shipped << in.rdbuf();
  std::string lines;
  for (std::size_t i = 0; i < servers.size(); ++i)
    lines +=
        "    server s" + std::to_string(i) + " 127.0.0.1:" + std::to_string(servers[i].Port) + "\n";
  // The same figure serves every limit edited below. The constructor keeps each share at least
  // HaproxySpare under HaproxyMost, so the extra 1000 normally fits.
  const std::string most = std::to_string(std::min(connections + 1000, HaproxyMost()));
  // Each text must match the example to the space and newline. The servers all go in place of the
  // first server line, and the second line is dropped.
  const std::pair<std::string, std::string> edits[] = {
      {"    log /dev/log local0\n", ""},
      {"    chroot /var/lib/haproxy\n", ""},
      {"    user haproxy\n", ""},
      {"    group haproxy\n", ""},
      {"    daemon\n", ""},
      {"    maxconn 100000\n", "    maxconn " + most + "\n"},
      {"    bind 0.0.0.0:8766\n", "    bind 127.0.0.1:" + std::to_string(port) + "\n"},
      {"{ sc0_conn_cur gt 64 }", "{ sc0_conn_cur gt " + most + " }"},
      {"maxconn 4000", "maxconn " + most},
      {"    server one 127.0.0.1:8767\n", lines},
      {"    server two 127.0.0.1:8768\n", ""},
  };
  std::string config = shipped.str();
  // Only the first occurrence is replaced, and a text the example lacks is passed over without an
  // error.
  for (const auto& [from, to] : edits) {
    const std::size_t at = config.find(from);
    if (at != std::string::npos) config.replace(at, from.size(), to);
  }
  return config;
}

// Commands Redis has run since it started, from INFO.
long long RedisCommands(int port) {
  const std::string command = "redis-cli -p " + std::to_string(port) + " info stats";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return -1;
  char line[512];
  long long total = -1;
  // Lines of other statistics fail the literal part of the format and leave total alone, so it
  // stays -1 when redis-cli gives no such line.
  while (std::fgets(line, sizeof line, p))
    std::sscanf(line, "total_commands_processed:%lld", &total);
  pclose(p);
  return total;
}

}  // namespace

TLoadCluster::TLoadCluster(int instances, std::vector<std::string> argv,
                           const std::vector<int>& cpus, const std::filesystem::path& dir,
                           int connections, bool postgres)
    : cpus_(cpus) {
  // A failure returns instead of throwing, so the object is complete and its destructor still
  // stops whatever had started.
  if (!redis_.Start()) {
    error_ = "redis-server: " + redis_.Error();
    return;
  }
  argv.insert(argv.end(), {"--redis", redis_.Address()});
  if (postgres) {
    postgres_.emplace();
    if (!postgres_->Start()) {
      error_ = "PostgreSQL: " + postgres_->Error();
      return;
    }
    argv.insert(argv.end(), {"--postgres", postgres_->ConnInfo()});
  }
  for (int i = 0; i < instances; ++i) {
    TPart part;
    part.Argv = argv;
    // argv is shared by all instances, so the folder is changed in this part's copy: instance 0
    // gets data-0, instance 1 data-1.
    const auto data = std::find(part.Argv.begin(), part.Argv.end(), "--data");
    if (data != part.Argv.end() && data + 1 != part.Argv.end())
      *(data + 1) = (dir / ("data-" + std::to_string(i))).string();
    part.Instance.Log = dir / ("instance-" + std::to_string(i) + ".log");
    if (!StartPart(part)) {
      error_ =
          "instance " + std::to_string(i) + " did not start: see " + part.Instance.Log.string();
      return;
    }
    // Each comes back on its own port after a restart.
    std::replace(part.Argv.begin(), part.Argv.end(), std::string("127.0.0.1:0"),
                 "127.0.0.1:" + std::to_string(part.Instance.Port));
    parts_.push_back(std::move(part));
  }
  std::vector<TInstance> servers;
  for (const TPart& p : parts_) servers.push_back(p.Instance);
  // One HAProxy holds what its limit on open files allows; more share the
  // front, the kernel spreading new connections over them.
  const int most = HaproxyMost() - HaproxySpare;
  // Both divisions round up. With 20000 connections and most at 8500, count is 28499 / 8500 = 3
  // and share is 20002 / 3 = 6667.
  const int count = std::max(1, (connections + most - 1) / most);
  const int share = (connections + count - 1) / count;
  for (int i = 0; i < count && error_.empty(); ++i) {
    haproxies_.push_back(std::make_unique<engines::THaproxyEngine>());
    // The first HAProxy is passed 0; the others are passed the port it reports, so it must have
    // started before they do. The configuration is built in the callback because the port is known
    // only there.
    const int front = i == 0 ? 0 : haproxies_.front()->Port();
    if (!haproxies_.back()->Start([&](int port) { return HaproxyConfig(port, servers, share); },
                                  front))
      error_ = "haproxy: " + haproxies_.back()->Error();
  }
  // The first health checks pass before anybody comes.
  std::this_thread::sleep_for(std::chrono::seconds(3));
}

// Runs from the front backwards, so the instances lose their players before they lose Redis.
TLoadCluster::~TLoadCluster() {
  for (auto& h : haproxies_) h->Stop();
  for (TPart& p : parts_) StopInstance(p.Instance);
  redis_.Stop();
}

// Pid is stored even when the start fails, which marks the part as gone. Port changes only on
// success, so a failed restart keeps the old one.
bool TLoadCluster::StartPart(TPart& part) {
  const std::filesystem::path log = part.Instance.Log;
  const TInstance started = StartInstance(part.Argv, cpus_, log);
  part.Instance.Pid = started.Pid;
  if (started.Pid > 0) part.Instance.Port = started.Port;
  // A restarted instance appends to its log: StartInstance reads the first
  // line of a fresh file, so each start gets a file of its own.
  return started.Pid > 0;
}

// The load:: prefix is needed because the member CpuSeconds hides the free function of that name.
double TLoadCluster::HaproxyCpuSeconds() const {
  double total = 0;
  for (const auto& h : haproxies_) total += load::CpuSeconds(h->Pid());
  return total;
}

double TLoadCluster::CpuSeconds() const {
  double total = 0;
  for (const TPart& p : parts_)
    total += p.CpuBefore + (p.Instance.Pid > 0 ? load::CpuSeconds(p.Instance.Pid) : 0);
  return total;
}

long TLoadCluster::RssKb() const {
  long total = 0;
  for (const TPart& p : parts_)
    if (p.Instance.Pid > 0) total += StatusKb(p.Instance.Pid, "VmRSS");
  return total;
}

// CPU used so far becomes the baseline, and what earlier processes left in CpuBefore is dropped.
// Report's figures make sense only after this call.
void TLoadCluster::Mark() {
  for (TPart& p : parts_) {
    p.CpuBefore = 0;
    p.CpuAtMark = p.Instance.Pid > 0 ? load::CpuSeconds(p.Instance.Pid) : 0;
  }
  redisCpuAtMark_ = load::CpuSeconds(redis_.Pid());
  haproxyCpuAtMark_ = HaproxyCpuSeconds();
  redisOpsAtMark_ = RedisCommands(redis_.Port());
}

void TLoadCluster::KillOne() {
  TPart& p = parts_.front();
  if (p.Instance.Pid <= 0) return;
  // The CPU time must be read while the process exists. With 50 s at Mark and 80 s now, CpuBefore
  // gains 30 and the baseline becomes 0, so a successor's time counts from its own start.
  p.CpuBefore += load::CpuSeconds(p.Instance.Pid) - p.CpuAtMark;
  p.CpuAtMark = 0;
  kill(p.Instance.Pid, SIGKILL);
  // Waits until the process is really gone and reaps it, so no zombie remains.
  waitpid(p.Instance.Pid, nullptr, 0);
  p.Instance.Pid = -1;
}

// Instances already killed are skipped. The first one that fails to start ends the round with
// false, leaving those after it untouched and still running.
bool TLoadCluster::RestartEach(std::chrono::milliseconds pause) {
  for (TPart& p : parts_) {
    if (p.Instance.Pid <= 0) continue;
    p.CpuBefore += load::CpuSeconds(p.Instance.Pid) - p.CpuAtMark;
    p.CpuAtMark = 0;
    StopInstance(p.Instance);
    // The name grows with each restart, and Report reads only the newest log. Connections the old
    // process held therefore don't enter the new count.
    p.Instance.Log = p.Instance.Log.string() + ".again";
    if (!StartPart(p)) return false;
    ++p.Restarts;
    std::this_thread::sleep_for(pause);
  }
  return true;
}

double TLoadCluster::RestartRedis() {
  // Shifts the baseline so the old process's time is kept. With 5 s at Mark, 9 s now and 0.2 s
  // after the start it becomes -3.8; a later reading of 2.2 s then gives 6 s, 4 from before and 2
  // from after.
  redisCpuAtMark_ -= load::CpuSeconds(redis_.Pid());
  const auto stopped = TClock::now();
  redis_.Stop();
  redis_.Start();
  redisCpuAtMark_ += load::CpuSeconds(redis_.Pid());
  redisOpsAtMark_ = RedisCommands(redis_.Port());
  return std::chrono::duration<double, std::milli>(TClock::now() - stopped).count();
}

void TLoadCluster::StopPostgres() {
  if (postgres_) postgres_->Stop();
}

// False also when the cluster was made without PostgreSQL, not only when the start fails.
bool TLoadCluster::StartPostgres() { return postgres_ && postgres_->Start(); }

std::string TLoadCluster::PostgresConnInfo() const {
  return postgres_ ? postgres_->ConnInfo() : std::string();
}

std::string TLoadCluster::PostgresError() const {
  return postgres_ ? postgres_->Error() : std::string();
}

// CPU seconds divided by elapsed seconds give cores: 30 s of CPU over 60 s is 0.50. seconds must
// not be zero, while zero moves print as 0.0 per move.
std::vector<std::string> TLoadCluster::Report(double seconds, uint64_t moves) const {
  std::vector<std::string> lines;
  double total = 0;
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const TPart& p = parts_[i];
    const double cpu =
        p.CpuBefore + (p.Instance.Pid > 0 ? load::CpuSeconds(p.Instance.Pid) - p.CpuAtMark : 0);
    total += cpu;
    // Connections held are the opened lines without a closed one: 1200 opened and 1150 closed
    // leave 50. A killed instance logs no closing, so its figure stays at what it held when it
    // died.
    const int opened = CountLogLines(p.Instance.Log, " opened");
    const int closed = CountLogLines(p.Instance.Log, " closed (");
    lines.push_back(Printed(
        "instance %zu: %s, CPU %.2f cores, RSS %ld MB, connections held %d, rooms taken over %d, "
        "restarts %d",
        i, p.Instance.Pid > 0 ? "running" : "killed", cpu / seconds,
        p.Instance.Pid > 0 ? StatusKb(p.Instance.Pid, "VmRSS") / 1024 : 0L, opened - closed,
        CountLogLines(p.Instance.Log, ": taken over from"), p.Restarts));
  }
  const double redisCpu = load::CpuSeconds(redis_.Pid()) - redisCpuAtMark_;
  const long long ops = RedisCommands(redis_.Port()) - redisOpsAtMark_;
  lines.push_back(Printed("redis: CPU %.2f cores, %.0f commands/s, %.1f commands per move",
                          redisCpu / seconds, ops / seconds,
                          moves ? static_cast<double>(ops) / static_cast<double>(moves) : 0.0));
  lines.push_back(Printed("haproxy: %zu processes, CPU %.2f cores", haproxies_.size(),
                          (HaproxyCpuSeconds() - haproxyCpuAtMark_) / seconds));
  // total covers the instances alone; Redis and HAProxy have their own lines. 30 CPU seconds over
  // 600000 moves make 50 us per move.
  lines.push_back(Printed("instances together: CPU %.2f cores, %.1f us per move", total / seconds,
                          moves ? total * 1e6 / static_cast<double>(moves) : 0.0));
  return lines;
}

}  // namespace pegloft::load
