/*
 * Turns samples and /proc readings into the figures and text of the report. The CPU functions
 * return running totals, so a caller reads them before and after a span and subtracts. Times come
 * in as microseconds and are printed as milliseconds. FormatReport takes its reports by mutable
 * reference because Percentile reorders the samples it is given.
 */
#include "LoadReport.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

namespace pegloft::load {

// Uses the nearest rank: for the 50th percentile of 5 samples, ceil(2.5) - 1 is index 2, the third
// smallest. nth_element puts only that sample in its sorted place, so the vector is reordered but
// not fully sorted. No samples give 0.
double Percentile(std::vector<uint32_t>& samples, double p) {
  if (samples.empty()) return 0;
  const auto rank = static_cast<std::size_t>(
      std::min<double>(samples.size() - 1, std::ceil(p / 100.0 * samples.size()) - 1));
  std::nth_element(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(rank),
                   samples.end());
  return samples[rank];
}

long StatusKb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  long kb = -1;
  for (std::string line; std::getline(in, line);) {
    // The colon is part of the match, so a field whose name merely begins the same way is not
    // taken.
    if (line.rfind(std::string(field) + ":", 0) == 0) {
      std::istringstream(line.substr(line.find(':') + 1)) >> kb;
      break;
    }
  }
  return kb;
}

double CpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name (which may hold spaces) in parentheses.
  const std::size_t close = all.rfind(')');
  // An unreadable file, as for a process that is gone, counts as 0 seconds.
  if (close == std::string::npos) return 0;
  std::istringstream rest(all.substr(close + 2));
  std::string skip;
  // The text now starts at field 3. Eleven reads skip fields 3 to 13, which leaves 14 and 15: user
  // and system time in clock ticks.
  for (int i = 3; i < 14; ++i) rest >> skip;
  double user = 0, system = 0;
  rest >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double OwnCpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  const auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
  return seconds(u.ru_utime) + seconds(u.ru_stime);
}

std::string LoadAverage() {
  std::ifstream in("/proc/loadavg");
  std::string a, b, c;
  in >> a >> b >> c;
  return a + " " + b + " " + c;
}

namespace {

double PerMoveMicros(const TInstanceReport& r) {
  return r.Moves > 0 ? r.CpuSeconds / static_cast<double>(r.Moves) * 1e6 : 0;
}

}  // namespace

std::string FormatReport(std::vector<TInstanceReport>& reports, bool firstIsReference) {
  std::string out = Printed("%-18s %7s %6s %9s %7s %7s %8s %7s %10s %6s %8s %8s\n", "instance",
                            "conns", "rooms", "moves/s", "p50 ms", "p99 ms", "p99.9 ms", "max ms",
                            "CPU/move", "cores", "KB/conn", "peak MB");
  for (TInstanceReport& r : reports) {
    const double perConn =
        r.Connections > 0 ? static_cast<double>(r.HeldKb - r.BaseKb) / r.Connections : 0;
    out += Printed("%-18s %7d %6d %9.1f %7.2f %7.2f %8.2f %7.2f %7.1f us %6.3f %8.2f %8.1f\n",
                   r.Name.c_str(), r.Connections, r.Rooms, r.Moves / r.Seconds,
                   Percentile(r.Micros, 50) / 1000, Percentile(r.Micros, 99) / 1000,
                   Percentile(r.Micros, 99.9) / 1000, Percentile(r.Micros, 100) / 1000,
                   PerMoveMicros(r), r.CpuSeconds / r.Seconds, perConn, r.PeakKb / 1024.0);
  }
  // A reference without moves has 0 CPU per move and would be divided by, so the ratios are left
  // out then. 50 us against 20 us prints 2.50x.
  if (firstIsReference && reports.size() > 1 && PerMoveMicros(reports[0]) > 0) {
    for (std::size_t i = 1; i < reports.size(); ++i) {
      out +=
          Printed("%s / %s, CPU per move: %.2fx\n", reports[i].Name.c_str(),
                  reports[0].Name.c_str(), PerMoveMicros(reports[i]) / PerMoveMicros(reports[0]));
    }
  }
  for (TInstanceReport& r : reports) {
    out += Printed("%s: %llu games finished; the tool used %.3f cores of its %d threads",
                   r.Name.c_str(), static_cast<unsigned long long>(r.Games),
                   r.ToolCpuSeconds / r.Seconds, r.ToolThreads);
    if (!r.Lag.empty()) {
      out += Printed("; think timers late by p50 %.2f ms, p99 %.2f ms",
                     Percentile(r.Lag, 50) / 1000, Percentile(r.Lag, 99) / 1000);
    }
    out += Printed("\n  errors: %d failed to connect, %d closed, %llu rejected, %llu mismatched\n",
                   r.Failed, r.Closed, static_cast<unsigned long long>(r.Rejected),
                   static_cast<unsigned long long>(r.Mismatched));
    // Notes are appended directly, since Printed would cut them at 511 bytes.
    for (const std::string& note : r.Notes) out += "  " + note + "\n";
  }
  return out;
}

}  // namespace pegloft::load
