// Learning mode's chances: both sides' chances of winning as a two-player
// game goes, read from the win-chance table, and the advice that names the
// discard that wins more often when it is not the one with most points.
#include <regex>

#include "ControllerFixture.h"
#include "ai/CribExpert.h"

namespace pegloft::test {
namespace {

using ChancesTest = ControllerTest;

int Card(const char* text) {
  const std::string ranks = "A23456789TJQK", suits = "CDHS";
  return static_cast<int>(suits.find(text[1]) * 13 + ranks.find(text[0]));
}

// A whole game in learning mode: the two chances always add up to one, the
// board's text is a whole percentage from 1 to 99, each deal starts at the
// table's chance for its scores, and the end gives the winner everything.
TEST_F(ChancesTest, FollowTheWholeGameAndStartEachDealAtTheTable) {
  const TWinChances* table = ShippedExpertModel().Chances121;
  ASSERT_NE(table, nullptr) << "no table shipped";
  StartMatch(2, false, false, true);
  const std::regex percent("([1-9]|[1-9][0-9]) %");
  int steps = 0, deals = 0, lastHand = 0;
  PlayWhile([&] {
    if (C->Mode != mdPlaying) return false;
    const TCribGame& g = *C->Game;
    const double mine = C->WinChanceOf(0), theirs = C->WinChanceOf(1);
    EXPECT_NEAR(mine + theirs, 1.0, 1e-12);
    EXPECT_GE(mine, 0.0);
    EXPECT_LE(mine, 1.0);
    for (const int side : {0, 1})
      EXPECT_TRUE(std::regex_match(C->ChanceText(side), percent)) << C->ChanceText(side);
    if (g.HandNo != lastHand && g.Phase == phDiscard) {
      lastHand = g.HandNo;
      ++deals;
      EXPECT_DOUBLE_EQ(C->WinChanceOf(g.Dealer),
                       table->DealStart(g.Scores[g.Dealer], g.Scores[1 - g.Dealer]));
    }
    ++steps;
    return true;
  });
  EXPECT_GT(deals, 4);
  EXPECT_GT(steps, 50);
  ASSERT_EQ(C->Mode, mdOver);
  EXPECT_EQ(C->WinChanceOf(C->Game->Winner), 1.0);
  EXPECT_EQ(C->WinChanceOf(1 - C->Game->Winner), 0.0);
  EXPECT_EQ(C->ChanceText(0), "") << "the result screen says who won";
}

// Only learning mode shows them, and only where a table exists: two
// players, to 121 or 61.
TEST_F(ChancesTest, ShownOnlyInLearningModeWithTwoPlayers) {
  struct Case {
    int players;
    bool learning;
    int target;
    bool shown;
  };
  const Case cases[] = {
      {2, true, 121, true},  {2, true, 61, true},   {2, false, 121, false},
      {3, true, 121, false}, {4, true, 121, false},
  };
  for (const Case& k : cases) {
    Make();
    StartMatch(k.players, false, false, k.learning, k.target);
    EXPECT_EQ(C->ChanceText(0).empty(), !k.shown) << k.players << " players";
    EXPECT_EQ(C->WinChanceOf(0) >= 0, k.players == 2) << k.players << " players";
  }
}

class ChanceAdviceTest : public ControllerTest {
 protected:
  // The local player as the pone, holding A-2-4-5-7-9, gives 2S and 7D
  // (keeping A-4-5-9, the most points on average).
  std::string AdviceAt(int mine, int dealer) {
    StartMatch(2, false, false, true);
    TCribGame& g = *C->LocalGame;
    g.Dealer = 1;
    const char* cards[6] = {"AC", "2S", "4S", "5H", "7D", "9S"};
    for (int k = 0; k < 6; ++k) g.Hands[0][k] = Card(cards[k]);
    g.Scores[0] = mine;
    g.Scores[1] = dealer;
    NewLines();
    Click(acCard, 1);
    Click(acCard, 4);
    Click(acDiscardConfirm);
    const std::vector<std::string> lines = NewLines();
    return lines.size() == 2 ? lines[1] : "";
  }
};

// Needing 4 as the pone, with the dealer far away: A-2-5-9 makes 4 with every
// starter, so keeping it wins every time; the advice says so after the
// points.
TEST_F(ChanceAdviceTest, NamesTheDiscardThatWinsMoreOftenNearTheEnd) {
  const std::string line = AdviceAt(117, 60);
  EXPECT_EQ(line.rfind("Best to give ", 0), 0u) << line;
  const std::string says =
      " This close to the end, winning matters more than points: giving the 4 of spades and the 7 "
      "of diamonds wins 100 % of games from here, the most points ";
  const size_t at = line.find(says);
  ASSERT_NE(at, std::string::npos) << line;
  const int most = std::stoi(line.substr(at + says.size()));
  EXPECT_LT(most, 100);
  EXPECT_GT(most, 50);
  EXPECT_EQ(line.substr(line.size() - 3), " %.");
}

TEST_F(ChanceAdviceTest, SaysNothingMoreFarFromTheEnd) {
  const std::string line = AdviceAt(121 - ChanceZone - 1, 60);
  EXPECT_EQ(line.rfind("Best to give ", 0), 0u) << line;
  EXPECT_EQ(line.find("close to the end"), std::string::npos) << line;
}

}  // namespace
}  // namespace pegloft::test
