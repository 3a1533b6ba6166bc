// Helpers for tests that run the toolkit's event loop. TestMain.cpp makes the
// one QApplication, on Qt's offscreen platform with a private configuration
// directory, so tests never touch the user's settings or need a display.
#pragma once

#include <QEventLoop>
#include <QTimer>

namespace pegloft::testing {

// Runs the event loop for ms milliseconds, sleeping in the loop's own wait
// (unlike a busy processEvents loop, this costs no CPU by itself).
inline void RunEventLoop(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// How long a test waits for something the program is sure to do. Only a
// fault ever waits this long, so it is generous: a busy machine under the
// sanitizers may take many times longer than a quiet one.
constexpr int PatienceMs = 60000;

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
