// Learning mode's word on the local player's discard: the line after it,
// what it says, and that nothing else about the game changes.
#include "ControllerFixture.h"
#include "ai/CribDiscard.h"

namespace pegloft::test {
namespace {

class AdviceTest : public ControllerTest {
 protected:
  // Discards the cards at hand indices i and j (j = -1: one card) by
  // clicking, and returns the narration lines it added.
  std::vector<std::string> Discard(int i, int j) {
    NewLines();
    Click(acCard, i);
    if (j >= 0) Click(acCard, j);
    Click(acDiscardConfirm);
    return NewLines();
  }

  // Plays on, by the usual policy, until the local player holds a new hand.
  void PlayToNextDiscard() {
    const int hand = C->Game->HandNo;
    PlayWhile([&] {
      return C->Mode == mdPlaying && !(C->Game->HandNo != hand && C->Game->CanDiscard(0));
    });
  }
};

// "Computer" with two players; with more, the compass seats in the order
// play goes round from you.
std::string LocalName(int players, int seat) {
  static const char* const Three[] = {"You", "West", "East"};
  static const char* const Four[] = {"You", "West", "North", "East"};
  if (players == 2) return seat == 0 ? "You" : "Computer";
  return players == 3 ? Three[seat] : Four[seat];
}

std::string Tenths(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer == std::string("-0.0") ? "0.0" : buffer;
}

std::string Given(const TDiscardValue& v) {
  return "the " + CardName(v.Given[0]) +
         (v.Given[1] == NoCard ? "" : " and the " + CardName(v.Given[1]));
}

struct TAdviceCase {
  int Players;
  bool Teams;
  unsigned Seed;
};

class AdviceKindTest : public AdviceTest, public ::testing::WithParamInterface<TAdviceCase> {};

// Several deals of each kind, giving the first one or two cards in hand
// (rarely the best): the line follows the discard's own sentence and names
// the best discard, its value and the crib's owner as the analysis has them.
TEST_P(AdviceKindTest, FollowsEachLocalDiscardWithTheBestOne) {
  const TAdviceCase k = GetParam();
  Make(1100, 760, k.Seed);
  StartMatch(k.Players, k.Teams, false, true);
  int judged = 0, notBest = 0, partnerCribs = 0;
  for (int deal = 0; deal < 8 && C->Mode == mdPlaying; ++deal) {
    const TCribGame& g = *C->Game;
    ASSERT_TRUE(g.CanDiscard(0));
    const int held = 4 + g.DiscardCount();
    const std::array<int, 6> cards = g.Hands[0];
    const bool two = g.DiscardCount() == 2;
    const int dealer = g.Dealer;
    const bool ownCrib = g.SideOf(dealer) == g.SideOf(0);
    TDiscardAnalysis a;
    ASSERT_TRUE(AnalyseDiscard(cards.data(), held, g.Players, ownCrib, a));
    SortByNet(a);
    const TDiscardValue& mine = a.Options[FindDiscard(a, cards[0], two ? cards[1] : NoCard)];

    const std::vector<std::string> lines = Discard(0, two ? 1 : -1);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], two ? "You put two cards in the crib." : "You put a card in the crib.");
    const bool best = mine.NetSum == a.Options[0].NetSum;
    const std::string dealerName = LocalName(k.Players, dealer);
    const std::string crib = dealer == 0 ? "with your crib"
                             : ownCrib   ? "with " + dealerName + "'s crib"
                                         : "against " + dealerName + "'s crib";
    std::string expected = "Best to give " + Given(best ? mine : a.Options[0]) + ": " +
                           Tenths(a.Options[0].Net) + " points " + crib + ".";
    if (!best) expected += " Your discard: " + Tenths(mine.Net) + ".";
    EXPECT_EQ(lines[1], expected);
    ++judged;
    notBest += !best;
    partnerCribs += ownCrib && dealer != 0;
    ASSERT_NO_FATAL_FAILURE(PlayToNextDiscard());
  }
  EXPECT_GE(judged, 6);
  EXPECT_GT(notBest, 0);
  if (k.Teams) {
    EXPECT_GT(partnerCribs, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, AdviceKindTest,
                         ::testing::Values(TAdviceCase{2, false, 21}, TAdviceCase{3, false, 22},
                                           TAdviceCase{4, true, 23}));

// The same seed and the same choices with and without learning mode: the
// same moves, and the only new lines are the advice.
TEST_F(AdviceTest, ChangesNothingButTheNarrationAndOnlyInLearningMode) {
  std::vector<std::vector<std::string>> told(2);
  std::vector<std::string> moves(2);
  for (const bool learning : {false, true}) {
    Make(1100, 760, 31);
    HumanRng = TRng{12345};
    Seen.clear();
    StartMatch(2, false, false, learning);
    PlayWhile([&] {
      for (std::string& line : NewLines()) told[learning].push_back(line);
      return C->Mode == mdPlaying && C->Game->HandNo < 4;
    });
    moves[learning] = C->Game->Moves;
    C->KeyPress("Escape");
  }
  EXPECT_EQ(moves[0], moves[1]);
  std::vector<std::string> withoutAdvice;
  int advice = 0;
  for (const std::string& line : told[1]) {
    if (line.rfind("Best to give ", 0) == 0)
      ++advice;
    else
      withoutAdvice.push_back(line);
  }
  for (const std::string& line : told[0]) EXPECT_NE(line.rfind("Best to give ", 0), 0u) << line;
  EXPECT_EQ(advice, 3);
  // The learning explanation of the show adds no narration lines of its own.
  EXPECT_EQ(withoutAdvice, told[0]);
}

}  // namespace
}  // namespace pegloft::test
