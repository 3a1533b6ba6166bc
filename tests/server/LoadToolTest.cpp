// pegloft-load as its users run it: a short measured run against a server
// it starts itself, and its refusal of arguments that make no sense.
#include <gtest/gtest.h>

#include <regex>

#include "ProcessRun.h"

namespace pegloft::server::testing {
namespace {

const std::string Load = PEGLOFT_LOAD_BIN;

TEST(LoadTool, PlaysAndReportsTheServer) {
  const TProcessResult r =
      RunProcess({Load, "--connections", "20", "--seconds", "2", "--think", "0.1-0.2",
                  "--addresses", "3", "--threads", "1", "--server-threads", "2"},
                 std::chrono::seconds(120));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  // Every player connected, every room played, and moves were timed until
  // they reached both seats.
  std::smatch row;
  ASSERT_TRUE(std::regex_search(
      r.Out, row,
      std::regex("pegloft-server +20 +10 +[0-9.]+ +([0-9.]+) +([0-9.]+) +[0-9.]+ +[0-9.]+ +"
                 "([0-9.]+) us")))
      << r.Out;
  EXPECT_GT(std::stod(row[1]), 0) << "no move reached every seat";
  EXPECT_GE(std::stod(row[2]), std::stod(row[1]));
  EXPECT_NE(r.Out.find("0 failed to connect, 0 closed, 0 rejected, 0 mismatched"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("the tool used"), std::string::npos);
}

TEST(LoadTool, PlaysThroughHaproxyAcrossInstancesAndReportsEach) {
  const TProcessResult r =
      RunProcess({Load, "--instances", "2", "--connections", "20", "--seconds", "3", "--think",
                  "0.1-0.2", "--addresses", "3", "--threads", "1", "--server-threads", "1"},
                 std::chrono::seconds(120));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("0 failed to connect, 0 closed, 0 rejected, 0 mismatched"),
            std::string::npos)
      << r.Out;
  // Both instances ran, and the connections they held add up to all.
  std::smatch m;
  int held = 0;
  for (const std::string i : {"0", "1"}) {
    ASSERT_TRUE(std::regex_search(
        r.Out, m, std::regex("instance " + i + ": running, .*connections held ([0-9]+),")))
        << r.Out;
    held += std::stoi(m[1]);
  }
  EXPECT_EQ(held, 20);
  EXPECT_TRUE(
      std::regex_search(r.Out, std::regex("redis: CPU [0-9.]+ cores, [1-9][0-9]* commands/s")))
      << r.Out;
}

// PostgreSQL stopped under load: every 29 entered meanwhile is refused
// with "try again later", none is accepted and lost, no player is cut off,
// and once it is back the entry goes in.
TEST(LoadTool, EntersA29WhilePostgresIsStoppedAndReportsTheAnswers) {
  const TProcessResult r = RunProcess(
      {Load, "--instances", "2", "--connections", "20", "--seconds", "12", "--think", "0.1-0.2",
       "--addresses", "3", "--threads", "1", "--server-threads", "1", "--postgres-stop-after", "1"},
      std::chrono::seconds(180));
  ASSERT_EQ(r.ExitCode, 0) << r.Out << r.Err;
  EXPECT_NE(r.Out.find("0 failed to connect, 0 closed, 0 rejected, 0 mismatched"),
            std::string::npos)
      << r.Out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(r.Out, m,
                                std::regex("PostgreSQL stopped: a 29 entered ([0-9]+) times, "
                                           "answered: (.*)\n")))
      << r.Out;
  EXPECT_GE(std::stoi(m[1]), 2);
  EXPECT_EQ(m[2], "perfect err the Hall of Fame could not be written; try again later");
  EXPECT_EQ(std::regex_search(r.Out, std::regex("PostgreSQL stopped: .*answered: perfect ok")),
            false)
      << r.Out;
  EXPECT_NE(r.Out.find("rows before the stop 0, after PostgreSQL was back 0; accepted then lost 0"),
            std::string::npos)
      << r.Out;
  EXPECT_NE(r.Out.find("PostgreSQL back: the 29 entered, answered: perfect ok 1; rows now 1"),
            std::string::npos)
      << r.Out;
}

TEST(LoadTool, RefusesArgumentsThatMakeNoSense) {
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"--think", "3-1"},
           {"--think", "fast"},
           {"--server-cpus", "2-"},
           {"--connections", "1"},
           {"--attack", "everything"},
           {"--frobnicate", "1"},
           {"--redis-restart-after", "5"},
           {"--postgres-stop-after", "5"},
           {"--instances", "2", "--postgres-stop-after", "0"},
           {"--instances", "2", "--postgres-stop-after", "86401"},
           {"--instances", "3", "--journal", "off"},
           {"--instances", "17"},
       }) {
    std::vector<std::string> argv = {Load};
    argv.insert(argv.end(), args.begin(), args.end());
    const TProcessResult r = RunProcess(argv, std::chrono::seconds(20));
    EXPECT_EQ(r.ExitCode, 2) << args[0];
    EXPECT_EQ(r.Err.rfind("pegloft-load: ", 0), 0u) << r.Err;
  }
}

}  // namespace
}  // namespace pegloft::server::testing
