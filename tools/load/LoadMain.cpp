// pegloft-load: starts a pegloft-server (and, for reference, the bare
// relay), plays two-person games on it from many loopback addresses, and
// reports what the players saw and what the server spent, beside what the
// tool itself spent.
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "LoadOptions.h"
#include "LoadProcess.h"
#include "LoadRun.h"

namespace {

using namespace pegloft::load;

// Files the tool keeps beside its sockets: /proc, logs, pipes.
constexpr long SpareFiles = 64;

// Raises the limit on open files as far as allowed; returns it.
long RaiseFileLimit() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
  return static_cast<long>(limit.rlim_cur);
}

TTarget ServerTarget(const TLoadOptions& o, const std::filesystem::path& dir, bool journal) {
  TTarget t;
  t.Name = o.Journal != "both" ? "pegloft-server" : journal ? "server, journal" : "server, none";
  // Behind HAProxy every player comes from its one address.
  const int addresses = o.Instances > 1 ? 1 : o.Addresses;
  const int perAddress = o.Connections / addresses + 64;
  // Hosts sit on every other address when there is an even number of them.
  const int hostAddresses = addresses % 2 == 0 ? addresses / 2 : addresses;
  const int roomsPerAddress = (o.Connections / 2 + hostAddresses - 1) / hostAddresses + 2;
  t.Argv = {o.Server,
            "--listen",
            "127.0.0.1:0",
            "--data",
            (dir / "data").string(),
            "--computer-delay",
            "0",
            "--max-connections",
            std::to_string(o.Connections + o.Attackers + 64),
            "--max-per-address",
            std::to_string(perAddress),
            "--threads",
            std::to_string(o.ServerThreads)};
  // A server from before rooms had limits of their own sizes them by the
  // connections; the same tool measures it too.
  if (ProgramHelp(o.Server).find("--max-rooms") != std::string::npos) {
    t.Argv.insert(t.Argv.end(),
                  {"--max-rooms", std::to_string(o.Connections / 2 + o.Attackers + 64),
                   "--rooms-per-address", std::to_string(roomsPerAddress)});
  }
  // Seats that answer at once are far faster than people.
  if (o.ThinkMax.count() == 0) t.Argv.insert(t.Argv.end(), {"--message-rate", "10000"});
  if (!journal) t.Argv.push_back("--no-journal");
  t.Argv.insert(t.Argv.end(), o.ServerArgs.begin(), o.ServerArgs.end());
  return t;
}

}  // namespace

int main(int argc, char** argv) {
  TLoadOptions o;
  std::string error;
  if (!ParseLoadOptions(argc, argv, o, error)) {
    if (error.empty()) {
      std::fputs(LoadUsage().c_str(), stdout);
      return 0;
    }
    std::fprintf(stderr, "pegloft-load: %s (see --help)\n", error.c_str());
    return 2;
  }
  // A tool out of files could no longer read what the server spends.
  const long files = RaiseFileLimit();
  const long wanted = o.Connections + (o.Attack.empty() ? 0 : o.Attackers) + SpareFiles;
  if (files < wanted) {
    std::fprintf(stderr, "pegloft-load: %ld open files allowed, %ld needed (ulimit -n)\n", files,
                 wanted);
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  PinTo(o.ToolCpus);
  std::string pattern = (std::filesystem::temp_directory_path() / "pegloft-load-XXXXXX").string();
  const std::filesystem::path dir = mkdtemp(pattern.data());
  const std::string loadBefore = LoadAverage();

  std::vector<TInstanceReport> reports;
  if (!o.Reference.empty()) {
    reports.push_back(RunInstance(
        o, TTarget{"bare relay", {o.Reference, "--listen", "127.0.0.1:0"}, false}, dir));
  }
  if (o.Journal != "on") reports.push_back(RunInstance(o, ServerTarget(o, dir, false), dir));
  if (o.Journal != "off") reports.push_back(RunInstance(o, ServerTarget(o, dir, true), dir));

  std::printf("%d connections from %d addresses, think time %.1f-%.1f s, %d server threads%s\n",
              o.Connections, o.Addresses, o.ThinkMin.count() / 1000.0, o.ThinkMax.count() / 1000.0,
              o.ServerThreads, o.ServerCpus.empty() ? "" : " on CPUs of their own");
  std::fputs(FormatReport(reports, !o.Reference.empty()).c_str(), stdout);
  std::printf("load average before %s, after %s\n", loadBefore.c_str(), LoadAverage().c_str());
  bool ok = true, clean = true;
  for (const auto& r : reports) {
    ok &= r.Mismatched == 0 && r.Lost == 0 && r.Connections > 0;
    clean &= r.Closed == 0 && r.Failed == 0;
  }
  // The servers' logs tell why a connection ended.
  if (ok && clean) {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  } else {
    std::printf("logs kept in %s\n", dir.c_str());
  }
  return ok ? 0 : 1;
}
