// A local match steered by clicks into a hand of 29: the celebration shows on
// the table, is counted and proved, ignores early clicks, and asks for the
// Hall of Fame name once it is closed.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/ControllerFixture.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"
#include "rules/CribProof.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

constexpr int Five(int suit) { return suit * 13 + 4; }

// What the local player keeps and cuts for a 29 in the first deal.
struct TPlan {
  unsigned SeedRngSeed = 0;
  THand4 Keep{};
  int Starter = NoCard;
};

// Searches the seeds of the controller's seed generator for a first deal in
// which the local player holds three fives and a Jack whose suit's five is
// still in the deck, and cuts (the computer deals).
TPlan FindPlan() {
  TCribController scratch;
  for (unsigned s = 1; s < 500000; ++s) {
    scratch.SeedRng.seed(s);
    TCribGame g;
    g.NewGame(2, false, 121, scratch.NewSeed());
    if (g.Dealer != 1) continue;
    const auto hand = g.Hands[0];
    std::vector<int> fives;
    for (int c : hand)
      if (CardRank(c) == 4) fives.push_back(c);
    if (fives.size() != 3) continue;
    for (int jack : hand) {
      if (CardRank(jack) != 10) continue;
      const int five = Five(CardSuit(jack));
      if (std::find(hand.begin(), hand.end(), five) != hand.end()) continue;
      return {s, {fives[0], fives[1], fives[2], jack}, five};
    }
  }
  return {};
}

class PerfectMatch : public test::ControllerTest {
 protected:
  void Advance(TPhase until) {
    for (int step = 0; step < 2000 && C->Game->Phase != until; ++step) {
      if (C->ComputerShouldAct()) {
        C->Tick(650);
      } else {
        C->Tick(16);
        if (!C->ComputerShouldAct() && C->Game->Phase != until) HumanStep();
      }
      if (HasFatalFailure()) return;
    }
    ASSERT_EQ(C->Game->Phase, until);
  }
  TRecordingGfx Paint() {
    TRecordingGfx g;
    DrawScreen(g, *C);
    return g;
  }
};

TEST_F(PerfectMatch, AHandOf29IsCelebratedCountedProvedAndThenNamed) {
  const TPlan plan = FindPlan();
  ASSERT_NE(plan.SeedRngSeed, 0u) << "no deal with a 29 for the local player";
  C->SeedRng.seed(plan.SeedRngSeed);
  StartMatch(2);

  // Discard the two cards that are not part of the 29.
  const TCribGame& g = *C->Game;
  for (int i = 0; i < 6; ++i) {
    if (std::find(plan.Keep.begin(), plan.Keep.end(), g.Hands[0][i]) == plan.Keep.end())
      Click(acCard, i);
  }
  Click(acDiscardConfirm);
  Advance(phCut);
  ASSERT_EQ(g.FirstSeat(), 0);
  int index = -1;
  for (int k = 0; k < g.CardsLeft(); ++k)
    if (g.Deck[g.DeckPos + k] == plan.Starter) index = k;
  ClickDeckAt(index);
  ASSERT_EQ(g.Starter, plan.Starter);
  EXPECT_EQ(C->PerfectMs, -1);
  EXPECT_EQ(CountSound(snPerfect), 0);

  // The local player, not dealing, is counted first at the show.
  Advance(phShow);
  ASSERT_EQ(g.ShowSeat, 0);
  ASSERT_EQ(g.ShowScore.Total, 29);
  EXPECT_EQ(C->PerfectMs, 0);
  EXPECT_EQ(C->PerfectText, "You hold the best hand in cribbage!");
  THand4 held = C->PerfectCards;
  THand4 keep = plan.Keep;
  std::sort(held.begin(), held.end());
  std::sort(keep.begin(), keep.end());
  EXPECT_EQ(held, keep);
  EXPECT_EQ(C->PerfectStarter, plan.Starter);
  EXPECT_EQ(C->PerfectCount, 1);
  EXPECT_NE(SettingsText().find("perfect=1"), std::string::npos) << SettingsText();
  EXPECT_EQ(CountSound(snPerfect), 1);
  // The record kept as proof replays to this very 29.
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(C->PerfectProof, found, find, moves));
  EXPECT_TRUE(found);
  EXPECT_EQ(find.ShowSeat, 0);
  EXPECT_FALSE(find.IsCrib);
  EXPECT_EQ(find.Hand[4], plan.Starter);
  // While it shows, the whole surface is one click that ends it.
  ASSERT_EQ(C->RegionCount, 1);
  EXPECT_EQ(C->Regions[0].Action, acPerfectDone);
  EXPECT_EQ(C->Regions[0].Rect.W, 1100);
  EXPECT_EQ(C->Regions[0].Rect.H, 760);
  EXPECT_TRUE(C->IsAnimating());

  // Drawn over the table: at first only the caption, later the title and cards.
  TRecordingGfx first = Paint();
  EXPECT_NE(first.Text("You hold the best hand in cribbage!"), nullptr);
  EXPECT_EQ(first.Text("PERFECT HAND!"), nullptr);
  C->Tick(500);
  C->Click(40, 700);  // too early: ignored
  EXPECT_EQ(C->PerfectMs, 500);
  TRecordingGfx mid = Paint();
  EXPECT_NE(mid.Text("PERFECT HAND!"), nullptr);
  EXPECT_EQ(mid.Text("Tap to continue"), nullptr);
  C->Tick(700);
  C->Click(40, 700);  // 1200 ms: still too early
  EXPECT_EQ(C->PerfectMs, 1200);
  C->Tick(800);
  TRecordingGfx full = Paint();
  const auto cards = full.Find(TOp::DrawCard);
  ASSERT_GE(cards.size(), 5u);
  EXPECT_EQ(cards.back().Card, plan.Starter);
  EXPECT_NE(full.Text("Tap to continue"), nullptr);
  EXPECT_EQ(full.Calls.back().Text, "Tap to continue") << "drawn over everything";
  EXPECT_TRUE(Asks.empty());

  C->Click(600, 300);
  EXPECT_EQ(C->PerfectMs, -1);
  ASSERT_EQ(Asks.size(), 1u);
  EXPECT_EQ(Asks[0].Tag, 7);
  EXPECT_EQ(Asks[0].Prompt,
            "A perfect 29! Your name for the Hall of Fame, kept for good with the date (leave it "
            "empty to skip):");
  EXPECT_EQ(Asks[0].Default, "Player");
  EXPECT_NE(FindCaption("Next"), nullptr) << "the show goes on";
  EXPECT_EQ(Paint().Text("PERFECT HAND!"), nullptr);

  // Blanks skip the Hall of Fame; a name is kept with its proof, though it
  // cannot be sent from a game without online play.
  const int before = C->LogCount;
  C->AnswerText(7, "   ");
  EXPECT_TRUE(C->PerfectName.empty());
  EXPECT_EQ(C->LogCount, before);
  C->AnswerText(7, " Ann\n");
  EXPECT_EQ(C->PerfectName, "Ann");
  EXPECT_FALSE(C->PerfectProof.empty());
  ASSERT_EQ(C->LogCount, before + 1);
  EXPECT_EQ(C->Log[C->LogCount - 1], "The Hall of Fame cannot be reached from here.");
}

}  // namespace
}  // namespace pegloft
