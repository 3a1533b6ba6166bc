// Figures for the load report: percentiles and what /proc says about the
// server process and the machine.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace pegloft::load {

// The p-th percentile (0..100) of the samples, which it sorts.
double Percentile(std::vector<uint32_t>& samples, double p);
// A field of /proc/PID/status in kB ("VmHWM", "VmRSS"); -1 when unknown.
long StatusKb(pid_t pid, const char* field);
// User plus system CPU seconds the process has used.
double CpuSeconds(pid_t pid);
// The first three numbers of /proc/loadavg.
std::string LoadAverage();

}  // namespace pegloft::load
