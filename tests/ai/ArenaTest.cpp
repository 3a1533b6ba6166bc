/*
 * Tests the arena from the inside and from the outside. ParseArenaArgs turns option lists into a
 * TArenaConfig, RunArena plays the games it describes, and FormatResult makes the text by which
 * two runs are compared. The ArenaTool tests start the built program through the shell and look at
 * its exit status and output. Fixed seeds make the runs repeatable, so figures can be compared
 * exactly whatever the number of threads.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "AiTestUtil.h"
#include "Arena.h"
#include "PegloftVersion.h"

namespace pegloft {
namespace {

TEST(ArenaArgs, RejectsWhatItCannotPlay) {
  const std::vector<std::vector<std::string>> bad = {
      {"--games", "0"},
      {"--games", "12x"},
      {"--games"},
      {"--players", "5"},
      {"--target", "100"},
      {"--skills", "sharp,clever"},
      {"--skills", "experts"},
      {"--skills", "sharp,easy,normal"},  // three skills for two players
      {"--teams", "--players", "3"},
      {"--matrix", "--skills", "easy"},
      {"--seed", "99999999999"},
      {"--threads", "-1"},
      {"--fast"},
      {"games"},
  };
  // A new config for each list keeps one refused option from affecting the next. The parser must
  // also leave a message, not just return false.
  for (const auto& args : bad) {
    TArenaConfig config;
    bool help = false;
    std::string error;
    EXPECT_FALSE(ParseArenaArgs(args, config, help, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

TEST(ArenaArgs, FillsTheTableFromTheOptions) {
  TArenaConfig config;
  bool help = false;
  std::string error;
  // The player count is not given: --teams alone must make it four, and the two skills then stand
  // for the two sides rather than for seats.
  ASSERT_TRUE(ParseArenaArgs({"--teams", "--skills", "sharp,easy", "--target", "61", "--muggins",
                              "--seed", "-7", "--games", "12"},
                             config, help, error))
      << error;
  EXPECT_EQ(config.Players, 4);
  EXPECT_TRUE(config.Teams);
  EXPECT_TRUE(config.Muggins);
  EXPECT_EQ(config.Target, 61);
  EXPECT_EQ(config.Seed, -7);
  EXPECT_EQ(config.Games, 12);
  EXPECT_EQ(config.Skills, (std::vector<TSkill>{skSharp, skEasy}));

  TArenaConfig three;
  // A single skill is repeated for all the seats, so one name becomes three entries.
  ASSERT_TRUE(ParseArenaArgs({"--players", "3", "--skills", "pegger"}, three, help, error));
  EXPECT_EQ(three.Skills, (std::vector<TSkill>{skPegger, skPegger, skPegger}));

  TArenaConfig expert;
  ASSERT_TRUE(ParseArenaArgs({"--skills", "expert,sharp"}, expert, help, error));
  EXPECT_EQ(expert.Skills, (std::vector<TSkill>{skExpert, skSharp}));
  EXPECT_EQ(std::string(SkillName(skExpert)), "expert");
  // A misspelt name must be refused with the list of known skills, which ends with expert.
  EXPECT_FALSE(ParseArenaArgs({"--skills", "expert,sharpe"}, expert, help, error));
  EXPECT_NE(error.find("sharp, expert)"), std::string::npos) << error;
}

TEST(Arena, ResultsDependOnlyOnTheArgumentsAndAccountForEveryPoint) {
  struct Table {
    int players;
    bool teams;
    bool muggins;
    std::vector<TSkill> skills;
  };
  const Table tables[] = {
      {2, false, false, {skNormal, skEasy}},
      {3, false, true, {skPegger, skGreedy, skDefender}},
      {4, true, true, {skNormal, skEasy}},
  };
  for (const Table& t : tables) {
    TArenaConfig config;
    config.Players = t.players;
    config.Teams = t.teams;
    config.Muggins = t.muggins;
    config.Skills = t.skills;
    config.Target = 61;
    // The number of games is a multiple of the entrants so that the first deal can go round
    // evenly: 12 games for two entrants or 18 for three give six first deals each.
    config.Games = 6 * static_cast<int>(t.skills.size());
    config.Seed = 314;
    const TArenaResult one = RunArena(config);
    config.Threads = 3;
    const TArenaResult many = RunArena(config);
    ASSERT_TRUE(one.Failure.empty()) << one.Failure;
    // Both results are formatted with the same config, its Threads already 3, so a difference can
    // come only from the games. The text must therefore hold no timings.
    EXPECT_EQ(FormatResult(config, one), FormatResult(config, many));
    EXPECT_EQ(one.Games, config.Games);

    // These totals check the bookkeeping across entrants: points by source must add up to the
    // final scores, wins to the games played, and skunks given to skunks taken.
    long long credited = 0, wins = 0, given = 0, taken = 0, cribs = 0;
    for (const TEntrantStats& e : one.Entrants) {
      credited += e.Pegging + e.Hand + e.Crib + e.MugginsPoints;
      cribs += e.Crib;
      wins += e.Wins;
      given += e.SkunksGiven;
      taken += e.SkunksTaken;
      // Every entrant deals first equally often.
      EXPECT_EQ(e.FirstDeals, 6) << "players " << t.players;
      EXPECT_GT(e.Hand, 0);
      EXPECT_GT(e.Pegging, 0);
    }
    EXPECT_EQ(credited, one.FinalScores) << "players " << t.players;
    EXPECT_EQ(wins, one.Games);
    EXPECT_EQ(given, taken);
    // Each deal has exactly one crib, so somebody scores cribs.
    EXPECT_GT(cribs, 0);
  }
}

TEST(Arena, WinIntervalBracketsTheRate) {
  struct Case {
    long long wins, games;
    double low, high;
  };
  // Wilson intervals at 95%.
  const Case cases[] = {{50, 100, 40.38, 59.62}, {0, 10, 0.0, 27.75}, {4000, 4000, 99.90, 100.0}};
  // The bounds are percentages. For 0 wins in 10 games the upper one is 1.96² / (10 + 1.96²) =
  // 3.84 / 13.84, or 27.75; a plain normal interval would shrink to nothing there. The outputs
  // start at -1, outside the range, so a bound left unset fails.
  for (const Case& c : cases) {
    double low = -1, high = -1;
    WinInterval(c.wins, c.games, low, high);
    EXPECT_NEAR(low, c.low, 0.01);
    EXPECT_NEAR(high, c.high, 0.01);
  }
}

// Runs the tool; returns its exit status and what it wrote, both streams
// unless redirect says otherwise.
int RunTool(const std::string& args, std::string& out, const std::string& redirect = " 2>&1") {
  // The shell splits args at spaces and applies the redirect, which has to come last.
  return test::RunCommand(std::string(PEGLOFT_ARENA_TOOL) + " " + args + redirect, out);
}

// Timing differs from run to run, so everything from the speed label on is cut before comparing;
// text without the label comes back whole.
std::string WithoutSpeed(const std::string& out) {
  const size_t at = out.find("speed: ");
  return at == std::string::npos ? out : out.substr(0, at);
}

TEST(ArenaTool, SameArgumentsPrintTheSameFiguresAndBadOnesExitWithTwo) {
  std::string first, second;
  ASSERT_EQ(RunTool("--games 6 --skills normal,greedy --target 61 --seed 9", first), 0) << first;
  ASSERT_EQ(RunTool("--games 6 --skills normal,greedy --target 61 --seed 9 --threads 2", second),
            0);
  // Makes sure the label is there, since otherwise WithoutSpeed would cut nothing.
  EXPECT_NE(first.find("speed: "), std::string::npos);
  EXPECT_NE(first.find("player 2 greedy"), std::string::npos) << first;
  EXPECT_EQ(WithoutSpeed(first), WithoutSpeed(second));

  std::string error;
  EXPECT_EQ(RunTool("--players 7", error), 2);
  EXPECT_NE(error.find("--players"), std::string::npos) << error;
  EXPECT_EQ(RunTool("--help", error), 0);
  EXPECT_NE(error.find("--skills"), std::string::npos);

  // A report that cannot be written (a full device) is a failure, said on stderr.
  for (const char* args : {"--help", "--version", "--games 2 --seed 9"}) {
    SCOPED_TRACE(args);
    // The order of the redirects matters: stderr is first pointed at the pipe, then stdout alone
    // is moved to the full device. The other way round, the message would be lost there too.
    EXPECT_EQ(RunTool(args, error, " 2>&1 >/dev/full"), 2);
    EXPECT_EQ(error, "pegloft-arena: cannot write to standard output\n");
  }
}

TEST(ArenaTool, VersionAnswersWhereverItStandsUnlessHelpComesFirst) {
  const std::string version = std::string("pegloft-arena ") + PEGLOFT_VERSION + "\n";
  struct Case {
    const char* args;
    bool help;
  } cases[] = {{"--version", false},
               {"--games 5 --version", false},
               {"--players 7 --version", false},
               {"--help --version", true},
               {"-h --version", true}};
  for (const Case& c : cases) {
    std::string out;
    EXPECT_EQ(RunTool(c.args, out), 0) << c.args;
    if (c.help) {
      // The help text is known by its mention of the option, which the one-line version answer
      // does not contain.
      EXPECT_NE(out.find("--version"), std::string::npos) << c.args;
    } else {
      EXPECT_EQ(out, version) << c.args;
    }
  }
}

}  // namespace
}  // namespace pegloft
