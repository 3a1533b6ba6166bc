// pegloft-arena: seeded games between computer players, no window.
#include <cstdio>
#include <string>
#include <vector>

#include "Arena.h"
#include "PegloftVersion.h"

namespace {

// A report that never reached its reader is a failure.
int Flushed(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "pegloft-arena: cannot write to standard output\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace pegloft;
  const std::vector<std::string> args(argv + 1, argv + argc);
  // --version answers at once unless a --help before it asks for the usage.
  for (const std::string& arg : args) {
    if (arg == "--help" || arg == "-h") break;
    if (arg == "--version") {
      std::printf("pegloft-arena %s\n", PEGLOFT_VERSION);
      return Flushed(0);
    }
  }
  TArenaConfig config;
  bool help = false;
  std::string error;
  if (!ParseArenaArgs(args, config, help, error)) {
    std::fprintf(stderr, "pegloft-arena: %s\n%s", error.c_str(), ArenaUsage().c_str());
    return 2;
  }
  if (help) {
    std::fputs(ArenaUsage().c_str(), stdout);
    return Flushed(0);
  }
  TArenaResult result;
  std::string report;
  if (config.Matrix) {
    if (!RunMatrix(config, report, result)) report.clear();
  } else {
    result = RunArena(config);
    report = FormatResult(config, result);
  }
  if (!result.Failure.empty()) {
    std::fprintf(stderr, "pegloft-arena: a computer move was refused in game %s\n",
                 result.Failure.c_str());
    return 1;
  }
  std::fputs(report.c_str(), stdout);
  std::fputs(FormatSpeed(result, config.Threads).c_str(), stdout);
  return Flushed(0);
}
