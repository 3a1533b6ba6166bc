// How often the window's thread wakes while an online room waits for the
// other player: the real window (offscreen) against a real pegloft-server on
// 127.0.0.1, in a room of its own creation, idle for a while. Beside it, in
// the same run: the same window idle on the menu (the floor: what Qt and the
// window cost with nothing online) and a bare 50 ms timer on an empty event
// loop (what a fixed network beat of 20 a second costs by itself), and the
// room again with that beat polling the controller, as the window used to
// (the figure before). Wake-ups are the thread's voluntary context
// switches, read from /proc; the time is the thread's own processor time.
// Usage: bench_online_idle [SECONDS]   (default 10 for each measurement)
#include <time.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

#include "ServerProcess.h"
#include "app/FrmMain.h"
#include "core/CribController.h"
#include "net/CribClient.h"

namespace {

using pegloft::TfrmMain;

long ThreadSwitches() {
  std::ifstream status("/proc/thread-self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:") {
      status >> value;
      return value;
    }
  }
  return -1;
}

// Runs the event loop for ms milliseconds.
void Wait(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

bool WaitUntil(const std::function<bool()>& done, int ms) {
  for (int waited = 0; waited < ms; waited += 20) {
    if (done()) return true;
    Wait(20);
  }
  return done();
}

double ThreadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct TIdle {
  double WakeUps = 0;  // per second
  double CpuMs = 0;    // per second
};

// This thread over seconds of waiting.
TIdle Measure(int seconds) {
  const long before = ThreadSwitches();
  const double cpu = ThreadCpuMs();
  Wait(seconds * 1000);
  return {static_cast<double>(ThreadSwitches() - before) / seconds,
          (ThreadCpuMs() - cpu) / seconds};
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10;
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  QApplication app(argc, argv);
  pegloft::test::TServerProcess server;
  if (server.Port() == 0) {
    std::fprintf(stderr, "the server did not start\n");
    return 1;
  }

  TIdle beat;
  {
    QTimer timer;
    timer.setInterval(50);
    timer.start();
    beat = Measure(seconds);
  }

  TfrmMain window;
  window.show();
  pegloft::TCribController& c = window.Controller();
  c.ConfigSound = false;
  Wait(500);
  const TIdle menu = Measure(seconds);

  c.AnswerText(2, server.Address());
  c.DoAction(pegloft::acGoOnline, -1, 0);
  c.DoAction(pegloft::acCreate, -1, 0);
  if (!WaitUntil([&] { return c.Client && c.Client->ClientPhase == pegloft::cpInRoom; }, 30000)) {
    std::fprintf(stderr, "no room: %s\n", c.ClientError().c_str());
    return 1;
  }
  Wait(500);
  const TIdle room = Measure(seconds);
  TIdle oldBeat;
  {
    // The same room with the fixed network beat the window used to run.
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&c] { c.PollNetwork(50); });
    timer.start();
    oldBeat = Measure(seconds);
  }

  std::printf("the window's thread idle for %d s each (load %s): wake-ups/s, CPU ms/s\n", seconds,
              [] {
                static std::string load;
                std::ifstream("/proc/loadavg") >> load;
                return load.c_str();
              }());
  const struct {
    const char* What;
    TIdle Idle;
  } rows[] = {{"a bare 50 ms timer, nothing else (the old beat)", beat},
              {"the window on the menu, offline (the floor)", menu},
              {"the window in a room, waiting, polled every 50 ms (before)", oldBeat},
              {"the window in a room, waiting (now)", room}};
  for (const auto& r : rows)
    std::printf("  %-60s %7.1f %7.2f\n", r.What, r.Idle.WakeUps, r.Idle.CpuMs);
  return 0;
}
