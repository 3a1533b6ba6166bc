// The measured program as a child process: started on CPUs of its own with
// its log in a file, whose first line names the port it listens on.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace pegloft::load {

struct TInstance {
  pid_t Pid = -1;
  unsigned short Port = 0;
  std::filesystem::path Log;
};

// argv[0] is the program; cpus empty: any. Pid -1 when it did not start
// listening within ten seconds.
TInstance StartInstance(const std::vector<std::string>& argv, const std::vector<int>& cpus,
                        const std::filesystem::path& log);
// SIGTERM, then SIGKILL if it has not ended within ten seconds.
void StopInstance(TInstance& instance);
// Keeps this process (and the threads it starts later) on these CPUs.
void PinTo(const std::vector<int>& cpus);
// What the program prints for --help (at most 64 KiB), to learn which
// options it takes.
std::string ProgramHelp(const std::string& program);
// Lines of the log that contain text.
int CountLogLines(const std::filesystem::path& log, const std::string& text);

}  // namespace pegloft::load
