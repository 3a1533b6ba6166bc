// Program entry: the command-line switches first, without any display, then
// the window and the toolkit's event loop.
#include <QApplication>
#include <iostream>

#include "PegloftVersion.h"
#include "app/CommandLine.h"
#include "app/FrmMain.h"
#include "sound/CribSound.h"

int main(int argc, char** argv) {
  const int code = pegloft::HandleCommandLine(argc, argv, std::cout, std::cerr);
  if (code >= 0) return code;
  // The name also names the per-user configuration directory.
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  // Wayland desktops match the window to its menu entry and icon by this id.
  QApplication::setDesktopFileName(QStringLiteral(PEGLOFT_APP_ID));
  // Qt would answer switches of its own (-platform, -stylesheet,
  // -qwindowgeometry, ...): it gets the program's name and nothing else.
  char name[] = "pegloft";
  char* qtArgv[] = {argc > 0 && argv[0] ? argv[0] : name, nullptr};
  int qtArgc = 1;
  QApplication app(qtArgc, qtArgv);
  pegloft::TfrmMain window;
  window.show();
  const int result = QApplication::exec();
  // Sound players still running do not outlive the game.
  pegloft::StopSounds();
  return result;
}
