// pegloft-server: the command line around the server.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "PegloftVersion.h"
#include "server/app/ServerOptions.h"
#include "server/cluster/ClusterNode.h"
#include "server/net/Server.h"
#include "server/redis/RedisPing.h"

namespace {

using namespace pegloft::server;

int Fail(const std::string& message) {
  std::fprintf(stderr, "pegloft-server: %s\n", message.c_str());
  return 2;
}

// Help or version text that never reached its reader is a failure.
int Flushed(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  return Fail("cannot write to standard output");
}

// mkdir -p, private to the user.
bool MakeDirs(const std::string& path, std::string& error) {
  for (std::size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    const std::string part = path.substr(0, i);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      error = "cannot create the data folder " + part + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

// The Hall of Fame's store: PostgreSQL when given, else SQLite in the data
// folder.
std::unique_ptr<TFameStore> OpenStore(const TServerOptions& options, std::string& error) {
  if (!options.PostgresConnInfo.empty())
    return OpenPostgresFameStore(options.PostgresConnInfo, error);
  return OpenSqliteFameStore(options.DataDir + "/halloffame.sqlite", error);
}

// A log that holds its lines until opened: the listening line comes first.
class THeldLog {
 public:
  TLogSink Sink() {
    return [this](const std::string& line) {
      std::lock_guard lock(mutex_);
      if (open_) return log_(line);
      held_.push_back(line);
    };
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    for (const std::string& line : held_) log_(line);
    held_.clear();
  }

 private:
  TLogSink log_ = StderrLog();
  std::mutex mutex_;
  bool open_ = false;
  std::vector<std::string> held_;
};

}  // namespace

int main(int argc, char** argv) {
  TServerOptions options;
  std::string error;
  switch (ParseServerOptions(argc, argv, options, error)) {
    case TOptionsResult::Help:
      std::fputs(ServerHelpText().c_str(), stdout);
      return Flushed(0);
    case TOptionsResult::Version:
      std::printf("pegloft-server %s\n", PEGLOFT_VERSION);
      return Flushed(0);
    case TOptionsResult::Error:
      return Fail(error + " (see --help)");
    case TOptionsResult::Run:
      break;
  }
  const bool cluster = !options.RedisHost.empty();
  if (cluster && !options.Journal) {
    return Fail(
        "--no-journal cannot go with --redis: the rooms of servers that share Redis live in its "
        "journal");
  }
  // The data folder holds the SQLite Hall of Fame and the journal.
  if (options.DataDir.empty()) options.DataDir = DefaultDataDir();
  const bool folder = options.PostgresConnInfo.empty() || (options.Journal && !cluster);
  if (folder && !MakeDirs(options.DataDir, error)) return Fail(error);
  auto store = OpenStore(options, error);
  if (!store) return Fail(error);
  TServer server(options, std::move(store));
  THeldLog clusterLog;
  std::shared_ptr<TClusterNode> node;
  if (cluster) {
    TClusterSettings settings;
    settings.Redis.Host = options.RedisHost;
    settings.Redis.Port = options.RedisPort;
    if (!RedisAnswers(settings.Redis, std::chrono::seconds(5), error)) return Fail(error);
    settings.Log = clusterLog.Sink();
    node = std::make_shared<TClusterNode>(settings, server.ClusterParts());
    if (!node->Start(std::chrono::seconds(5), error)) return Fail(error);
    server.Lobby().SetRemote(node.get());
    server.UseJournal(MakeRedisJournal(node));
  } else if (options.Journal) {
    auto journal = OpenSqliteJournal(options.DataDir + "/journal.sqlite", error);
    if (!journal) return Fail(error);
    server.UseJournal(std::move(journal));
  }
  if (!server.Listen(error)) return Fail(error);
  // The first line: tests and scripts read the real port from it, and may
  // send SIGTERM as soon as they have.
  server.RunUntilSignal([&server, &clusterLog] {
    std::fprintf(stderr, "listening on %s\n", server.Address().c_str());
    std::fflush(stderr);
    clusterLog.Open();
  });
  if (node) {
    node->Stop();
    server.Lobby().SetRemote(nullptr);
  }
  return 0;
}
