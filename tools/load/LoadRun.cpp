/*
 * Runs one measurement: starts the target, lets simulated players connect and play, samples once a
 * second, sets off the planned kill or restarts, and gathers it all in a TInstanceReport. The
 * calling thread keeps the schedule while TCrowd's io threads run the players. They meet in
 * TLoadShared and in the per-thread stats, which are read under their mutexes. Order matters:
 * samples from the ramp are dropped before Measuring is set, and the crowd is torn down before a
 * single server is stopped.
 */
#include "LoadRun.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <cstdio>
#include <future>
#include <thread>

#include "LoadAttack.h"
#include "LoadClient.h"
#include "LoadCluster.h"
#include "LoadFame.h"
#include "LoadProcess.h"
#include "LoadRestart.h"

namespace pegloft::load {

namespace net = boost::asio;
using namespace std::chrono_literals;

namespace {

// How long PostgreSQL stays stopped with --postgres-stop-after.
constexpr auto PostgresAway = 10s;
// Connections opened but not yet greeted or failed, at most.
constexpr int ConnectWave = 500;
// The ramp ends when every game runs, or nothing has moved for this long.
constexpr auto RampStall = 15s;

// The four counts are running totals, while Interval holds only the samples since the previous
// Collect.
struct TTotals {
  uint64_t Moves = 0, Games = 0, Rejected = 0, Mismatched = 0;
  std::vector<uint32_t> Interval;
};

// Empties each thread's Micros, so a sample is returned by one call only. With keep they are also
// added to AllMicros for the final percentiles. Without it they are dropped along with the think
// timer lags, which otherwise gather in place. The counts are not reset.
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
    if (!keep) s->LagMicros.clear();
  }
  return t;
}

// The tool's io threads and the honest players on them.
class TCrowd {
 public:
  // Needs an even o.Connections, since each step creates two clients.
  TCrowd(const TLoadOptions& o, TLoadShared& shared) : shared_(shared) {
    for (int t = 0; t < o.Threads; ++t) {
      iocs_.push_back(std::make_unique<net::io_context>(1));
      stats_.push_back(std::make_unique<TThreadStats>());
      // Without a guard, run() would return at once, as no client has posted any work yet.
      guards_.push_back(net::make_work_guard(*iocs_.back()));
    }
    // The threads hold references to elements of iocs_, so the vector must be complete before the
    // first one starts and must not grow later.
    for (auto& ioc : iocs_) threads_.emplace_back([&ioc] { ioc->run(); });
    // Both seats of a pair live on one io thread, so they talk directly.
    for (int i = 0; i < o.Connections; i += 2) {
      // With 2 threads, clients 0 and 1 go to thread 0, 2 and 3 to thread 1, 4 and 5 to thread 0
      // again. Ioc repeats this formula and must change with it.
      const int t = (i / 2) % o.Threads;
      auto room = std::make_shared<TLoadRoom>();
      auto a = std::make_shared<TLoadClient>(*iocs_[t], shared, *stats_[t], i, room);
      auto b = std::make_shared<TLoadClient>(*iocs_[t], shared, *stats_[t], i + 1, room);
      a->SetPartner(b);
      clients_.push_back(a);
      clients_.push_back(b);
    }
  }
  // Finish is posted so that it runs on the client's own io thread. Only then are the guards
  // dropped, which lets run() return once the handlers are done. Joining with the guards still in
  // place would wait for ever.
  ~TCrowd() {
    shared_.Stopping = true;
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      net::post(Ioc(i), [c = clients_[i]] { c->Finish(); });
    }
    guards_.clear();
    for (auto& t : threads_) t.join();
  }

  // Connects in waves, so the listen queue never overflows; returns once
  // every game has started or the ramp has stalled.
  void Ramp() {
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      // The left side is the number of clients still pending: at i = 700 with 150 connected and 20
      // failed it is 530, so the loop waits.
      while (static_cast<int>(i) - shared_.Connected - shared_.Failed > ConnectWave) {
        std::this_thread::sleep_for(1ms);
      }
      net::post(Ioc(i), [c = clients_[i]] { c->Open(); });
    }
    const int pairs = static_cast<int>(clients_.size() / 2);
    int last = -1;
    auto progress = std::chrono::steady_clock::now();
    // Two failures count as one lost pair: of 500 pairs with 10 failures, 495 games are enough.
    // Failures spread over more pairs leave the sum short, and then the stall limit ends the wait.
    while (shared_.Playing + shared_.Failed / 2 < pairs) {
      const int now = shared_.Playing + shared_.Connected + shared_.Failed;
      if (now != last) {
        last = now;
        progress = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - progress > RampStall) {
        break;
      }
      std::this_thread::sleep_for(100ms);
    }
  }

  // Each host notes whether its game is in play now.
  void MarkEvent() {
    for (std::size_t i = 0; i < clients_.size(); ++i)
      net::post(Ioc(i), [c = clients_[i]] { c->MarkEvent(); });
  }

  // These are the live stats, so each entry's Mutex must be held while the io threads run.
  std::vector<std::unique_ptr<TThreadStats>>& Stats() { return stats_; }
  int Threads() const { return static_cast<int>(iocs_.size()); }

 private:
  net::io_context& Ioc(std::size_t client) { return *iocs_[(client / 2) % iocs_.size()]; }

  TLoadShared& shared_;
  // Declared before the guards and clients that use the contexts, so it is destroyed after them.
  std::vector<std::unique_ptr<net::io_context>> iocs_;
  std::vector<std::unique_ptr<TThreadStats>> stats_;
  std::vector<net::executor_work_guard<net::io_context::executor_type>> guards_;
  std::vector<std::thread> threads_;
  std::vector<std::shared_ptr<TLoadClient>> clients_;
};

