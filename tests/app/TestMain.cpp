// The test program's entry: one QApplication for all tests, created before
// and destroyed after them (never by a static destructor after main).
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdlib>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
#ifdef PEGLOFT_TEST_SCALE
  setenv("QT_SCALE_FACTOR", PEGLOFT_TEST_SCALE, 1);  // device pixels per logical pixel
#endif
  const QTemporaryDir config;
  setenv("XDG_CONFIG_HOME", config.path().toLocal8Bit().constData(), 1);
  const QTemporaryDir runtime;
  if (!std::getenv("XDG_RUNTIME_DIR")) {
    setenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit().constData(), 1);
  }
  QApplication::setApplicationName(QStringLiteral("pegloft"));
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
