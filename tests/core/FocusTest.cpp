// Keyboard play: the focus order, the focus across rebuilds, Enter and Space
// as clicks, and whole matches played with keys alone.
#include <set>

#include "ControllerFixture.h"
#include "core/CribAccess.h"

namespace pegloft::test {
namespace {

class FocusTest : public ControllerTest {
 protected:
  const TRegion* Focused() const {
    const int i = C->Focus.Region;
    return C->Focus.Visible && i >= 0 && i < C->RegionCount ? &C->Regions[i] : nullptr;
  }
  std::string FocusName() const {
    const TRegion* r = Focused();
    return r ? RegionName(*C, *r) : "(none)";
  }

  // Presses `key` until the focus stands on a region that `want` accepts;
  // fails after a full round of the regions.
  void KeyTo(const std::string& key, const std::function<bool(const TRegion&)>& want) {
    for (int k = 0; k <= C->RegionCount + 1; ++k) {
      if (const TRegion* r = Focused(); r && want(*r)) return;
      C->KeyPress(key);
    }
    FAIL() << key << " never reached the region wanted; focus on " << FocusName();
  }
  void TabTo(TAction a, int index = -1) {
    KeyTo("Tab",
          [&](const TRegion& r) { return r.Action == a && (index < 0 || r.Index == index); });
  }
  void TabToCaption(const std::string& caption) {
    KeyTo("Tab", [&](const TRegion& r) { return r.Caption == caption; });
  }
  // A hand card is found by ear: the arrows go along the hand until the
  // focused card's spoken name is the card wanted.
  void ArrowToCard(int card) {
    if (const TRegion* r = Focused(); !r || r->Kind != rkCard)
      KeyTo("Tab", [](const TRegion& r) { return r.Kind == rkCard; });
    KeyTo("ArrowRight", [&](const TRegion& r) {
      return r.Kind == rkCard && RegionName(*C, r) == CardName(card);
    });
  }

