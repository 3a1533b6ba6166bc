// Start-up time: from starting a fresh process to the first painted menu.
// The parent starts itself again as a child many times; each child opens the
// real window, and at the end of its first paint reports the monotonic clock,
// which the parent compares with the moment it started the child. Prints the
// median and the range over the runs.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "TableScene.h"
#include "app/FrmMain.h"

extern char** environ;

namespace {

double MonotonicMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Child(int argc, char** argv) {
  const double entered = MonotonicMs();
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  QApplication app(argc, argv);
  pegloft::TfrmMain window;
  window.OnPainted = [&] {
    // Reports once, then leaves as soon as the event loop returns.
    std::printf("%.3f %.3f\n", MonotonicMs(), MonotonicMs() - entered);
    std::fflush(stdout);
    window.OnPainted = nullptr;
    QMetaObject::invokeMethod(&app, &QApplication::quit, Qt::QueuedConnection);
  };
  window.show();
  return QApplication::exec();
}

struct TRun {
  double Total;   // process start to first painted menu
  double InMain;  // main() entry to first painted menu
};

bool RunOnce(const char* self, TRun& run) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  char childFlag[] = "--child";
  char* args[] = {const_cast<char*>(self), childFlag, nullptr};
  pid_t pid = 0;
  const double started = MonotonicMs();
  const int rc = posix_spawn(&pid, self, &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (rc != 0) {
    close(pipeFds[0]);
    return false;
  }
  char buf[128] = {};
  const ssize_t n = read(pipeFds[0], buf, sizeof buf - 1);
  close(pipeFds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  double painted = 0, inMain = 0;
  if (n <= 0 || std::sscanf(buf, "%lf %lf", &painted, &inMain) != 2) return false;
  run = {painted - started, inMain};
  return true;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  pegloft::scene::PrivateConfig();
  if (argc > 1 && std::strcmp(argv[1], "--child") == 0) return Child(argc, argv);
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  std::vector<double> total, inMain;
  for (int i = 0; i < runs; ++i) {
    TRun r{};
    if (!RunOnce("/proc/self/exe", r)) {
      std::fprintf(stderr, "run %d failed\n", i);
      return 1;
    }
    total.push_back(r.Total);
    inMain.push_back(r.InMain);
  }
  std::printf("start-up to first painted menu over %d runs (QT_QPA_PLATFORM=%s):\n", runs,
              std::getenv("QT_QPA_PLATFORM"));
  std::printf("  process start: median %.1f ms (min %.1f, max %.1f)\n", Median(total),
              *std::min_element(total.begin(), total.end()),
              *std::max_element(total.begin(), total.end()));
  std::printf("  from main():   median %.1f ms\n", Median(inMain));
  return 0;
}
