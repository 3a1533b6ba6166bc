// The win-table generator: what its self-play counts, and pegloft-wintable
// as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "AiTestUtil.h"
#include "PegloftVersion.h"
#include "SelfPlay.h"
#include "WinDataText.h"

namespace pegloft {
namespace {

// The last card of a play: the dealer (seat 0) has played out; the pone
// (seat 1) holds the KC on a count of 9. Its KC takes the last card, and the
// show begins at once with the pone's 5-5-5-K and the 5S cut: 28.
TCribGame LastCardOfThePlay(int poneScore) {
  TCribGame g;
  g.Players = 2;
  g.Phase = phPlay;
  g.Dealer = 0;
  g.Turn = 1;
  g.Starter = MakeCard(4, 3);                                                     // 5S
  g.Kept[0] = {MakeCard(8, 1), MakeCard(1, 1), MakeCard(2, 1), MakeCard(3, 1)};   // 9D 2D 3D 4D
  g.Kept[1] = {MakeCard(4, 2), MakeCard(4, 0), MakeCard(4, 1), MakeCard(12, 0)};  // 5H 5C 5D KC
  g.Crib = {MakeCard(6, 2), MakeCard(7, 2), MakeCard(8, 2), MakeCard(9, 2)};
  g.CribCount = 4;
  g.Hands[1][0] = MakeCard(12, 0);
  g.HandCount[1] = 1;
  g.PlayCards[0] = MakeCard(8, 1);
  g.PlayBy[0] = 0;
  g.PlayLen = 1;
  g.PlayCount = 9;
  g.LastPlayer = 0;
  g.Scores = {50, poneScore, 0, 0};
  return g;
}

// The play's points only: the pone's 28 that come with the last card are
// the show's, also when they win the game.
TEST(SelfPlay, ThePlaysPointsLeaveOutTheHandCountedWithTheLastCard) {
  for (const int pone : {10, 100}) {
    const TCribGame before = LastCardOfThePlay(pone);
    TCribGame after = before;
    ASSERT_TRUE(after.PlayCard(1, 0));
    ASSERT_NE(after.Phase, phPlay);
    EXPECT_EQ(after.Scores[1], std::min(pone + 1 + 28, 121));
    EXPECT_EQ(PeggedPoints(before, after, 1), 1) << pone;
    EXPECT_EQ(PeggedPoints(before, after, 0), 0) << pone;
  }
}

int64_t Sum(const TPegGrid& grid) {
  int64_t s = 0;
  for (const auto& row : grid)
    for (const int64_t v : row) s += v;
  return s;
}

// Games to 61 end in the middle of many deals; every deal is still counted
// whole, and each count's parts agree with one another.
TEST(SelfPlay, CountsEveryDealWholeAndTheRaceConsistently) {
  TSelfPlayConfig config;
  config.Games = 4;
  config.Target = 61;
  config.Seed = 3;
  config.Threads = 2;
  // Any table will do for the predictions: one where the dealer pegs a point a deal.
  TDealCounts model;
  CountDeal(model, false, {{true, 1}}, 0, 0, 0);
  const TWinChances chances(model, 61, SolveWinTable(model, 61));
  const TSelfPlayResult r = SelfPlay(config, PointsOnlyModel(), &chances);
  ASSERT_TRUE(r.Failure.empty()) << r.Failure;
  ASSERT_EQ(r.Games, 4);
  const TDealCounts& c = r.Counts;
  EXPECT_GE(c.Deals, 4 * 3);
  EXPECT_EQ(Sum(c.Pegging), c.Deals);
  EXPECT_EQ(c.Pegging[0][0], 0) << "every play scores at least the last card";
  int64_t hands = 0, predicted = 0;
  for (const int64_t v : c.PoneHand) hands += v;
  EXPECT_EQ(hands, c.Deals);
  for (int b = 0; b < 10; ++b) predicted += r.Calibration.Deals[b];
  EXPECT_EQ(predicted, c.Deals) << "one prediction at the start of every deal";
  // For every pair of needs: the dealer first, the pone first, or neither.
  for (int a = 1; a < PegCap; ++a)
    for (int b = 1; b < PegCap; ++b) {
      int64_t neither = 0;
      for (int x = 0; x < a; ++x)
        for (int y = 0; y < b; ++y) neither += c.Pegging[x][y];
      ASSERT_EQ(c.DealerFirst[a][b] + c.PoneFirst[a][b] + neither, c.Deals) << a << " " << b;
    }
  // The keeps of both seats in every deal, with the deal's pegging (no side
  // pegs PegCap points in a deal, so the grid holds the exact points).
  int64_t dealerPegged = 0, ponePegged = 0;
  for (int a = 0; a < PegCap; ++a)
    for (int b = 0; b < PegCap; ++b) {
      dealerPegged += a * c.Pegging[a][b];
      ponePegged += b * c.Pegging[a][b];
    }
  TKeepPegCount seat[2];
  for (int dealer = 0; dealer < 2; ++dealer)
    for (int cls = 0; cls < KeepClassCount; ++cls) {
      const TKeepPegCount& k = r.Keeps[dealer * KeepClassCount + cls];
      seat[dealer].Deals += k.Deals;
      seat[dealer].Own += k.Own;
      seat[dealer].Other += k.Other;
    }
  for (const TKeepPegCount& k : seat) EXPECT_EQ(k.Deals, c.Deals);
  EXPECT_EQ(seat[1].Own, dealerPegged);
  EXPECT_EQ(seat[1].Other, ponePegged);
  EXPECT_EQ(seat[0].Own, ponePegged);
  EXPECT_EQ(seat[0].Other, dealerPegged);
  // The same series with one thread counts the same.
  config.Threads = 1;
  const TSelfPlayResult again = SelfPlay(config, PointsOnlyModel(), nullptr);
  EXPECT_EQ(again.Counts.Pegging, c.Pegging);
  EXPECT_EQ(again.Counts.DealerShow, c.DealerShow);
  for (size_t k = 0; k < r.Keeps.size(); ++k) {
    EXPECT_EQ(again.Keeps[k].Deals, r.Keeps[k].Deals) << k;
    EXPECT_EQ(again.Keeps[k].Own, r.Keeps[k].Own) << k;
  }
}

int RunTool(const std::string& args, std::string& out, const std::string& redirect = " 2>&1") {
  return test::RunCommand(std::string(PEGLOFT_WINTABLE_TOOL) + " " + args + redirect, out);
}

TEST(WinTableTool, WritesTheTablesAsCxxAndRefusesBadArguments) {
  const std::string file = std::filesystem::temp_directory_path() /
                           ("pegloft_windata_" + std::to_string(::getpid()) + ".cpp");
  std::string out;
  ASSERT_EQ(RunTool("--games 2 --rounds 2 --check 2 --seed 5 --out " + file, out), 0) << out;
  EXPECT_NE(out.find("round 0: 2 games"), std::string::npos) << out;
  EXPECT_NE(out.find("tables: 36724 bytes"), std::string::npos) << out;
  EXPECT_NE(out.find("calibration, games to 61"), std::string::npos) << out;
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  std::filesystem::remove(file);
  for (const char* part : {"const TDealCounts ShippedDealCounts{", "ShippedWin121[121 * 121] = {",
                           "ShippedWin61[61 * 61] = {", "// clang-format off"})
    EXPECT_NE(text.find(part), std::string::npos) << part;
  // Counts, then 14641 and 3721 chances, each number followed by a comma.
  EXPECT_GT(std::count(text.begin(), text.end(), ','), 14641 + 3721);

  // The shipped tables alone: checked against play, nothing generated.
  ASSERT_EQ(RunTool("--shipped --check 2", out), 0) << out;
  EXPECT_EQ(out.find("round 0"), std::string::npos) << out;
  for (const char* part : {"calibration, games to 121", "calibration, games to 61", "total:"})
    EXPECT_NE(out.find(part), std::string::npos) << part << ": " << out;
  // The pegging by kept four: what the checking games count, as the
  // generator's own self-play counts it for the same games.
  const std::string keepFile = file + ".keeps.cpp";
  ASSERT_EQ(RunTool("--shipped --check 2 --target 121 --seed 5 --keep-out " + keepFile, out), 0)
      << out;
  std::ifstream keepIn(keepFile);
  const std::string keepText((std::istreambuf_iterator<char>(keepIn)), {});
  std::filesystem::remove(keepFile);
  TSelfPlayConfig check;
  check.Games = 2;
  check.Seed = 5 + 1000;
  const TExpertModel& shipped = ShippedExpertModel();
  const TSelfPlayResult slice = SelfPlay(check, shipped, shipped.Chances121);
  ASSERT_TRUE(slice.Failure.empty()) << slice.Failure;
  EXPECT_EQ(keepText, KeepPegDataText(slice.Keeps, "2 games of self-play, seed 1005."));
  // One target alone.
  ASSERT_EQ(RunTool("--shipped --check 2 --target 61", out), 0) << out;
  EXPECT_EQ(out.find("calibration, games to 121"), std::string::npos) << out;
  EXPECT_NE(out.find("calibration, games to 61"), std::string::npos) << out;

  struct Case {
    const char* args;
    int code;
  };
  const Case cases[] = {
      {"--games 0", 2},   {"--games 1.5", 2}, {"--rounds 101", 2},  {"--settle 1.01", 2},
      {"--threads 0", 2}, {"--games", 2},     {"--fast 1", 2},      {"games", 2},
      {"--ship", 2},      {"--shipped 1", 2}, {"--help", 0},        {"--version", 0},
      {"--target 60", 2}, {"--target 6", 2},  {"--target 1210", 2}, {"--target 061", 2},
      {"--target", 2},    {"--keep-out", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.args, out), c.code) << c.args << ": " << out;
  EXPECT_EQ(RunTool("--version", out), 0);
  EXPECT_EQ(out, std::string("pegloft-wintable ") + PEGLOFT_VERSION + "\n");
  EXPECT_EQ(RunTool("--help", out, " 2>&1 >/dev/full"), 2);
  EXPECT_EQ(out, "pegloft-wintable: cannot write to standard output\n");
}

}  // namespace
}  // namespace pegloft
