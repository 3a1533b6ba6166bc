// The server's command line.
#pragma once

#include <string>
#include <string_view>

namespace pegloft::server {

struct TServerOptions {
  std::string Host = "127.0.0.1";
  int Port = 8766;
  std::string DataDir;  // empty: DefaultDataDir()
  std::string CertFile;
  std::string KeyFile;
  int ComputerDelayMs = 650;
  int MaxConnections = 4096;
  int MaxPerAddress = 64;
  int MaxRooms = 4096;
  int RoomsPerAddress = 20;  // rooms one address may open a minute, in a burst of as many
  int IdleSeconds = 90;
  int MessageRate = 20;  // messages per second per connection, in bursts of 5 s
  int Threads = 0;       // 0: one per core, at most 4
  // A libpq connection string: the Hall of Fame in PostgreSQL instead of
  // SQLite. It may hold a password: never logged or echoed.
  std::string PostgresConnInfo;
  std::string RedisHost;  // empty: no Redis
  int RedisPort = 0;
  bool Journal = true;  // keep games in DataDir's journal across restarts
};

enum class TOptionsResult { Run, Help, Version, Error };

// Reads argv; on Error, error holds one line for the user.
TOptionsResult ParseServerOptions(int argc, const char* const* argv, TServerOptions& options,
                                  std::string& error);
std::string ServerHelpText();
// $XDG_DATA_HOME/pegloft-server, else ~/.local/share/pegloft-server.
std::string DefaultDataDir();
// "HOST:PORT" or "[IPv6]:PORT", port 0..65535 (0: any free port).
bool SplitHostPort(std::string_view text, std::string& host, int& port);
// Where another service is: "HOST:PORT" with a host name (letters, digits,
// dots, hyphens, at most 253 bytes) or an IP address, and port 1..65535.
bool ParseServiceAddress(std::string_view text, std::string& host, int& port);

}  // namespace pegloft::server
