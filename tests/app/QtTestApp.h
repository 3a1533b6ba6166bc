// One QApplication for a whole test program, on Qt's offscreen platform and
// with a private configuration directory, so tests never touch the user's
// settings or need a display.
#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <memory>

namespace pegloft::testing {

inline QApplication& TestApp() {
  static std::unique_ptr<QTemporaryDir> config;
  static std::unique_ptr<QApplication> app;
  if (!app) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    config = std::make_unique<QTemporaryDir>();
    setenv("XDG_CONFIG_HOME", config->path().toLocal8Bit().constData(), 1);
    static int argc = 1;
    static char name[] = "pegloft-test";
    static char* argv[] = {name, nullptr};
    QApplication::setApplicationName(QStringLiteral("pegloft"));
    app = std::make_unique<QApplication>(argc, argv);
  }
  return *app;
}

// Runs the event loop for ms milliseconds, sleeping in the loop's own wait
// (unlike a busy processEvents loop, this costs no CPU by itself).
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// Runs the event loop until done() holds or timeoutMs passes; true when done.
template <typename Pred>
bool RunUntil(Pred done, int timeoutMs) {
  for (int waited = 0; waited < timeoutMs; waited += 20) {
    if (done()) return true;
    RunEventLoop(20);
  }
  return done();
}

}  // namespace pegloft::testing
