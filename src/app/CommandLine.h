// The command-line check that runs before the toolkit starts, so the
// switches work without a display.
#pragma once

#include <ostream>

namespace pegloft {

// Examines the arguments in order; the first recognised switch decides.
// Returns the exit code when a switch was handled, or -1 to start the game.
// Output that cannot be written (a full disk, a closed pipe) is an error:
// one line on err and exit code 1.
int HandleCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace pegloft