  // The names the focus visits in `count` presses of `key`.
  std::vector<std::string> Visits(const std::string& key, size_t count) {
    std::vector<std::string> seen;
    for (size_t k = 0; k < count; ++k) {
      C->KeyPress(key);
      seen.push_back(FocusName());
    }
    return seen;
  }
};

std::vector<std::string> EnabledCaptions(const TCribController& c) {
  std::vector<std::string> out;
  for (int i = 0; i < c.RegionCount; ++i)
    if (c.Regions[i].Enabled) out.push_back(c.Regions[i].Caption);
  return out;
}

TEST_F(FocusTest, TabAndShiftTabFollowTheBuildOrderOverEnabledRegionsAndWrap) {
  // Two players: "Teams (2 v 2)" is disabled and Tab passes it by.
  ASSERT_EQ(C->ConfigPlayers, 2);
  const std::vector<std::string> order = EnabledCaptions(*C);
  ASSERT_EQ(std::count(order.begin(), order.end(), "Teams (2 v 2)"), 0);
  ASSERT_GE(order.size(), 10u);
  EXPECT_EQ(order.front(), "2 players");
  EXPECT_EQ(order.back(), "Campaign");

  std::vector<std::string> forward = order;
  forward.push_back(order.front());  // and round again
  EXPECT_EQ(Visits("Tab", forward.size()), forward);

  Make();
  std::vector<std::string> backward(order.rbegin(), order.rend());
  backward.push_back(order.back());
  EXPECT_EQ(Visits("ShiftTab", backward.size()), backward);
}

TEST_F(FocusTest, NothingShowsUntilTheKeyboardIsUsedAndTheFirstEnterOnlyShowsTheFocus) {
  EXPECT_FALSE(C->Focus.Visible);
  EXPECT_EQ(C->Focus.Region, -1);
  // Clicks leave a mouse player's screen as it was.
  ClickCaption("Muggins");
  EXPECT_FALSE(C->Focus.Visible);
  C->Resize(1000, 700);
  EXPECT_EQ(C->Focus.Region, -1);

  const bool muggins = C->ConfigMuggins;
  C->KeyPress("Enter");
  ASSERT_TRUE(C->Focus.Visible);
  EXPECT_EQ(FocusName(), "2 players");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_EQ(C->ConfigMuggins, muggins);

  // Once the keyboard is in use a click moves the focus to what was clicked.
  ClickCaption("Sound");
  EXPECT_EQ(FocusName(), "Sound");
}

TEST_F(FocusTest, FocusStaysOnTheSameActionAcrossRebuildsElseGoesToTheFirstEnabled) {
  ClickCaption("4 players");
  TabToCaption("Teams (2 v 2)");
  // Its own press rebuilds the menu, and so does a resize.
  C->KeyPress("Space");
  EXPECT_TRUE(C->ConfigTeams);
  EXPECT_EQ(FocusName(), "Teams (2 v 2)");
  C->Resize(700, 1000);
  EXPECT_EQ(FocusName(), "Teams (2 v 2)");
  EXPECT_TRUE(C->Layout.Portrait);

  // Disabled (here by a change the focus did not make): it cannot be
  // pressed, so the focus goes to the first enabled region.
  C->ConfigPlayers = 3;
  C->Resize(1100, 760);
  ASSERT_FALSE(FindCaption("Teams (2 v 2)")->Enabled);
  EXPECT_EQ(FocusName(), "2 players");

  // Gone with its screen: the first enabled region of the next one.
  TabToCaption("Play");
  C->KeyPress("Enter");
  ASSERT_EQ(C->Mode, mdPlaying);
  ASSERT_EQ(C->Game->Phase, phDiscard);
  EXPECT_EQ(C->Focus.Region, 0);
  EXPECT_EQ(C->Regions[0].Action, acCard);
  EXPECT_EQ(C->Regions[0].Index, 0);
}

TEST_F(FocusTest, ArrowsWalkTheWholeHandAndUpDownLeaveIt) {
  StartMatch(2);
  ASSERT_EQ(C->Game->Phase, phDiscard);
  C->KeyPress("Tab");
  ASSERT_NE(Focused(), nullptr);
  ASSERT_EQ(Focused()->Kind, rkCard);
  std::vector<std::string> heard;
  for (int k = 0; k < 6; ++k) {
    heard.push_back(FocusName());
    C->KeyPress("ArrowRight");
  }
  std::vector<std::string> hand;
  for (int i = 0; i < 6; ++i) hand.push_back(CardName(C->Game->Hands[0][i]));
  EXPECT_EQ(heard, hand);
  EXPECT_EQ(FocusName(), hand[0]) << "the arrows wrap round the hand";
  C->KeyPress("ArrowLeft");
  EXPECT_EQ(FocusName(), hand[5]);

  // Down leaves the run of cards for the next thing to press; Up comes back.
  C->KeyPress("ArrowDown");
  EXPECT_EQ(FocusName(), "Menu");
  C->KeyPress("ArrowUp");
  EXPECT_EQ(FocusName(), hand[5]);
}

TEST_F(FocusTest, TheArrowsReachUnplayableCardsButPressingOneDoesNothing) {
  StartMatch(2);
  // Play on until the local player holds a card that cannot be played.
  bool found = false;
  PlayWhile([&] {
    const TCribGame& g = *C->Game;
    if (g.Phase == phPlay && g.Turn == 0 && !C->ComputerShouldAct())
      for (int i = 0; i < g.HandCount[0]; ++i)
        if (!g.CanPlayCard(0, i)) found = true;
    return !found && C->Mode == mdPlaying;
  });
  ASSERT_TRUE(found) << "no unplayable card came up in this match";
  const TCribGame& g = *C->Game;
  int blocked = -1;
  for (int i = 0; i < g.HandCount[0] && blocked < 0; ++i)
    if (!g.CanPlayCard(0, i)) blocked = i;
  ArrowToCard(g.Hands[0][blocked]);
  ASSERT_FALSE(Focused()->Enabled);
  const std::string moves = g.Moves;
  const int logSerial = static_cast<int>(C->LogSerial);
  C->KeyPress("Enter");
  EXPECT_EQ(g.Moves, moves);
  EXPECT_EQ(C->LogSerial, logSerial);
  // Tab only stops where a press does something.
  for (int k = 0; k < C->RegionCount; ++k) {
    C->KeyPress("Tab");
    EXPECT_TRUE(Focused()->Enabled) << FocusName();
  }
}

TEST_F(FocusTest, AnEnterMeantForACardJustPlayedDoesNotLeaveTheMatch) {
  StartMatch(2);
  PlayWhile([&] { return !(C->Game->Phase == phPlay && C->Game->Turn == 0); });
  C->KeyPress("Tab");
  ASSERT_EQ(Focused()->Kind, rkCard);
  C->KeyPress("Enter");
  ASSERT_NE(C->Game->Turn, 0) << "the card was played and the turn passed";
  // Only the way out is left to focus while the computer thinks.
  EXPECT_EQ(FocusName(), "Menu");
  C->KeyPress("Enter");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(FocusName(), "Menu");
  // Chosen now: it stays when the cards come back, and Enter leaves.
  PlayWhile([&] { return C->Game->Turn != 0 && C->Mode == mdPlaying; });
  EXPECT_EQ(FocusName(), "Menu");
  C->KeyPress("Enter");
  EXPECT_EQ(C->Mode, mdMenu);
}

// What a press changed, for comparing a key press with a click.
std::string Snapshot(const TCribController& c) {
  std::string s = std::to_string(c.Mode) + "|" + std::to_string(c.ConfigPlayers) +
                  std::to_string(c.ConfigTeams) + std::to_string(c.ConfigMuggins) +
                  std::to_string(c.ConfigLearning) + std::to_string(c.ConfigTarget) +
                  std::to_string(c.ConfigSound) + std::to_string(c.ConfigSkill) + "|" +
                  std::to_string(c.CampScreen) + "|" + c.StatusText + "|" + c.Game->Moves + "|";
  for (int h = 0; h < 6; ++h) s += std::to_string(c.Game->Hands[0][h]) + ",";
  for (int i = 0; i < c.RegionCount; ++i) {
    const TRegion& r = c.Regions[i];
    s += std::to_string(r.Action) + ":" + std::to_string(r.Index) + ":" + r.Caption + ":" +
         std::to_string(r.On) + std::to_string(r.Enabled) + ";";
  }
  return s;
}

TEST_F(FocusTest, EnterAndSpaceDoExactlyWhatAClickDoes) {
  // Every enabled region of the menu, of a table at the discard, the cut and
  // the play, and of the campaign's first screen: a click on one controller,
  // Enter (or Space) on the same region of a twin.
  struct TScreen {
    const char* Name;
    std::function<void()> Reach;
  };
  // Twins start alike: no settings saved by the one before, and the computer
  // player behind the local seat (HumanRng) started afresh.
  auto make = [&] {
    std::filesystem::remove_all(ConfigDir + "/pegloft");
    Make();
    HumanRng = TRng{12345};
  };
  const std::vector<TScreen> screens = {
      {"menu", [] {}},
      {"discard", [&] { StartMatch(2); }},
      {"cut",
       [&] {
         StartMatch(2);
         PlayWhile([&] { return C->Game->Phase == phDiscard; });
       }},
      {"play",
       [&] {
         StartMatch(2);
         PlayWhile([&] { return !(C->Game->Phase == phPlay && C->Game->Turn == 0); });
       }},
      {"campaign", [&] { ClickCaption("Campaign"); }},
  };
  int compared = 0;
  for (const TScreen& screen : screens) {
    make();
    screen.Reach();
    const int count = C->RegionCount;
    for (int i = 0; i < count; ++i) {
      SCOPED_TRACE(std::string(screen.Name) + " region " + std::to_string(i));
      make();
      screen.Reach();
      ASSERT_EQ(C->RegionCount, count);
      if (!C->Regions[i].Enabled) continue;
      ClickRegion(&C->Regions[i]);
      const std::string clicked = Snapshot(*C);

      make();
      screen.Reach();
      const TAction a = C->Regions[i].Action;
      const int index = C->Regions[i].Index;
      TabTo(a, index);
      ASSERT_EQ(C->Focus.Region, i);
      C->KeyPress(i % 2 ? "Space" : "Enter");
      EXPECT_EQ(Snapshot(*C), clicked) << C->Regions[0].Caption;
      ++compared;
    }
  }
  EXPECT_GE(compared, 20);
}

TEST_F(FocusTest, KeysTheGameAlreadyUsesKeepTheirMeaning) {
  // Letters on the menu still spell the secret phrase, digits stay idle, and
  // neither moves the focus.
  C->KeyPress("Tab");
  C->KeyPress("Tab");
  const int focus = C->Focus.Region;
  const int coins = C->Campaign.Coins;
  for (const char c : std::string("marblesandpigeon")) C->KeyPress(std::string(1, c));
  C->KeyPress("3");
  EXPECT_GT(C->Campaign.Coins, coins);
  EXPECT_EQ(C->Focus.Region, focus);
  EXPECT_EQ(C->Mode, mdMenu);

  // Escape still leaves a local match, wherever the focus is.
  StartMatch(2);
  TabTo(acCard, 2);
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdMenu);
}

// A whole local match from the menu to the result and back, with no click:
// the local player's choices come from a computer player, and each is found
// by its spoken name and pressed with the keyboard.
class KeyOnlyMatchTest : public FocusTest, public ::testing::WithParamInterface<int> {
 protected:
  void KeyStep() {
    const TCribGame& g = *C->Game;
    switch (g.Phase) {
      case phDiscard: {
        int i = -1, j = -1;
        ChooseDiscard(g, 0, HumanRng, skNormal, i, j);
        const int first = g.Hands[0][i];
        const int second = j >= 0 ? g.Hands[0][j] : -1;
        ArrowToCard(first);
        C->KeyPress("Enter");
        ASSERT_TRUE(Focused()->On) << "a chosen card is on";
        if (second >= 0) {
          ArrowToCard(second);
          C->KeyPress("Space");
        }
        C->KeyPress("ArrowDown");
        ASSERT_EQ(Focused()->Action, acDiscardConfirm);
        C->KeyPress("Enter");
        break;
      }
      case phCut:
        TabTo(acCut);
        C->KeyPress("Enter");
        break;
      case phPlay:
        ArrowToCard(g.Hands[0][ChoosePlay(g, 0, HumanRng, skNormal)]);
        C->KeyPress("Enter");
        break;
      case phShow:
        if (g.Muggins && g.Claimed < 0) {
          const int want = g.ShowScore.Total;
          while (C->ClaimValue != want) {
            TabTo(C->ClaimValue < want ? acClaimPlus : acClaimMinus);
            C->KeyPress("Enter");
          }
          TabTo(acClaim);
        } else {
          TabTo(acAck);
        }
        C->KeyPress("Enter");
        break;
      case phOver:
        FAIL() << "no move in a finished game";
    }
  }
};

TEST_P(KeyOnlyMatchTest, FromTheMenuToTheResultWithKeysAlone) {
  const int players = GetParam();
  Make(1100, 760, 7 + players);
  // Only KeyPress and the passing of time from here on.
  auto pressMenu = [&](const std::string& caption) {
    TabToCaption(caption);
    C->KeyPress("Enter");
  };
  pressMenu(std::to_string(players) + " players");
  pressMenu("Muggins");
  pressMenu("Play to 61");
  pressMenu("Play");
  ASSERT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->Game->Players, players);
  EXPECT_TRUE(C->Game->Muggins);

