// pegloft-analyse run as a process: its table, its JSON, and its refusals
// with exit status 2.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "AiTestUtil.h"
#include "PegloftVersion.h"
#include "ai/CribDiscard.h"

// Starts the analyser as a child process and compares its exit status and both output streams with
// what the tests expect. RunAnalyse does the spawning and reading and returns a TRun; SplitLines
// then cuts the text into rows where a test needs them. The printed figures are checked against
// AnalyseDiscard called in this process, and different spellings of the same hand against one
// another. Runs share no state, so the tests can go in any order.
extern char** environ;

namespace pegloft::test {
namespace {

// Code stays -1 when a pipe, the spawn or the wait fails, or when a signal ends the child. No real
// exit status is negative, so such a run cannot pass for an answer from the tool.
struct TRun {
  int Code = -1;
  std::string Out;
  std::string Err;
};

// Runs the tool with these arguments (no shell), collecting both streams, or
// with standard output on outFile when one is named; gives up after ten seconds.
TRun RunAnalyse(const std::vector<std::string>& args, const char* outFile = nullptr) {
  TRun r;
  int out[2], err[2];
  if (pipe(out) != 0) return r;
  if (pipe(err) != 0) {
    close(out[0]);
    close(out[1]);
    return r;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The file actions run in the child in the order they are added. With outFile, descriptor 1
  // becomes that file, so nothing the tool prints reaches the out pipe and Out stays empty.
  if (outFile)
    posix_spawn_file_actions_addopen(&actions, 1, outFile, O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, err[0]);
  std::vector<std::string> all = {PEGLOFT_ANALYSE_TOOL};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings held by all, so that vector must not change or go away
  // before posix_spawn has returned.
  for (std::string& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent has to give up its own write ends: a pipe reports end of file only when no writer
  // is left, and otherwise the loop below would wait until poll times out.
  close(out[1]);
  close(err[1]);
  if (spawned == 0) {
    // Both streams are watched together. Reading one to its end first could hang, with the child
    // blocked on a full pipe that nobody is emptying.
    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* into[2] = {&r.Out, &r.Err};
    int openStreams = 2;
    for (int rounds = 0; openStreams > 0 && rounds < 1000; ++rounds) {
      // The ten seconds start again with each poll, so they limit silence rather than the whole
      // run; the count of rounds limits a child that keeps writing.
      if (poll(fds, 2, 10000) <= 0) break;
      for (int k = 0; k < 2; ++k) {
        if (fds[k].fd < 0 || fds[k].revents == 0) continue;
        char buffer[4096];
        const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
        if (n > 0) {
          into[k]->append(buffer, static_cast<size_t>(n));
        } else {
          // End of file or a read error finishes this stream. poll ignores an entry with a
          // negative descriptor, so the other stream can still be waited for.
          fds[k].fd = -1;
          --openStreams;
        }
      }
    }
    // Streams still open mean the loop gave up. Without the kill, waitpid could block for good on
    // a child that hangs; a killed child has not exited normally, so Code stays -1.
    if (openStreams > 0) kill(pid, SIGKILL);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.Code = WEXITSTATUS(status);
  }
  close(out[0]);
  close(err[0]);
  return r;
}

// getline drops the line end, and a final newline adds no empty last entry, so the number of lines
// is the number of printed rows.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(AnalyseTool, PrintsEveryDiscardBestFirstInAlignedColumns) {
  const TRun r = RunAnalyse({"--dealer", "5H 5S JD 6C 7C 8C"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  EXPECT_EQ(r.Err, "");
  const std::vector<std::string> lines = SplitLines(r.Out);
  // Two heading lines, then one row for each pair out of six cards: 6 x 5 / 2 = 15.
  ASSERT_EQ(lines.size(), 2u + 15u) << r.Out;
  EXPECT_EQ(lines[0], "2 players, your crib: it counts for you.");
  EXPECT_EQ(lines[1], "Discard     Hand   Crib    Net  Min  Max");
  // Worked out by the library the tool prints, rounded as printed.
  TDiscardAnalysis a;
  const int cards[6] = {Cd("5H"), Cd("5S"), Cd("JD"), Cd("6C"), Cd("7C"), Cd("8C")};
  ASSERT_TRUE(AnalyseDiscard(cards, 6, 2, true, a));
  const TDiscardValue& best = a.Options[FindDiscard(a, Cd("5H"), Cd("JD"))];
  char row[128];
  std::snprintf(row, sizeof row, "5H JD    %7.2f%7.2f%7.2f%5d%5d", best.Hand, best.Crib, best.Net,
                best.HandMin, best.HandMax);
  EXPECT_EQ(lines[2], row);
  double last = 1e9;
  for (size_t k = 2; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k].size(), lines[1].size()) << lines[k];
    // The discard takes 9 characters and Hand and Crib 7 each, so Net starts at 9 + 7 + 7 = 23 and
    // is 7 wide. Changing the column widths means changing this too.
    const double net = std::stod(lines[k].substr(23, 7));
    EXPECT_LE(net, last) << lines[k];
    last = net;
  }
}

TEST(AnalyseTool, ReadsCardsInOneArgumentOrManyInAnyCase) {
  const TRun one = RunAnalyse({"--pone", "5H 5S JD 6C 7C 8C"});
  ASSERT_EQ(one.Code, 0) << one.Err;
  EXPECT_EQ(one.Out.substr(0, one.Out.find('\n')),
            "2 players, an opponent's crib: it counts against you.");
  // The first and last lists leave out --pone and must still match, which fixes the opponent's
  // crib as the default; the last also fixes two players as the default.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"5h", "5s", "jd", "6c", "7c", "8c"},
        std::vector<std::string>{"--pone", "5H,5S,JD", "6C,7C,8C"},
        std::vector<std::string>{"--players", "2", "5H 5S Jd 6c 7C 8C"}}) {
    const TRun r = RunAnalyse(args);
    EXPECT_EQ(r.Code, 0) << r.Err;
    EXPECT_EQ(r.Out, one.Out) << args.back();
  }
  // Both 10 and T name the Ten, here in three suits so that no card repeats. Three players discard
  // one card from five, hence five rows.
  const TRun ten = RunAnalyse({"--players=3", "10H TS 10c 5d ks"});
  EXPECT_EQ(ten.Code, 0) << ten.Err;
  EXPECT_EQ(SplitLines(ten.Out).size(), 2u + 5u) << ten.Out;
}

TEST(AnalyseTool, WritesJsonForScripts) {
  const TRun r = RunAnalyse({"--json", "--players", "4", "--dealer", "JS 2S 3S QD KD"});
  ASSERT_EQ(r.Code, 0) << r.Err;
  // rfind with position 0 can match only at the very start, so this is a prefix test. The cards
  // must come back in the order given, not sorted.
  EXPECT_EQ(r.Out.rfind("{\"players\":4,\"own_crib\":true,\"cards\":[\"JS\",\"2S\",\"3S\",\"QD\","
                        "\"KD\"],\"discards\":[{\"discard\":[",
                        0),
            0u)
      << r.Out;
  EXPECT_EQ(r.Out.substr(r.Out.size() - 4), "}]}\n");
  size_t options = 0;
  for (size_t at = r.Out.find("\"net\":"); at != std::string::npos;
       at = r.Out.find("\"net\":", at + 1))
    ++options;
  // Four players discard one card each, so five cards give five options, counted by their net
  // keys.
  EXPECT_EQ(options, 5u);
}

TEST(AnalyseTool, RefusesBadInputWithStatusTwo) {
  struct TCase {
    std::vector<std::string> Args;
    std::string Error;
  };
  const std::string longList(300, 'A');
  // The lower-case 5h must count as a repeat of 5H, seven cards get a message of their own before
  // the player count matters, and unprintable bytes are shown as question marks.
  const TCase cases[] = {
      {{"5H 5S JD 6C 7C 5h"}, "the 5 of hearts is given twice"},
      {{"5H 5S JD 6C 7C"}, "2 players hold 6 cards before the discard; 5 given"},
      {{"--players", "3", "5H 5S JD 6C 7C 8C"},
       "3 players hold 5 cards before the discard; 6 given"},
      {{"5H 5S JD 6C 7C 8C 9C"}, "more than 6 cards"},
      {{"5H 5S JD 6C 7C 1X"}, "unknown card \"1X\""},
      {{"5H 5S JD 6C 7C 11H"}, "unknown card \"11H\""},
      {{"5H 5S JD 6C 7C 5"}, "unknown card \"5\""},
      {{"5H 5S JD 6C 7C \x01\xff"}, "unknown card \"??\""},
      {{longList}, "the card list is too long"},
      {{"--players", "5", "5H 5S JD 6C 7C"}, "--players must be 2, 3 or 4"},
      {{"5H 5S JD 6C 7C 8C", "--players"}, "--players needs a number"},
      {{"--dealer", "--pone", "5H 5S JD 6C 7C 8C"}, "give --dealer or --pone, not both"},
      {{"--fast", "5H 5S JD 6C 7C 8C"}, "unknown option --fast"},
      {{}, "no cards given"},
  };
  for (const TCase& c : cases) {
    const TRun r = RunAnalyse(c.Args);
    EXPECT_EQ(r.Code, 2) << c.Error;
    EXPECT_EQ(r.Out, "") << c.Error;
    EXPECT_EQ(r.Err.rfind("pegloft-analyse: " + c.Error, 0), 0u) << r.Err;
  }
  const TRun help = RunAnalyse({"--help"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_EQ(help.Out.rfind("usage: pegloft-analyse [--players N] [--dealer|--pone]", 0), 0u);
}

TEST(AnalyseTool, VersionAnswersUnlessHelpComesFirst) {
  const std::string version = std::string("pegloft-analyse ") + PEGLOFT_VERSION + "\n";
  // Seven players would be refused on their own, so the last list shows that --version wins over a
  // bad value before it.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--version"}, std::vector<std::string>{"--json", "--version"},
        std::vector<std::string>{"--players", "7", "--version"}}) {
    const TRun r = RunAnalyse(args);
    EXPECT_EQ(r.Code, 0) << args.size();
    EXPECT_EQ(r.Out, version) << args.size();
  }
  const TRun help = RunAnalyse({"--help", "--version"});
  EXPECT_EQ(help.Code, 0);
  EXPECT_EQ(help.Out.rfind("usage: pegloft-analyse", 0), 0u) << help.Out;
}

// A result that cannot be written (a full device) is a failure, said on stderr.
TEST(AnalyseTool, AFailedWriteExitsTwo) {
  // One run for each kind of output: table, JSON, help and version.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"5H 5S JD 6C 7C 8C"},
        std::vector<std::string>{"--json", "5H 5S JD 6C 7C 8C"}, std::vector<std::string>{"--help"},
        std::vector<std::string>{"--version"}}) {
    const TRun r = RunAnalyse(args, "/dev/full");
    EXPECT_EQ(r.Code, 2) << args.front();
    EXPECT_EQ(r.Err, "pegloft-analyse: cannot write to standard output\n") << args.front();
  }
}

}  // namespace
}  // namespace pegloft::test
