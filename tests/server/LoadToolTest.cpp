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

TEST(LoadTool, RefusesArgumentsThatMakeNoSense) {
  for (const std::vector<std::string>& args : {
           std::vector<std::string>{"--think", "3-1"},
           {"--think", "fast"},
           {"--server-cpus", "2-"},
           {"--connections", "1"},
           {"--attack", "everything"},
           {"--frobnicate", "1"},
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
