/*
 * Drives PostgreSQL's own programs to make and run a test cluster. The first start runs initdb,
 * tries up to five free ports and creates the database; later starts reuse the data folder and the
 * port kept in port_. The server counts as ready when pg_isready says so, not when its process
 * exists. Failures return false and leave their reason in error_, mostly with the tail of a log
 * from the temporary folder.
 */
#include "tools/engines/PostgresEngine.h"

#include <signal.h>

#include <thread>

namespace pegloft::engines {

namespace {

// Small and quick: a test cluster needs no durability against power loss
// (a stopped or killed server still keeps every committed row) and little
// memory, since many may run at once.
const std::vector<std::string> ServerSettings = {
    "listen_addresses=127.0.0.1", "fsync=off",          "full_page_writes=off",
    "shared_buffers=16MB",        "max_connections=40", "log_min_messages=warning"};

}  // namespace

std::filesystem::path TPostgresEngine::BinDir() {
  std::filesystem::path best;
  int bestVersion = 0;
  std::error_code ec;
  // A missing folder sets ec and yields no entries instead of throwing; the empty path returned
  // then makes MakeCluster() report that nothing is installed.
  for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
    const int version = std::atoi(e.path().filename().c_str());
    // Versions compare as numbers, so 15 beats 9, which text order would not give. A name that is
    // no number reads as 0 and cannot beat the initial 0.
    if (version > bestVersion && std::filesystem::exists(e.path() / "bin/initdb")) {
      bestVersion = version;
      best = e.path() / "bin";
    }
  }
  return best;
}

// Members are initialised in the order the header declares them: user_ has to stay ahead of
// folder_, which takes it as the owner.
TPostgresEngine::TPostgresEngine()
    : user_(UnprivilegedUser("postgres")), bin_(BinDir()), folder_("pegloft-postgres", user_) {}

// Stopping here sends SIGINT, which disconnects clients. Left to its own destructor, process_
// would send SIGTERM, on which PostgreSQL waits for its clients to leave.
TPostgresEngine::~TPostgresEngine() { Stop(); }

std::string TPostgresEngine::ConnInfo() const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=pegloft dbname=pegloft";
}

bool TPostgresEngine::MakeCluster() {
  if (bin_.empty() || folder_.Path().empty()) {
    error_ = "PostgreSQL is not installed (no /usr/lib/postgresql/*/bin/initdb)";
    return false;
  }
  const auto log = folder_.Path() / "initdb.log";
  const int code = RunToEnd({Tool("initdb"), "-D", (folder_.Path() / "data").string(), "-U",
                             "pegloft", "-A", "trust", "-E", "UTF8", "--no-locale", "-N"},
                            log, user_);
  if (code != 0) {
    error_ = "initdb failed:\n" + LogTail(log);
    return false;
  }
  made_ = true;
  return true;
}

bool TPostgresEngine::Start() {
  if (!made_ && !MakeCluster()) return false;
  // A kept port means a restart: one attempt on that port alone and no createdb, so a ConnInfo()
  // handed out earlier stays valid.
  if (port_ != 0) return StartOn(port_);
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (StartOn(FreeLoopbackPort())) {
      const auto log = folder_.Path() / "createdb.log";
      if (RunToEnd({Tool("createdb"), "-h", "127.0.0.1", "-p", std::to_string(port_), "-U",
                    "pegloft", "pegloft"},
                   log, user_) == 0)
        return true;
      error_ = "createdb failed:\n" + LogTail(log);
      return false;
    }
  }
  // Forgets the last port that failed, or the next call would take it for a restart and try
  // nothing else.
  port_ = 0;
  return false;
}

bool TPostgresEngine::StartOn(int port) {
  port_ = port;
  std::vector<std::string> args = {Tool("postgres"),
                                   "-D",
                                   (folder_.Path() / "data").string(),
                                   "-p",
                                   std::to_string(port),
                                   "-k",
                                   folder_.Path().string()};
  for (const auto& s : ServerSettings) args.insert(args.end(), {"-c", s});
  // SIGQUIT when the caller dies: an immediate shutdown that still cleans
  // up its shared memory.
  if (!process_.Start(args, Log(), user_, SIGQUIT)) {
    error_ = "cannot start " + args[0];
    return false;
  }
  const auto deadline = TSteady::now() + 60s;
  const auto ready = folder_.Path() / "isready.log";
  // A server that exits early, say because its port was taken meanwhile, ends the wait at once
  // rather than after 60 s, and Start() can go on to another port.
  while (process_.Alive() && TSteady::now() < deadline) {
    if (RunToEnd(
            {Tool("pg_isready"), "-q", "-h", "127.0.0.1", "-p", std::to_string(port), "-t", "2"},
            ready, user_, 10s) == 0)
      return true;
    std::this_thread::sleep_for(50ms);
  }
  error_ = "postgres did not start on port " + std::to_string(port) + ":\n" + LogTail(Log());
  process_.Stop(SIGKILL);
  return false;
}

void TPostgresEngine::Stop(bool hard) { process_.Stop(hard ? SIGKILL : SIGINT, 30s); }

}  // namespace pegloft::engines
