// The built program as a process: the switches answer without a display, and
// anything else starts the game.
#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include "PegloftVersion.h"
#include "app/QtTestApp.h"

namespace pegloft {
namespace {

using testing::PatienceMs;

struct TRun {
  int Code = -1;
  QString Out;
  QString Err;
};

// Runs the program with no display at all: a switch that reached the toolkit
// would make it fail to start. Standard output goes to outFile when given.
TRun RunProgram(const QStringList& args, const QString& outFile = QString()) {
  QProcess p;
  if (!outFile.isEmpty()) p.setStandardOutputFile(outFile);
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove("DISPLAY");
  env.remove("WAYLAND_DISPLAY");
  env.insert("QT_QPA_PLATFORM", "xcb");
  p.setProcessEnvironment(env);
  p.start(QStringLiteral(PEGLOFT_BINARY), args);
  EXPECT_TRUE(p.waitForFinished(PatienceMs));
  return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
          QString::fromUtf8(p.readAllStandardOutput()),
          QString::fromUtf8(p.readAllStandardError())};
}

const QString VersionOut = QStringLiteral("Pegloft 0.1.0\n");
const QString HelpOut =
    QStringLiteral(
        "Pegloft 0.1.0: cribbage for two, three or four players.\n"
        "\n"
        "  pegloft              start the game\n"
        "  pegloft --version    print the version and leave\n"
        "  pegloft --help       print this and leave\n"
        "\n"
        "Settings and the saved campaign are kept in ~/.config/pegloft (Linux) or "
        "%LOCALAPPDATA%\\pegloft (Windows).\n") +
    QStringLiteral(PEGLOFT_WEB) + QStringLiteral("/pegloft/\n");

TEST(ProgramProcess, SwitchesPrintExactLinesAndExitZero) {
  struct TCase {
    QStringList Args;
    QString Out;
  } cases[] = {
      {{"--version"}, VersionOut},
      {{"-v"}, VersionOut},
      {{"-V"}, VersionOut},
      {{"--help"}, HelpOut},
      {{"-h"}, HelpOut},
      {{"-?"}, HelpOut},
      {{"-h", "-v"}, HelpOut},  // the first switch wins
      {{"-v", "--help"}, VersionOut},
      {{"game", "--version"}, VersionOut},  // non-switches are passed over
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Args.join(' ').toStdString());
    const TRun r = RunProgram(k.Args);
    EXPECT_EQ(r.Code, 0);
    EXPECT_EQ(r.Out.toStdString(), k.Out.toStdString());
    EXPECT_TRUE(r.Err.isEmpty()) << r.Err.toStdString();
  }
  EXPECT_EQ(HelpOut.count('\n'), 8);
}

// Output that cannot be written (here a full device) is an error, not a
// silent success.
TEST(ProgramProcess, AFailedWriteOfTheSwitchesOutputIsAnError) {
  for (const char* arg : {"--version", "--help", "-?"}) {
    SCOPED_TRACE(arg);
    const TRun r = RunProgram({arg}, QStringLiteral("/dev/full"));
    EXPECT_EQ(r.Code, 1);
    EXPECT_EQ(r.Err.toStdString(), "pegloft: cannot write to standard output\n");
  }
}

TEST(ProgramProcess, OtherArgumentsStartTheGame) {
  // "--VERSION" and "-help" are not switches: the game starts (and here, with
  // no display at all, fails to open its window instead of printing anything).
  for (const char* arg : {"--VERSION", "-help", "version"}) {
    SCOPED_TRACE(arg);
    const TRun r = RunProgram({arg});
    EXPECT_NE(r.Code, 0);
    EXPECT_TRUE(r.Out.isEmpty()) << r.Out.toStdString();
  }
}

// Without a switch of its own the game starts, and Qt's switches are not
// answered: "-platform nonexistent" would otherwise end it at once.
TEST(ProgramProcess, WithoutSwitchesTheWindowRunsUntilClosed) {
  const QStringList cases[] = {{QStringLiteral("some-file")},
                               {QStringLiteral("-platform"), QStringLiteral("nonexistent")}};
  for (const QStringList& args : cases) {
    SCOPED_TRACE(args.join(' ').toStdString());
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(PEGLOFT_BINARY), args);
    ASSERT_TRUE(p.waitForStarted(PatienceMs));
    EXPECT_FALSE(p.waitForFinished(1500));  // still running: the event loop is up
    EXPECT_EQ(p.state(), QProcess::Running);
    p.terminate();
    p.waitForFinished(PatienceMs);
    EXPECT_TRUE(p.readAllStandardOutput().isEmpty());
    EXPECT_FALSE(p.readAllStandardError().contains("nonexistent"));
  }
}

}  // namespace
}  // namespace pegloft
