/*
 * Scans the arguments for a version or help switch, prints the answer to the caller's stream and
 * turns the outcome of that write into the exit code. Arguments it does not recognise are passed
 * over, so they do not keep the game from starting.
 */
#include "app/CommandLine.h"

#include <string_view>

#include "PegloftVersion.h"

namespace pegloft {

namespace {
constexpr std::string_view Product = "Pegloft";
constexpr std::string_view Name = "pegloft";
}  // namespace

namespace {

int Written(std::ostream& out, std::ostream& err) {
  // The flush brings out a failure that buffering would hide, and a stream that failed earlier
  // stays failed, so this one test covers the whole text.
  if (out.flush()) return 0;
  err << Name << ": cannot write to standard output\n";
  return 1;
}

}  // namespace

int HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--version" || arg == "-v" || arg == "-V") {
      out << Product << ' ' << PEGLOFT_VERSION << '\n';
      return Written(out, err);
    }
    if (arg == "--help" || arg == "-h" || arg == "-?") {
      out << Product << ' ' << PEGLOFT_VERSION << ": cribbage for two, three or four players.\n"
          << '\n'
          << "  " << Name << "              start the game\n"
          << "  " << Name << " --version    print the version and leave\n"
          << "  " << Name << " --help       print this and leave\n"
          << '\n'
          << "Settings and the saved campaign are kept in ~/.config/" << Name
          << " (Linux) or %LOCALAPPDATA%\\" << Name << " (Windows).\n"
          << PEGLOFT_WEB << '/' << Name << "/\n";
      return Written(out, err);
    }
  }
  return -1;
}

}  // namespace pegloft
