// Learning mode's chances: both sides' chances of winning as a two-player
// game goes, read from the win-chance table, and the advice that names the
// discard that wins more often when it is not the one with most points.
#include <algorithm>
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
  // The local player as the pone, holding A-A-4-7-8-Q, gives 4C and QS
  // (keeping A-A-7-8, the most points on average); the narration's advice.
  std::string AdviceAt(int mine, int dealer) {
    StartMatch(2, false, false, true);
    TCribGame& g = *C->LocalGame;
    g.Dealer = 1;
    const char* cards[6] = {"AC", "AS", "4C", "7C", "8H", "QS"};
    for (int k = 0; k < 6; ++k) g.Hands[0][k] = Card(cards[k]);
    g.Scores[0] = mine;
    g.Scores[1] = dealer;
    NewLines();
    Click(acCard, 2);
    Click(acCard, 5);
    Click(acDiscardConfirm);
    const std::vector<std::string> lines = NewLines();
    return lines.size() == 2 ? lines[1] : "";
  }
};

// Both at 115, the pone needing six. Keeping A-A-4-Q makes six with every
// starter (A-4-Q twice and the pair of Aces) and so wins at its count unless
// the dealer pegs out first; A-A-7-8 is worth more on average but may fall
// short. The advice names the first after the points.
TEST_F(ChanceAdviceTest, NamesTheDiscardThatWinsMoreOftenNearTheEnd) {
  const THand4 sure{Card("AC"), Card("AS"), Card("4C"), Card("QS")};
  int least = 99;
  for (int s = 0; s < 52; ++s)
    if (s != Card("AC") && s != Card("AS") && s != Card("4C") && s != Card("7C") &&
        s != Card("8H") && s != Card("QS"))
      least = std::min(least, ScoreHand(sure, s, false).Total);
  ASSERT_EQ(least, 6);

  const std::string line = AdviceAt(115, 115);
  EXPECT_EQ(line.rfind("Best to give the 4 of clubs and the Queen of spades: ", 0), 0u) << line;
  const std::string says =
      " This close to the end, winning matters more than points: giving the 7 of clubs and the 8 "
      "of hearts wins ";
  const size_t at = line.find(says);
  ASSERT_NE(at, std::string::npos) << line;
  const std::string rest = line.substr(at + says.size());
  const int chance = std::stoi(rest);
  const std::string middle = " % of games from here, the most points ";
  const size_t mid = rest.find(middle);
  ASSERT_NE(mid, std::string::npos) << line;
  const int most = std::stoi(rest.substr(mid + middle.size()));
  EXPECT_GE(chance, most + 10) << line;
  EXPECT_EQ(line.substr(line.size() - 3), " %.");
}

TEST_F(ChanceAdviceTest, SaysNothingMoreFarFromTheEnd) {
  const std::string line = AdviceAt(121 - ChanceZone - 1, 60);
  EXPECT_EQ(line.rfind("Best to give ", 0), 0u) << line;
  EXPECT_EQ(line.find("close to the end"), std::string::npos) << line;
}

}  // namespace
}  // namespace pegloft::test
