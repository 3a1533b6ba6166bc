// Figures for the load report: percentiles, what /proc says about a
// process, and the report itself, one row per instance measured (the bare
// relay, a server; several servers once there are several).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace pegloft::load {

// The p-th percentile (0..100) of the samples, which it sorts.
double Percentile(std::vector<uint32_t>& samples, double p);
// A field of /proc/PID/status in kB ("VmHWM", "VmRSS"); -1 when unknown.
long StatusKb(pid_t pid, const char* field);
// User plus system CPU seconds a process has used.
double CpuSeconds(pid_t pid);
// The same for this process.
double OwnCpuSeconds();
// The first three numbers of /proc/loadavg.
std::string LoadAverage();
// printf into a string (a line of the report, at most 511 bytes).
std::string Printed(const char* format, auto... values) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, values...);
  return buf;
}

// One instance over one measurement.
struct TInstanceReport {
  std::string Name;
  int Connections = 0;  // greeted
  int Rooms = 0;        // whose first game started
  double Seconds = 0;
  uint64_t Moves = 0;  // that reached every seat while measuring
  uint64_t Games = 0;
  std::vector<uint32_t> Micros;  // move-to-every-seat
  std::vector<uint32_t> Lag;     // how late the tool's think timers fired
  double CpuSeconds = 0;         // the instance's, while measuring
  double ToolCpuSeconds = 0;     // the tool's, while measuring
  int ToolThreads = 0;
  long BaseKb = 0;  // resident before any client connected
  long HeldKb = 0;  // resident with every client connected and playing
  long PeakKb = 0;
  int Failed = 0;
  int Closed = 0;
  uint64_t Rejected = 0;
  uint64_t Mismatched = 0;
  uint64_t Lost = 0;               // after a kill: seen moves lost or changed, own moves never sent
  std::vector<std::string> Notes;  // what an attack did, and what it cost
};

// The table, then the ratio of each instance's CPU per move to the first
// one's when the first is the reference.
std::string FormatReport(std::vector<TInstanceReport>& reports, bool firstIsReference);

}  // namespace pegloft::load