// kill -9, then the same program on the same port (and data folder): the
// players rejoin by themselves.
bool KillAndRestart(const TLoadOptions& o, const TTarget& target, TInstance& instance,
                    TLoadShared& shared, double& listeningMs) {
  const auto killedAt = TClock::now();
  // Stamped before the signal, so the time is there when the first player loses its connection. A
  // value other than 0 also makes RunInstance add the restart figures.
  shared.KilledAtNs = killedAt.time_since_epoch().count();
  kill(instance.Pid, SIGKILL);
  waitpid(instance.Pid, nullptr, 0);
  std::vector<std::string> argv = target.Argv;
  std::replace(argv.begin(), argv.end(), std::string("127.0.0.1:0"),
               "127.0.0.1:" + std::to_string(instance.Port));
  const TInstance again = StartInstance(argv, o.ServerCpus, instance.Log);
  listeningMs = std::chrono::duration<double, std::milli>(TClock::now() - killedAt).count();
  // Port and Log stay as they were, and a failed start leaves -1 here. The new process writes the
  // same log file from its beginning.
  instance.Pid = again.Pid;
  return again.Pid > 0;
}

// What happened on the way, for the report.
std::string EventName(const TLoadOptions& o) {
  // The report has one name for the event, so the first match wins when several options are set.
  if (o.RedisRestartAfter > 0) return "Redis's restart";
  if (o.RestartEachAfter > 0) return "the restarts";
  return "the kill";
}

}  // namespace