  std::set<TPhase> phases;
  for (int step = 0; step < 20000 && C->Mode == mdPlaying; ++step) {
    if (C->ComputerShouldAct()) {
      C->Tick(650);
      continue;
    }
    C->Tick(16);
    if (C->ComputerShouldAct()) continue;
    phases.insert(C->Game->Phase);
    KeyStep();
    ASSERT_FALSE(HasFatalFailure()) << "in phase " << C->Game->Phase;
  }
  ASSERT_EQ(C->Mode, mdOver);
  EXPECT_GE(*std::max_element(C->Game->Scores.begin(), C->Game->Scores.end()), 61);
  EXPECT_GE(C->Game->Winner, 0);
  // The cut falls to the player only when the computer deals first.
  for (TPhase p : {phDiscard, phPlay, phShow}) EXPECT_TRUE(phases.count(p)) << p;
  EXPECT_FALSE(ResultText(*C).empty());

  // The focus fell back to "Menu": the first Enter settles it there.
  EXPECT_EQ(FocusName(), "Menu");
  C->KeyPress("Enter");
  EXPECT_EQ(C->Mode, mdOver);
  C->KeyPress("Enter");
  EXPECT_EQ(C->Mode, mdMenu);
}

INSTANTIATE_TEST_SUITE_P(Players, KeyOnlyMatchTest, ::testing::Values(2, 3, 4));

}  // namespace
}  // namespace pegloft::test
