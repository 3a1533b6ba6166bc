// pegloft-proof run as a process: output and exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "PegloftVersion.h"
#include "RulesTestUtil.h"
#include "rules/CribProof.h"

namespace pegloft {
namespace {

// Runs the proof tool as a child process and holds its output, error text and exit code against
// the answers of the rules library called in the test itself. The fixture writes records to files
// of its own, builds a shell command, gathers both streams into a TRun and deletes the files
// afterwards. Expected text comes from CheckRecord or from a second game stepped alongside the
// trace. The tests pin exit code 0 to an answer, 1 to a refused record, and 2 to bad usage or
// failed I/O.
struct TRun {
  // Stays -1 if the process cannot be started. An exit status lies in 0 to 255, so -1 cannot match
  // an expected code.
  int Code = -1;
  std::string Out;
  std::string Err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class ProofTool : public ::testing::Test {
 protected:
  // Must stay declared before Prefix, whose initialiser reads it: members are initialised in
  // declaration order.
  std::string Dir = ::testing::TempDir();
  // Test cases run as parallel processes: each gets its own file names.
  std::string Prefix = Dir + "pegloft_proof_" + std::to_string(getpid()) + "_" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_";

  // The result of remove is ignored, because Files can name one path twice: every Run adds the
  // same stderr path.
  void TearDown() override {
    for (const std::string& f : Files) std::remove(f.c_str());
  }

  std::string Write(const std::string& name, const std::string& text) {
    const std::string path = Prefix + name;
    // The temporary stream closes at the end of this statement, so the text is flushed before a
    // child process opens the path.
    std::ofstream(path, std::ios::binary) << text;
    Files.push_back(path);
    return path;
  }

  // Runs the tool through the shell with the given arguments (already
  // quoted) and optional stdin file.
  TRun Run(const std::string& args, const std::string& input = "") {
    const std::string err = Prefix + "stderr";
    Files.push_back(err);
    // The error redirect truncates its file, so Err holds the latest run only. It follows args,
    // which leaves a test free to put a redirect of standard output there.
    std::string cmd = std::string("'") + PEGLOFT_PROOF_TOOL + "' " + args + " 2>'" + err + "'";
    if (!input.empty()) cmd += " <'" + input + "'";
    TRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (p == nullptr) return r;
    char buf[4096];
    size_t n = 0;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.Out.append(buf, n);
    // The pipe is read to its end first, so a child with much output cannot block on a full pipe.
    // pclose then waits for the child, which is why the error file is read only after it.
    const int status = pclose(p);
    r.Code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.Err = Slurp(err);
    return r;
  }

  std::vector<std::string> Files;
};

// The seed fixes both the deal and the choice of moves. The trace test repeats these game settings
// by hand, so a change here must be made there too.
std::string PlayedRecord(int seed) {
  TCribGame g;
  g.NewGame(3, false, 61, seed);
  g.Muggins = true;
  TRng rng;
  SetSeed(rng, seed);
  testing::PlayRandom(g, rng);
  return g.RecordText();
}

// A final newline adds no empty element: "a\nb\n" gives two lines, so sizes can be compared with
// move counts.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

TEST_F(ProofTool, CheckReportsValidMovesFromFileAndStdin) {
  const std::string record = PlayedRecord(21);
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(record, found, find, moves));
  const std::string expected = "valid moves=" + std::to_string(moves) + "\n";

  const TRun fromFile = Run("check '" + Write("valid", record) + "'");
  EXPECT_EQ(fromFile.Code, 0);
  EXPECT_EQ(fromFile.Out, expected);
  EXPECT_EQ(fromFile.Err, "");

