// pegloft-load's command line.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace pegloft::load {

struct TLoadOptions {
  int Connections = 1000;
  int Seconds = 20;
  int Addresses = 20;
  int Threads = 2;
  int ServerThreads = 4;
  std::chrono::milliseconds ThinkMin{0};
  std::chrono::milliseconds ThinkMax{0};
  std::string Server = PEGLOFT_SERVER_BIN;
  // The bare relay to measure beside the server; empty for none.
  std::string Reference;
  std::vector<int> ServerCpus;  // empty: wherever the system puts it
  std::vector<int> ToolCpus;
  // Hostile clients beside the honest games: "rooms", "silent" or "flood".
  std::string Attack;
  int Attackers = 300;
  std::vector<std::string> ServerArgs;  // passed on to pegloft-server
  // The server's journal: "on", "off", or "both" (measured one after the
  // other, off first).
  std::string Journal = "on";
  int KillAfter = 0;  // seconds into the measurement to kill -9 and restart; 0: never
  // Instances behind HAProxy sharing a Redis; 1: one server alone.
  int Instances = 1;
  int RestartEachAfter = 0;   // seconds in: SIGTERM and start each instance in turn
  int RedisRestartAfter = 0;  // seconds in: stop Redis and start it again
  int PostgresStopAfter = 0;  // seconds in: PostgreSQL stopped while a 29 is entered
};

// False with a message for the user when the arguments do not make sense,
// and false with none for --help.
bool ParseLoadOptions(int argc, const char* const* argv, TLoadOptions& o, std::string& error);
std::string LoadUsage();
// "0-3,6" as a list of CPU numbers.
bool ParseCpuList(const std::string& text, std::vector<int>& cpus);
// "1-3" or "0.5-2" seconds, or "0", as a range of milliseconds.
bool ParseThink(const std::string& text, std::chrono::milliseconds& lo,
                std::chrono::milliseconds& hi);

}  // namespace pegloft::load
