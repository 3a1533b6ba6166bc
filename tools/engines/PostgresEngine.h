// A throw-away PostgreSQL cluster: initdb in a temporary folder, the server
// on a free 127.0.0.1 port with its socket in that folder, a database
// "pegloft" for the user "pegloft" (trust, loopback only). As root, the
// cluster belongs to and runs as the system user "postgres".
#pragma once

#include <string>

#include "tools/engines/EngineProcess.h"

namespace pegloft::engines {

class TPostgresEngine {
 public:
  TPostgresEngine();
  ~TPostgresEngine();

  // Makes the cluster the first time, then starts the server and waits
  // until it takes connections; false with Error() set.
  bool Start();
  // A fast shutdown (SIGINT), or SIGKILL when hard.
  void Stop(bool hard = false);
  bool Running() { return process_.Alive(); }

  int Port() const { return port_; }
  // For libpq: "host=127.0.0.1 port=N user=pegloft dbname=pegloft".
  std::string ConnInfo() const;
  const std::string& Error() const { return error_; }
  std::filesystem::path Log() const { return folder_.Path() / "postgres.log"; }
  // The folder of initdb, pg_ctl and friends, such as /usr/lib/postgresql/15/bin.
  static std::filesystem::path BinDir();

 private:
  bool MakeCluster();
  bool StartOn(int port);
  std::string Tool(const char* name) const { return (bin_ / name).string(); }

  std::optional<TRunAs> user_;
  std::filesystem::path bin_;
  TTempFolder folder_;
  TEngineProcess process_;
  bool made_ = false;
  int port_ = 0;
  std::string error_;
};

}  // namespace pegloft::engines