  // Blank space before and after the record must not change the answer.
  const TRun fromStdin = Run("check", Write("padded", "\n  \t" + record + "\r\n\n"));
  EXPECT_EQ(fromStdin.Code, 0);
  EXPECT_EQ(fromStdin.Out, expected);
}

TEST_F(ProofTool, CheckPrintsThePerfectHand) {
  const std::string record = testing::WinningPerfectRecord;
  bool found = false;
  TPerfectFind f;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(record, found, f, moves));
  ASSERT_TRUE(found);
  const TRun r = Run("check '" + Write("perfect", record) + "'");
  EXPECT_EQ(r.Code, 0);
  char line[256];
  // Hand holds the four cards of the hand first and the starter fifth.
  std::snprintf(line, sizeof line,
                "perfect hand=%d show=%d seat=%d crib=0 cards=%d,%d,%d,%d starter=%d seed=2460 "
                "players=2",
                f.HandNo, f.ShowIndex, f.ShowSeat, f.Hand[0], f.Hand[1], f.Hand[2], f.Hand[3],
                f.Hand[4]);
  EXPECT_EQ(Lines(r.Out), (std::vector<std::string>{"valid moves=" + std::to_string(moves), line}));
}

// A result that cannot be written (a full device) is an I/O failure, not a
// result: exit 2 and one line on standard error.
TEST_F(ProofTool, AFailedWriteExitsTwo) {
  const std::string record = Write("valid", PlayedRecord(21));
  for (const std::string& command : {"check '" + record + "'", "trace '" + record + "'",
                                     std::string("--help"), std::string("--version")}) {
    SCOPED_TRACE(command);
    // This redirect takes standard output away from the pipe. Writes to /dev/full fail for lack of
    // space, and with buffered output that may show only at the final flush, so the short answers
    // matter here as well.
    const TRun r = Run(command + " >/dev/full");
    EXPECT_EQ(r.Code, 2);
    EXPECT_EQ(r.Err, "pegloft-proof: cannot write to standard output\n");
  }
}

TEST_F(ProofTool, InvalidRecordsExitOne) {
  // The first header differs from the one the refusal test below gets accepted only in its fourth
  // field, 100 instead of 121. An empty file counts as an invalid record, not as a read error.
  for (const std::string bad :
       {"5.2.0.100.0:", "5.2.0.121.0:0d0.0,", "", "x", "5.2.0.121.0:0p0,"}) {
    const TRun r = Run("check '" + Write("invalid", bad) + "'");
    EXPECT_EQ(r.Code, 1) << bad;
    EXPECT_EQ(r.Out, "invalid\n") << bad;
  }
}

TEST_F(ProofTool, UnreadableInputAndBadUsageExitTwo) {
  const std::string missing = Prefix + "does_not_exist";
  std::remove(missing.c_str());
  // The directory case matters because opening a directory for reading can succeed on Linux and
  // fail only at the first read.
  const std::vector<std::string> argLists = {"check '" + missing + "'",
                                             "trace '" + missing + "'",
                                             "check '" + Dir + "'",
                                             "",
                                             "verify",
                                             "check a b",
                                             "--help check",
                                             "--version x"};
  for (const std::string& args : argLists) {
    const TRun r = Run(args);
    EXPECT_EQ(r.Code, 2) << args;
    EXPECT_EQ(r.Out, "") << args;
    const std::vector<std::string> err = Lines(r.Err);
    EXPECT_EQ(err.size(), 1u) << args << ": " << r.Err;
  }
}

TEST_F(ProofTool, HelpAndVersionAnswerOnStandardOutput) {
  const TRun help = Run("--help");
  EXPECT_EQ(help.Code, 0);
  EXPECT_EQ(help.Err, "");
  for (const char* word : {"check [FILE]", "trace [FILE]", "--version", "Exit status"}) {
    EXPECT_NE(help.Out.find(word), std::string::npos) << word;
  }
  EXPECT_EQ(Run("-h").Out, help.Out);

  const TRun version = Run("--version");
  EXPECT_EQ(version.Code, 0);
  EXPECT_EQ(version.Out, std::string("pegloft-proof ") + PEGLOFT_VERSION + "\n");
  EXPECT_EQ(version.Err, "");
}

TEST_F(ProofTool, TraceFollowsTheEngineMoveByMove) {
  const std::string record = PlayedRecord(5);
  const TRun r = Run("trace '" + Write("trace", record) + "'");
  EXPECT_EQ(r.Code, 0);
  const std::vector<std::string> lines = Lines(r.Out);

  TCribGame g;
  g.NewGame(3, false, 61, 5);
  g.Muggins = true;
  std::vector<std::string_view> pieces;
  // The pieces are views into record, so record must stay alive and unchanged until the loop ends.
  SplitText(std::string_view(record).substr(record.find(':') + 1), ',', pieces, 5000);
  pieces.pop_back();  // the empty piece after the final comma
  ASSERT_EQ(lines.size(), pieces.size());
  for (size_t k = 0; k < pieces.size(); ++k) {
    int seat = 0;
    TCribMove move;
    ASSERT_TRUE(ParseMove(pieces[k], seat, move));
    // The move is applied before the line is built, so each trace line shows the state after its
    // move.
    ASSERT_TRUE(g.ApplyMove(seat, move));
    std::ostringstream want;
    want << k + 1 << ' ' << pieces[k] << " phase=" << g.Phase << " hash=" << g.StateHash()
         << " scores=" << g.Scores[0] << ',' << g.Scores[1] << ',' << g.Scores[2] << ','
         << g.Scores[3] << " winner=" << g.Winner;
    ASSERT_EQ(lines[k], want.str());
  }
  // Shows that the record covered a whole game, not just its opening.
  EXPECT_EQ(g.Phase, phOver);
}

TEST_F(ProofTool, TraceStopsAtTheFirstRefusedPiece) {
  // Doubled commas are skipped, not numbered; the third move is refused.
  const TRun r = Run("trace", Write("refused", "5.2.0.121.0:0d0.1,,1d0.1,1d2.3,0c1,\n"));
  EXPECT_EQ(r.Code, 1);
  const std::vector<std::string> lines = Lines(r.Out);
  // Numbering runs over the non-empty pieces: 0d0.1 is 1, 1d0.1 is 2, and 1d2.3, a second discard
  // by seat 1, is refused as 3. The later 0c1 leaves no line.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].substr(0, 8), "1 0d0.1 ");
  EXPECT_EQ(lines[1].substr(0, 8), "2 1d0.1 ");
  EXPECT_EQ(lines[2], "refused 3 1d2.3");

  // A bad header ends the trace before any piece is numbered, although one follows it.
  const TRun header = Run("trace", Write("header", "5.3.1.121.0:0d0.-1,"));
  EXPECT_EQ(header.Code, 1);
  EXPECT_EQ(header.Out, "invalid header\n");
}

}  // namespace
}  // namespace pegloft