// When the target does not start, the report comes back with the reason in Notes and its figures
// still 0.
TInstanceReport RunInstance(const TLoadOptions& o, const TTarget& target,
                            const std::filesystem::path& dir) {
  TInstanceReport r;
  r.Name = target.Name;
  // Several instances behind HAProxy, or the one program alone.
  std::unique_ptr<TLoadCluster> cluster;
  TInstance instance;
  if (o.Instances > 1) {
    cluster = std::make_unique<TLoadCluster>(o.Instances, target.Argv, o.ServerCpus, dir,
                                             o.Connections, o.PostgresStopAfter > 0);
    if (!cluster->Error().empty()) {
      r.Notes.push_back(cluster->Error());
      return r;
    }
    instance.Port = cluster->Port();
  } else {
    instance = StartInstance(target.Argv, o.ServerCpus, dir / (target.Name + ".log"));
  }
  if (!cluster && instance.Pid < 0) {
    r.Notes.push_back("did not start: see " + instance.Log.string());
    return r;
  }
  const auto rss = [&] { return cluster ? cluster->RssKb() : StatusKb(instance.Pid, "VmRSS"); };
  // Both lambdas capture by reference, so after a restart they read the new process.
  const auto cpu = [&] { return cluster ? cluster->CpuSeconds() : CpuSeconds(instance.Pid); };
  std::this_thread::sleep_for(200ms);
  // Must be read before the crowd exists: memory per connection is HeldKb less this.
  r.BaseKb = rss();
  std::fprintf(stderr, "%s: pid %d on port %u; %d connections from %d addresses; load %s\n",
               target.Name.c_str(), instance.Pid, instance.Port, o.Connections, o.Addresses,
               LoadAverage().c_str());

  TLoadShared shared;
  shared.Port = instance.Port;
  shared.Addresses = o.Addresses;
  shared.ThinkMin = o.ThinkMin;
  shared.ThinkMax = o.ThinkMax;
  shared.CheckValues = target.CheckValues;
  {
    // The crowd lives only in this block. Its destructor ends the players and joins their threads
    // before the server's peak is read and the server stopped.
    TCrowd crowd(o, shared);
    r.ToolThreads = crowd.Threads();
    const auto began = TClock::now();
    crowd.Ramp();
    std::fprintf(stderr, "%d of %d connected, %d games running after %.1f s (%d failed)\n",
                 shared.Connected.load(), o.Connections, shared.Playing.load(),
                 std::chrono::duration<double>(TClock::now() - began).count(),
                 shared.Failed.load());
    r.HeldKb = rss();
    r.Connections = shared.Connected;
    r.Rooms = shared.Playing;

    std::unique_ptr<TAttack> attack;
    if (!o.Attack.empty()) attack = MakeAttack(o.Attack, o.Attackers, instance);
    // Drops what the ramp recorded, so the percentiles cover the measurement alone.
    Collect(crowd.Stats(), false);
    if (cluster) cluster->Mark();
    double cpuStart = cpu();
    double cpuKilled = 0, listeningMs = 0;  // the CPU of a process killed on the way
    const double toolStart = OwnCpuSeconds();
    const auto measureStart = TClock::now();
    shared.Measuring = true;
    uint64_t lastMoves = 0;
    // The Hall of Fame's check runs beside the games, which go on.
    std::future<TFameOutcome> fame;
    // Each wake-up is set from measureStart, so time spent in the body does not add up. After a
    // slow restart the overdue rounds follow at once. s starts at 1, so an option left at 0 never
    // fires, nor does one beyond o.Seconds.
    for (int s = 1; s <= o.Seconds; ++s) {
      std::this_thread::sleep_until(measureStart + std::chrono::seconds(s));
      if (cluster && s == o.PostgresStopAfter)
        fame = std::async(std::launch::async, [&cluster, port = instance.Port] {
          return FameWhilePostgresStops(*cluster, port, PostgresAway);
        });
      if (cluster && (s == o.KillAfter || s == o.RestartEachAfter || s == o.RedisRestartAfter)) {
        // The players' figures after it are those of a kill: games in play
        // then, how long until each moves again, moves lost or doubled.
        shared.KilledAtNs = TClock::now().time_since_epoch().count();
        crowd.MarkEvent();
        if (s == o.KillAfter) cluster->KillOne();
        if (s == o.RestartEachAfter && !cluster->RestartEach(std::chrono::seconds(3)))
          r.Notes.push_back("an instance did not start again");
        if (s == o.RedisRestartAfter)
          r.Notes.push_back(Printed("Redis away for %.0f ms", cluster->RestartRedis()));
      } else if (s == o.KillAfter && target.CheckValues) {
        // (The bare relay keeps nothing to start again from.)
        cpuKilled = CpuSeconds(instance.Pid) - cpuStart;
        // The new process counts its CPU from 0. If the old one stood at 0.5 s at the start and
        // 3.0 s now, 2.5 s are kept in cpuKilled and the new one's whole total is added at the
        // end.
        cpuStart = 0;
        crowd.MarkEvent();
        if (!KillAndRestart(o, target, instance, shared, listeningMs)) {
          r.Notes.push_back("did not start again after the kill: see " + instance.Log.string());
          break;
        }
      }
      TTotals t = Collect(crowd.Stats(), true);
      std::fprintf(stderr,
                   "[%3ds] moves %8llu (%6llu/s)  p50 %6.2f ms  p99 %7.2f ms  RSS %6ld MB  "
                   "closed %d\n",
                   s, static_cast<unsigned long long>(t.Moves),
                   static_cast<unsigned long long>(t.Moves - lastMoves),
                   Percentile(t.Interval, 50) / 1000, Percentile(t.Interval, 99) / 1000,
                   rss() / 1024, shared.Closed.load());
      lastMoves = t.Moves;
    }
    shared.Measuring = false;
    // The time really spent, since a slow restart can stretch the loop and a failed one cuts it
    // short.
    r.Seconds = std::chrono::duration<double>(TClock::now() - measureStart).count();
    r.CpuSeconds = cluster
                       ? cpu() - cpuStart
                       : cpuKilled + (instance.Pid > 0 ? CpuSeconds(instance.Pid) - cpuStart : 0);
    r.ToolCpuSeconds = OwnCpuSeconds() - toolStart;
    // Valid only if the check was launched. get() may wait for it to end, so it comes after the
    // time and CPU readings, which the wait would otherwise stretch.
    if (fame.valid()) {
      const TFameOutcome f = fame.get();
      r.Lost += static_cast<uint64_t>(f.Lost);
      r.Notes.insert(r.Notes.end(), f.Notes.begin(), f.Notes.end());
    }
    // Picks up the samples recorded since the last full second, so that AllMicros is complete for
    // the loop below.
    const TTotals end = Collect(crowd.Stats(), true);
    r.Moves = end.Moves;
    r.Games = end.Games;
    r.Rejected = end.Rejected;
    r.Mismatched = end.Mismatched;
    for (auto& s : crowd.Stats()) {
      std::lock_guard lock(s->Mutex);
      r.Micros.insert(r.Micros.end(), s->AllMicros.begin(), s->AllMicros.end());
      r.Lag.insert(r.Lag.end(), s->LagMicros.begin(), s->LagMicros.end());
    }
    if (attack) {
      const std::vector<std::string> notes = attack->Finish(instance);
      r.Notes.insert(r.Notes.end(), notes.begin(), notes.end());
    }
    if (cluster) {
      const std::vector<std::string> lines = cluster->Report(r.Seconds, r.Moves);
      r.Notes.insert(r.Notes.end(), lines.begin(), lines.end());
    }
    if (shared.KilledAtNs != 0) {
      TRestartFigures f = RestartFigures(crowd.Stats(), shared, EventName(o), listeningMs);
      // Seen moves that were lost and applied moves that were never sent both count as Lost in the
      // report.
      r.Lost += f.Lost + f.NotSent;
      r.Notes.insert(r.Notes.end(), f.Notes.begin(), f.Notes.end());
    }
    // Read while the crowd is still up, before its teardown ends the connections.
    r.Failed = shared.Failed;
    r.Closed = shared.Closed;
  }
  // A cluster has no single process to ask, so PeakKb stays 0, and the cluster object is destroyed
  // on return.
  if (cluster) return r;
  // Has to come before StopInstance, as the /proc entry goes with the process. After a kill this
  // is the peak of the restarted process only.
  r.PeakKb = StatusKb(instance.Pid, "VmHWM");
  StopInstance(instance);
  return r;
}

}  // namespace pegloft::load
