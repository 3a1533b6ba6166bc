// Program entry: the command-line switches first, without any display, then
// the window and the toolkit's event loop.
#include <QApplication>
#include <iostream>

#include "app/CommandLine.h"
#include "app/FrmMain.h"
#include "gfx/LclGfx.h"

int main(int argc, char** argv) {
  const int code = pegloft::HandleCommandLine(argc, argv, std::cout);
  if (code >= 0) return code;
  // The name also names the per-user configuration directory.
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  pegloft::UseGlyphCacheForAllSizes();
  QApplication app(argc, argv);
  pegloft::TfrmMain window;
  window.show();
  return QApplication::exec();
}
