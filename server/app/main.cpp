// pegloft-server: the command line around the server.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "PegloftVersion.h"
#include "server/app/ServerOptions.h"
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
  if (!options.RedisHost.empty()) {
    TRedisSettings redis;
    redis.Host = options.RedisHost;
    redis.Port = options.RedisPort;
    if (!RedisAnswers(redis, std::chrono::seconds(5), error)) return Fail(error);
  }
  // The data folder holds the SQLite Hall of Fame and the journal.
  if (options.DataDir.empty()) options.DataDir = DefaultDataDir();
  const bool folder = options.PostgresConnInfo.empty() || options.Journal;
  if (folder && !MakeDirs(options.DataDir, error)) return Fail(error);
  auto store = OpenStore(options, error);
  if (!store) return Fail(error);
  TServer server(options, std::move(store));
  if (options.Journal) {
    auto journal = OpenSqliteJournal(options.DataDir + "/journal.sqlite", error);
    if (!journal) return Fail(error);
    server.UseJournal(std::move(journal));
  }
  if (!server.Listen(error)) return Fail(error);
  // The first line: tests and scripts read the real port from it, and may
  // send SIGTERM as soon as they have.
  server.RunUntilSignal([&server] {
    std::fprintf(stderr, "listening on %s\n", server.Address().c_str());
    std::fflush(stderr);
  });
  return 0;
}
