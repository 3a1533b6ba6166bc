#include <iostream>

#include "PegloftVersion.h"
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  const int code = pegloft::HandleCommandLine(argc, argv, std::cout);
  if (code >= 0) return code;
  // The window is not built yet: say which version this is.
  std::cout << "Pegloft " << PEGLOFT_VERSION << '\n';
  return 0;
}
