// Where every rectangle of the table lies, which regions each moment of a
// match offers, and what every action does on each screen, all checked
// against numbers worked out by hand for the example surfaces.
#include "ControllerFixture.h"

namespace pegloft::test {
namespace {

// Compares the four sides with EXPECT_NEAR because most sides are fractions of the surface
// computed in doubles, so exact equality would depend on rounding. The checks are EXPECT and not
// ASSERT, so one call reports each side that is off, labelled with `what`.
void ExpectRect(const TRectF& r, double x, double y, double w, double h, const std::string& what) {
  EXPECT_NEAR(r.X, x, 1e-6) << what;
  EXPECT_NEAR(r.Y, y, 1e-6) << what;
  EXPECT_NEAR(r.W, w, 1e-6) << what;
  EXPECT_NEAR(r.H, h, 1e-6) << what;
}

struct TRectCase {
  const char* Name;
  // A pointer to a member of the layout: the test loop reads a different rectangle for each row
  // with `C->Layout.*k.Field` instead of repeating the checks for each name.
  TRectF TCribLayout::*Field;
  TRectF Landscape;  // at 1100 x 760
  TRectF Portrait;   // at 600 x 900
};

// The numbers follow from fractions of the surface. At 1100 x 760 the side margin is 0.03 * 1100 =
// 33, the log is 0.24 * 1100 = 264 wide, and after a gap of 0.02 * 1100 = 22 the play area starts
// at 33 + 264 + 22 = 319. In portrait the log lies below the play area instead, so both start at
// the margin, 0.03 * 600 = 18.
TEST_F(ControllerTest, EveryLayoutRectangleInBothOrientations) {
  const TRectCase cases[] = {
      {"board", &TCribLayout::BoardRect, {33, 60.8, 1034, 220.4}, {18, 63, 564, 216}},
      {"play", &TCribLayout::PlayRect, {319, 296.4, 748, 197.6}, {18, 288, 564, 135}},
      {"hand", &TCribLayout::HandRect, {319, 509.2, 748, 159.6}, {18, 558, 564, 180}},
      {"bar", &TCribLayout::BarRect, {33, 684, 1034, 60.8}, {18, 810, 564, 72}},
      {"deck", &TCribLayout::DeckRect, {913, 320.4, 132, 167.6}, {426, 310, 144, 107}},
      {"corner", &TCribLayout::CornerRect, {33, 684, 154, 60.8}, {18, 810, 132, 72}},
      {"log", &TCribLayout::LogRect, {33, 296.4, 264, 372.4}, {18, 432, 564, 108}},
      {"panel", &TCribLayout::PanelRect, {33, 152, 506, 516.8}, {18, 108, 564, 684}},
  };
  for (const TRectCase& k : cases) {
    C->Resize(1100, 760);
    // This is a reference into the live layout, which the next Resize overwrites, so the landscape
    // numbers have to be compared before the surface is turned to portrait.
    const TRectF& l = C->Layout.*k.Field;
    ExpectRect(l, k.Landscape.X, k.Landscape.Y, k.Landscape.W, k.Landscape.H,
               std::string("landscape ") + k.Name);
    C->Resize(600, 900);
    const TRectF& p = C->Layout.*k.Field;
    ExpectRect(p, k.Portrait.X, k.Portrait.Y, k.Portrait.W, k.Portrait.H,
               std::string("portrait ") + k.Name);
  }
  // A square surface is laid out as landscape.
  C->Resize(800, 800);
  // The play area shows which arrangement was chosen: beside the log it starts at 24 + 192 + 16 =
  // 232 for a width of 800, while the portrait arrangement would start it at the margin, 24.
  EXPECT_FALSE(C->Layout.Portrait);
  EXPECT_DOUBLE_EQ(C->Layout.CardGap, 8);
  EXPECT_NEAR(C->Layout.PlayRect.X, 232, 1e-9);
}

struct TMenuCase {
  const char* Caption;
  TAction Action;
  TRegionKind Kind;
  TRectF Rect;
};

// Without a link factory there is no "Play online" row: the campaign takes
// its place right under "Play". Rows are 0.08H tall and 10 pixels apart from
// 0.15H; "Play" stands 20 pixels below the last row of choices.
TEST_F(ControllerTest, EveryMenuRegionInLandscape) {
  // The row height is 0.08 * 760 = 60.8, so rows repeat every 70.8: 114, 184.8, 255.6, 326.4.
  // "Play" follows at 326.4 + 60.8 + 20 = 407.2. Columns start at 110 and are 275 or 220 wide with
  // 10 between them, as in 110 + 275 + 10 = 395.
  const double h = 60.8;
  const TMenuCase rows[] = {
      {"2 players", acMenuPlayers2, rkChoice, {110, 114, 275, h}},
      {"3 players", acMenuPlayers3, rkChoice, {395, 114, 275, h}},
      {"4 players", acMenuPlayers4, rkChoice, {680, 114, 275, h}},
      {"Teams (2 v 2)", acMenuTeams, rkToggle, {110, 184.8, 275, h}},
      {"Muggins", acMenuMuggins, rkToggle, {395, 184.8, 275, h}},
      {"Learning mode", acMenuLearning, rkToggle, {680, 184.8, 275, h}},
      {"Play to 121", acMenuTarget121, rkChoice, {110, 255.6, 220, h}},
      {"Play to 61", acMenuTarget61, rkChoice, {340, 255.6, 220, h}},
      {"Sound", acMenuSound, rkToggle, {570, 255.6, 220, h}},
      {"Easy computer", acMenuSkillEasy, rkChoice, {110, 326.4, 220, h}},
      {"Normal computer", acMenuSkillNormal, rkChoice, {340, 326.4, 220, h}},
      {"Expert computer", acMenuSkillExpert, rkChoice, {570, 326.4, 220, h}},
      {"Play", acMenuStart, rkButton, {110, 407.2, 220, h}},
      {"Campaign", acMenuCampaign, rkButton, {110, 478, 220, h}},
  };
  // The exact count matters as much as the rows: it catches an extra region that the loop below
  // would not visit. It is an ASSERT because the loop indexes Regions by position.
  ASSERT_EQ(C->RegionCount, 14);
  int i = 0;
  for (const TMenuCase& k : rows) {
    const TRegion& r = C->Regions[i++];
    EXPECT_EQ(r.Caption, k.Caption);
    EXPECT_EQ(r.Action, k.Action) << k.Caption;
    EXPECT_EQ(r.Kind, k.Kind) << k.Caption;
    EXPECT_EQ(r.Index, -1) << k.Caption;
    // Choices and toggles may be lit by the current settings, so their On state is left unchecked
    // here; a plain button has no such state and must stay unlit.
    if (k.Kind == rkButton) {
      EXPECT_FALSE(r.On) << k.Caption;
    }
    ExpectRect(r.Rect, k.Rect.X, k.Rect.Y, k.Rect.W, k.Rect.H, k.Caption);
  }
  EXPECT_FALSE(FindCaption("Play online")) << "no link factory, no online play";
}

// "Back" comes first, then a column of seven buttons that starts at 0.15 of the height and steps
// by the button height plus 10. At 760 high the first is at 114, the second at 177.2 and the last
// at 114 + 6 * 63.2 = 493.2.
TEST_F(ControllerTest, ConnectScreenColumnInBothOrientations) {
  const char* captions[] = {"Name: Player",    "Server: " /* + server */, "Create a room",
                            "Join by code...", "Quick connect",           "List open rooms",
                            "Watch by code..."};
  const TAction actions[] = {acName, acServer, acCreate, acJoin, acQuick, acListRooms, acWatch};
  struct {
    int W, H;
    TRectF Back;
    double X, W0, H0;
  } sizes[] = {{1100, 760, {22, 11.4, 132, 41.8}, 88, 330, 53.2},
               {600, 900, {12, 13.5, 72, 49.5}, 30, 540, 63}};
  C->DoAction(acGoOnline, -1, 0);
  for (const auto& s : sizes) {
    C->Resize(s.W, s.H);
    ASSERT_EQ(C->RegionCount, 8);
    EXPECT_EQ(C->Regions[0].Action, acBackToMenu);
    EXPECT_EQ(C->Regions[0].Caption, "Back");
    ExpectRect(C->Regions[0].Rect, s.Back.X, s.Back.Y, s.Back.W, s.Back.H, "Back");
    for (int i = 0; i < 7; ++i) {
      const TRegion& r = C->Regions[i + 1];
      EXPECT_EQ(r.Action, actions[i]);
      // Searching backwards from position 0 can match just at the start, so this is a "begins
      // with" test. It lets the server button carry its address after the prefix; the full caption
      // is compared after the loop.
      EXPECT_EQ(r.Caption.rfind(captions[i], 0), 0u) << r.Caption;
      EXPECT_EQ(r.Kind, rkButton);
      EXPECT_TRUE(r.Enabled) << r.Caption;
      ExpectRect(r.Rect, s.X, 0.15 * s.H + i * (s.H0 + 10), s.W0, s.H0, r.Caption);
    }
  }
  EXPECT_EQ(C->Regions[2].Caption, "Server: " + std::string(DefaultServer));
  // Listing rooms opens the lobby; with no way to connect there is no list.
  ClickCaption("List open rooms");
  EXPECT_EQ(C->OnlineScreen, osLobby);
  EXPECT_EQ(C->RegionCount, 8);
}

// Adds two helpers for tests that need a real match at a certain moment: one plays forward to that
// moment, the other reduces the regions to the actions the table offers there.
class TableRegionTest : public ControllerTest {
 protected:
  // Plays on through clicks and ticks until `stop` holds at a moment when
  // the table waits (for the local player or for a computer's move).
  void PlayUntil(const std::function<bool(const TCribGame&)>& stop) {
    // The loop ends either because `stop` holds or because the match left mdPlaying. The second
    // assertion tells the two apart, so a condition that never came up fails here rather than as a
    // puzzling region mismatch later.
    ASSERT_NO_FATAL_FAILURE(PlayWhile([&] { return C->Mode == mdPlaying && !stop(*C->Game); }));
    ASSERT_EQ(C->Mode, mdPlaying) << "the match ended first";
  }

  // The regions of the table apart from the "Menu" button.
  std::vector<TAction> TableActions() const {
    // The order of the regions is kept, so comparing the result with a list checks the order in
    // which they were built as well as which ones exist.
    std::vector<TAction> a;
    for (int i = 0; i < C->RegionCount; ++i)
      if (C->Regions[i].Action != acLeaveGame) a.push_back(C->Regions[i].Action);
    return a;
  }
};

// A landscape card takes 102.87 + 8 = 110.87 pixels. Six take 665.22 of the 748 wide hand area,
// and half of the remaining 82.78 added to 319 gives the first X, 360.39. In portrait six steps of
// 94 fill the 564 exactly, so the first card starts at the margin, 18. The confirm button ends at
// the right edge of the bar: 736.12 + 330.88 = 1067.
TEST_F(TableRegionTest, DiscardCardsConfirmAndMenuInBothOrientations) {
  struct {
    int W, H;
    double X0, CardW, CardH, Step, Y;
    TRectF Confirm, Menu;
  } sizes[] = {{1100,
                760,
                360.3890299401197,
                102.87032335329343,
                146.832,
                110.87032335329343,
                509.2,
                {736.12, 684, 330.88, 60.8},
                {11, 7.6, 110, 38}},
               {600, 900, 18, 90, 128.46, 94, 558, {243.6, 810, 338.4, 72}, {18, 10.8, 132, 40.5}}};
  for (const auto& s : sizes) {
    Make(s.W, s.H);
    StartMatch(2);
    ASSERT_EQ(C->RegionCount, 7) << "six cards and the menu button";
    for (int i = 0; i < 6; ++i) {
      const TRegion& r = C->Regions[i];
      EXPECT_EQ(r.Action, acCard);
      EXPECT_EQ(r.Index, i);
      EXPECT_EQ(r.Kind, rkCard);
      EXPECT_TRUE(r.Enabled);
      EXPECT_NEAR(r.Rect.X, s.X0 + i * s.Step, 1e-6) << "card " << i;
      EXPECT_NEAR(r.Rect.Y, s.Y, 1e-6);
      EXPECT_NEAR(r.Rect.W, s.CardW, 1e-2);
      EXPECT_NEAR(r.Rect.H, s.CardH, 1e-2);
    }
    // This names slot 6, not the button itself. Once two cards are chosen the confirm button
    // occupies that slot, so the menu button must be checked before the clicks below.
    const TRegion& menu = C->Regions[6];
    EXPECT_EQ(menu.Action, acLeaveGame);
    EXPECT_EQ(menu.Caption, "Menu");
    ExpectRect(menu.Rect, s.Menu.X, s.Menu.Y, s.Menu.W, s.Menu.H, "Menu");
    Click(acCard, 4);
    Click(acCard, 1);
    // Looked up after both clicks, because the button does not exist until two cards are chosen:
    // the count of 7 above left no room for it.
    const TRegion* confirm = Find(acDiscardConfirm);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(Find(acCard, 4)->On && Find(acCard, 1)->On && !Find(acCard, 0)->On);
    EXPECT_EQ(confirm->Kind, rkButton);
    // Subtracting the address of the first region turns the pointer from Find into its index in
    // the array.
    EXPECT_EQ(confirm - &C->Regions[0], 6) << "after the cards, before the menu button";
    ExpectRect(confirm->Rect, s.Confirm.X, s.Confirm.Y, s.Confirm.W, s.Confirm.H, "confirm");
  }
}

// Covers two moments of one match: the cut, where the deck is clickable for one seat, and the
// play, where the hand shrinks and some cards become unplayable.
TEST_F(TableRegionTest, CutOnlyForTheCutterAndPlayableCardsOnly) {
  StartMatch(2);
  PlayUntil([](const TCribGame& g) { return g.Phase == phCut; });
  const TRegion* cut = Find(acCut);
  // Either seat may have to cut, depending on the deal, so both outcomes are accepted and each is
  // checked. The clickable area is the whole deck rectangle of the layout.
  if (C->Game->FirstSeat() == 0) {
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Caption, "Cut");
    EXPECT_EQ(cut->Kind, rkButton);
    ExpectRect(cut->Rect, 913, 320.4, 132, 167.6, "cut");
  } else {
    EXPECT_FALSE(cut) << "the computer cuts";
  }
  EXPECT_EQ(TableActions().size(), cut ? 1u : 0u);

  // In the play, the hand's regions follow the cards still held, and only
  // the cards that fit under 31 can be clicked.
  bool sawUnplayable = false;
  // Each round is one turn of the local player. The loop runs until a card that does not fit has
  // been seen; 40 rounds bound it in case none turns up.
  for (int round = 0; round < 40 && !sawUnplayable; ++round) {
    PlayUntil([](const TCribGame& g) { return g.Phase == phPlay && g.Turn == 0; });
    const TCribGame& g = *C->Game;
    const int n = g.HandCount[0];
    ASSERT_EQ(static_cast<int>(TableActions().size()), n);
    const double step = C->Layout.CardW + 8;
    // The hand is centred by whole steps, so the gap after the last card counts too. With four
    // cards 4 * 110.87 = 443.48, (748 - 443.48) / 2 = 152.26, and 319 + 152.26 = 471.26, the
    // number checked below.
    const double x0 = 319 + (748 - step * n) / 2;
    for (int i = 0; i < n; ++i) {
      const TRegion* r = Find(acCard, i);
      ASSERT_TRUE(r);
      EXPECT_FALSE(r->On);
      // The button must agree with the game's own rule. At a running count of 25, for example, a 6
      // makes 31 and may be played, while a 7 would make 32 and may not.
      EXPECT_EQ(r->Enabled, g.CanPlayCard(0, i)) << "card " << i;
      EXPECT_NEAR(r->Rect.X, x0 + i * step, 1e-6);
      sawUnplayable |= !r->Enabled;
    }
    if (n == 4) {
      EXPECT_NEAR(Find(acCard, 0)->Rect.X, 471.25935329341314, 1e-6);
    }
    HumanStep();
  }
  // Without such a card the comparison with CanPlayCard would have seen enabled cards and nothing
  // else, and would prove little.
  EXPECT_TRUE(sawUnplayable) << "the seed never left a card that does not fit";
}

// X and Y are the top left corner of the minus button, from which the other two parts of the row
// are measured. Claim is the separate button in the bar.
struct TClaimCase {
  int W, H;
  bool Learning;
  double X, Y;
  TRectF Claim;
};

// Joins the table helpers with a gtest parameter, so the one test body runs for each surface and
// for learning mode on and off.
class ClaimRowTest : public TableRegionTest, public ::testing::WithParamInterface<TClaimCase> {};

TEST_P(ClaimRowTest, ClaimRowForTheSeatThatMustClaim) {
  const TClaimCase k = GetParam();
  Make(k.W, k.H);
  StartMatch(2, false, true, k.Learning);
  // While the computer must claim, the local player has no show button.
  PlayUntil([](const TCribGame& g) { return g.Phase == phShow && g.Claimed < 0; });
  // Which seat shows first depends on the dealer. If it is the computer, the table must offer
  // nothing while its claim is awaited; play then goes on to the first claim of seat 0.
  if (C->Game->ShowSeat != 0) {
    EXPECT_TRUE(TableActions().empty());
    PlayUntil(
        [](const TCribGame& g) { return g.Phase == phShow && g.Claimed < 0 && g.ShowSeat == 0; });
  }
  // The starting value is read rather than assumed, since it belongs to the controller. What
  // follows is checked relative to it, so it has to be below 29 for the plus click to count.
  const int preset = C->ClaimValue;
  ASSERT_EQ(TableActions(), (std::vector<TAction>{acClaimMinus, acNone, acClaimPlus, acClaim}));
  const TRegion& minus = C->Regions[0];
  const TRegion& value = C->Regions[1];
  const TRegion& plus = C->Regions[2];
  const TRegion& claim = C->Regions[3];
  // The row is 36, 44 and 36 pixels wide with gaps of 4, on any surface: the value starts at 36 +
  // 4 = 40 and the plus button at 40 + 44 + 4 = 88.
  ExpectRect(minus.Rect, k.X, k.Y, 36, 38, "-");
  ExpectRect(value.Rect, k.X + 40, k.Y, 44, 38, "value");
  ExpectRect(plus.Rect, k.X + 88, k.Y, 36, 38, "+");
  ExpectRect(claim.Rect, k.Claim.X, k.Claim.Y, k.Claim.W, k.Claim.H, "claim");
  EXPECT_EQ(minus.Caption, "-");
  EXPECT_EQ(plus.Caption, "+");
  EXPECT_EQ(value.Caption, std::to_string(preset));
  EXPECT_EQ(value.Kind, rkChoice);
  EXPECT_FALSE(value.Enabled);
  EXPECT_EQ(claim.Caption, "Claim " + std::to_string(preset));
  EXPECT_EQ(minus.Enabled, preset > 0);
  EXPECT_EQ(plus.Enabled, preset < 29);
  // One click must move both the number in the row and the caption of the claim button. The minus
  // button is then enabled even if the value started at 0.
  Click(acClaimPlus);
  EXPECT_EQ(C->Regions[1].Caption, std::to_string(preset + 1));
  EXPECT_EQ(C->Regions[3].Caption, "Claim " + std::to_string(preset + 1));
  EXPECT_TRUE(C->Regions[0].Enabled);
}

// Learning mode moves the row further down (366.4 to 444, and 508.16 to 692) but leaves its X and
// the claim button alone. That button has the same rectangle as the discard confirm button.
INSTANTIATE_TEST_SUITE_P(
    Surfaces, ClaimRowTest,
    ::testing::Values(TClaimCase{1100, 760, false, 335, 366.4, {736.12, 684, 330.88, 60.8}},
                      TClaimCase{1100, 760, true, 335, 444, {736.12, 684, 330.88, 60.8}},
                      TClaimCase{600, 900, false, 34, 508.16410256410256, {243.6, 810, 338.4, 72}},
                      TClaimCase{600, 900, true, 34, 692, {243.6, 810, 338.4, 72}}));

// "Next" is 0.8 times as wide as the confirm button and shares its right edge: 0.8 * 330.88 =
// 264.704, and 802.296 + 264.704 = 1067. In portrait 311.28 + 270.72 = 582.
TEST_F(TableRegionTest, NextIsANarrowerBarButton) {
  struct {
    int W, H;
    TRectF Next;
  } sizes[] = {{1100, 760, {802.296, 684, 264.704, 60.8}}, {600, 900, {311.28, 810, 270.72, 72}}};
  for (const auto& s : sizes) {
    Make(s.W, s.H);
    StartMatch(2);
    PlayUntil([](const TCribGame& g) { return g.Phase == phShow; });
    ASSERT_EQ(TableActions(), std::vector<TAction>{acAck});
    const TRegion* next = Find(acAck);
    EXPECT_EQ(next->Caption, "Next");
    ExpectRect(next->Rect, s.Next.X, s.Next.Y, s.Next.W, s.Next.H, "Next");
  }
}

struct TMugginsCase {
  int W, H;
  int Players;
  bool Teams;
  int Claimer;   // the seat that claims one point short
  bool Offered;  // whether seat 0 may call muggins on it
  TRectF Call, LetGo;
};

class MugginsButtonsTest : public TableRegionTest,
                           public ::testing::WithParamInterface<TMugginsCase> {};

// Plays to a claim of the given seat, enters a short claim directly in the game, and checks what
// seat 0 is offered. In a team match seat 2 is the partner of seat 0 and seat 1 an opponent, so
// the two team cases differ in the claimer alone.
TEST_P(MugginsButtonsTest, OfferedOnlyToTheOtherSide) {
  const TMugginsCase k = GetParam();
  Make(k.W, k.H);
  StartMatch(k.Players, k.Teams, true);
  const int claimer = k.Claimer;
  PlayUntil([claimer](const TCribGame& g) {
    // A total above 1 is required so that the claim of two points less cannot fall below zero.
    return g.Phase == phShow && g.Claimed < 0 && g.ShowSeat == claimer && g.ShowScore.Total > 1;
  });
  TCribGame& g = *C->LocalGame;
  const int total = g.ShowScore.Total;
  // The computer seat claims two short, as a careless counter would.
  ASSERT_TRUE(g.ApplyMove(claimer, {mkClaim, total - 2, -1}));
  // Muggins is open in the partner case too, so the empty table checked below comes from whose
  // claim it is and not from a claim that was already settled.
  ASSERT_TRUE(g.MugginsOpen());
  // The claim went straight to the game, past the controller, so the regions still describe the
  // moment before it until they are rebuilt here.
  C->BuildRegions();
  if (!k.Offered) {
    EXPECT_TRUE(TableActions().empty()) << "a partner's short claim is not ours to call";
    return;
  }
  ASSERT_EQ(TableActions(), (std::vector<TAction>{acCallMuggins, acAck}));
  const TRegion* call = Find(acCallMuggins);
  const TRegion* let = Find(acAck);
  EXPECT_EQ(call->Caption, "Muggins! +2");
  EXPECT_EQ(let->Caption, "Let it go");
  ExpectRect(call->Rect, k.Call.X, k.Call.Y, k.Call.W, k.Call.H, "call");
  ExpectRect(let->Rect, k.LetGo.X, k.LetGo.Y, k.LetGo.W, k.LetGo.H, "let it go");
  // A copy, not a reference: the click changes g.Scores, and the gain has to be measured against
  // the old value. A hand of 8 claimed as 6 leaves 2 for seat 0.
  const std::array<int, 4> before = g.Scores;
  Click(acCallMuggins);
  EXPECT_EQ(C->Game->Scores[0], before[0] + 2);
}

// Both buttons are fractions of the bar: at 1100 wide the call takes 0.34 * 1034 = 351.56 and ends
// at 1067, and "Let it go" takes 0.2 * 1034 = 206.8, separated by 0.02 * 1034 = 20.68. The partner
// case has empty rectangles because the test returns before reading them.
INSTANTIATE_TEST_SUITE_P(
    Seats, MugginsButtonsTest,
    ::testing::Values(
        TMugginsCase{
            1100, 760, 2, false, 1, true, {715.44, 684, 351.56, 60.8}, {487.96, 684, 206.8, 60.8}},
        TMugginsCase{600, 900, 2, false, 1, true, {328.2, 810, 253.8, 72}, {175.92, 810, 141, 72}},
        TMugginsCase{
            1100, 760, 4, true, 1, true, {715.44, 684, 351.56, 60.8}, {487.96, 684, 206.8, 60.8}},
        TMugginsCase{1100, 760, 4, true, 2, false, {}, {}}));

TEST_F(TableRegionTest, CampaignHintAndContinue) {
  StartMatch(2, false, false, false, 61);
  // As a campaign match with two hints in stock would be.
  C->CampMatch = true;
  // The stock is set by hand, so BuildRegions must follow for the button to appear. The same pair
  // of steps with 0 hints below makes it disappear altogether, which differs from being present
  // but disabled.
  C->Campaign.Hints = 2;
  C->BuildRegions();
  const TRegion* hint = Find(acCampHint);
  ASSERT_TRUE(hint);
  EXPECT_EQ(hint->Caption, "Hint (2)");
  EXPECT_TRUE(hint->Enabled) << "the local player has to discard";
  ExpectRect(hint->Rect, 33, 684, 154, 60.8, "hint");
  HumanStep();
  EXPECT_FALSE(Find(acCampHint)->Enabled) << "nothing to decide while the computer discards";
  C->Campaign.Hints = 0;
  C->BuildRegions();
  EXPECT_FALSE(Find(acCampHint));
  // In a match to 61 this puts the computer two points from winning, so PlayToEnd needs little
  // play to reach the end, where "Continue" takes the place of the confirm button.
  C->LocalGame->Scores[1] = 59;
  PlayToEnd();
  const TRegion* cont = Find(acCampContinue);
  ASSERT_TRUE(cont);
  EXPECT_EQ(cont->Caption, "Continue");
  ExpectRect(cont->Rect, 736.12, 684, 330.88, 60.8, "continue");
}

TEST_F(TableRegionTest, EscapeAndBackAroundAFinishedMatch) {
  StartMatch(2, false, false, false, 61);
  // With 59 of 61 the computer wins while the local player has had little time to score, which is
  // what gives this match a skunked side to restore later.
  C->LocalGame->Scores[1] = 59;
  PlayToEnd();
  ASSERT_EQ(C->Mode, mdOver);
  // The result and the skunked side are kept now, so that what is shown after the detour through
  // the online screens can be compared with the original.
  const std::string result = C->WinnerText();
  const int skunked = C->SkunkedSide();
  ASSERT_FALSE(result.empty());
  ASSERT_GE(skunked, 0) << "the local player is skunked";
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdOver) << "Escape leaves only a running table";
  ClickCaption("Menu");
  ASSERT_EQ(C->Mode, mdMenu);
  // Back from the online screens shows the finished match again: over, with
  // its result and its skunk scene, which plays from its start.
  C->DoAction(acGoOnline, -1, 0);
  C->Tick(16);
  // The finished game still exists, but no skunk scene may be reported while the online screens
  // are showing.
  EXPECT_EQ(C->SkunkedSide(), -1);
  ClickCaption("Back");
  EXPECT_EQ(C->Mode, mdOver);
  EXPECT_EQ(C->Game, C->LocalGame.get());
  EXPECT_TRUE(C->Game->IsOver());
  EXPECT_EQ(C->WinnerText(), result);
  EXPECT_EQ(C->SkunkedSide(), skunked);
  EXPECT_TRUE(TableActions().empty());
  EXPECT_TRUE(FindCaption("Menu"));
  EXPECT_FALSE(C->ComputerShouldAct());
  // Leaving an online game that interrupted it shows it the same way.
  C->OnlineGame = true;
  C->Game = C->NetGame.get();
  C->Mode = mdPlaying;
  // The flags above imitate an online game on top of the finished one. Leaving must return to
  // mdOver, not mdPlaying, because the local match it falls back to has already ended.
  C->LeaveOnlineGame();
  EXPECT_EQ(C->Mode, mdOver);
  EXPECT_EQ(C->Game, C->LocalGame.get());
}

TEST_F(TableRegionTest, EscapeDuringAnOnlineGameDoesNothing) {
  StartMatch(2);
  C->OnlineGame = true;  // the table of a game mirrored from a server
  C->BuildRegions();
  EXPECT_TRUE(FindCaption("Leave"));
  EXPECT_FALSE(FindCaption("Menu"));
  // An unchanged counter shows that the key did not even announce a change, which is stricter than
  // the mode staying the same.
  const int changes = Changes;
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(Changes, changes);
}

// Every action on every screen empties the status line and the typed
// letters first and rebuilds and announces last, whatever it does between.
TEST_F(ControllerTest, EveryActionClearsTheStatusAndAnnouncesTheChange) {
  ClickCaption("Play");  // a match to come back to
  // The same sweep runs from three starting screens, since an action can take a different path on
  // each.
  const TMode screens[] = {mdMenu, mdPlaying, mdOnline};
  for (TMode screen : screens) {
    for (int a = 0; a < ActionCount; ++a) {
      // Back to the screen under test when the last action left it.
      C->Mode = screen;
      C->Game = C->LocalGame.get();
      C->StatusText = "shown";
      C->CheatBuffer = "marbles";
      // The four values are set so that doing nothing would fail: the status and typed letters are
      // not empty, and the region count is 0, so a count above 0 afterwards proves that the
      // regions were rebuilt.
      C->RegionCount = 0;
      const int changes = Changes;
      C->DoAction(static_cast<TAction>(a), -1, 0);
      EXPECT_EQ(C->StatusText, "") << "action " << a;
      EXPECT_EQ(C->CheatBuffer, "") << "action " << a;
      EXPECT_GT(Changes, changes) << "action " << a;
      EXPECT_GT(C->RegionCount, 0) << "action " << a << " left the regions unbuilt";
    }
  }
}

TEST_F(ControllerTest, RoomActionsWithoutAClientChangeNothing) {
  std::vector<int> actions;
  // Relies on the room actions being consecutive in TAction. An action inserted between these two
  // is tested without further work; one placed elsewhere has to be added by hand, as acCfgMuggins
  // is.
  for (int a = acRefreshRooms; a <= acRematch; ++a) actions.push_back(a);
  actions.push_back(acCfgMuggins);
  C->DoAction(acGoOnline, -1, 0);
  for (int a : actions) {
    C->DoAction(static_cast<TAction>(a), -1, 0);
    EXPECT_EQ(C->Mode, mdOnline) << "action " << a;
    EXPECT_EQ(C->OnlineScreen, osConnect) << "action " << a;
  }
  EXPECT_TRUE(Asks.empty());
  EXPECT_FALSE(C->IsOnline());
  // No settings file may appear either, so none of these actions, nor opening the online screen,
  // saved anything.
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
}

TEST_F(ControllerTest, PromptsOfTheTextActions) {
  struct {
    TAction Action;
    int Tag;
    const char* Prompt;
    std::string Default;
  } cases[] = {{acName, 1, "Your name", "Player"},
               {acServer, 2, "Server (host:port)", DefaultServer},
               {acJoin, 3, "Room code", ""},
               {acWatch, 5, "Room code to watch", ""},
               {acChatType, 6, "Say something (/block NAME hides one person)", ""}};
  for (const auto& k : cases) {
    Asks.clear();
    C->DoAction(k.Action, -1, 0);
    ASSERT_EQ(Asks.size(), 1u) << k.Prompt;
    // The tag identifies the question when the answer comes back through AnswerText: 2 for the
    // server and 6 for chat, as other tests here use them. A changed number would send answers to
    // the wrong place.
    EXPECT_EQ(Asks[0].Tag, k.Tag);
    EXPECT_EQ(Asks[0].Prompt, k.Prompt);
    EXPECT_EQ(Asks[0].Default, k.Default);
  }
  // Without a listener nothing is asked and nothing breaks.
  C->OnAskText = nullptr;
  C->DoAction(acName, -1, 0);
}

// The steps form one sequence, each starting from the state the previous one left, so their order
// matters. They show that acChatOpen and acChatMute are toggles, that closing the panel closes the
// picker with it, that a phrase closes the panel, and that muting outlives closing.
TEST_F(ControllerTest, ChatPanelSwitches) {
  struct {
    TAction Action;
    bool Open, Picker, Muted;
  } steps[] = {{acChatOpen, true, false, false},      {acChatBlock, true, true, false},
               {acChatBlockDone, true, false, false}, {acChatMute, true, false, true},
               {acChatBlock, true, true, true},       {acChatClose, false, false, true},
               {acChatOpen, true, false, true},       {acPhrase5, false, false, true},
               {acChatOpen, true, false, true},       {acChatOpen, false, false, true},
               {acChatMute, false, false, false}};
  // A nonzero count gives the first acChatOpen something to clear.
  C->UnreadChat = 3;
  for (const auto& s : steps) {
    C->DoAction(s.Action, -1, 0);
    EXPECT_EQ(C->ChatOpen, s.Open) << "action " << s.Action;
    EXPECT_EQ(C->BlockPickerOpen, s.Picker) << "action " << s.Action;
    EXPECT_EQ(C->ChatMuted, s.Muted) << "action " << s.Action;
    if (s.Action == acChatOpen) {
      EXPECT_EQ(C->UnreadChat, 0);
    }
  }
  EXPECT_NE(SettingsText().find("chatmuted=0"), std::string::npos) << "the mute switch is saved";

  // Blocking by the picker's k-th name, and unblocking it again.
  C->Candidates[0] = "Ann";
  // acBlock1 takes this entry, since the picker's actions count from 0. The lookup with "bo" shows
  // that names match whatever their case, and acBlock2 would need a third entry, so it changes
  // nothing.
  C->Candidates[1] = "Bo";
  C->CandidateCount = 2;
  C->DoAction(acBlock1, -1, 0);
  EXPECT_TRUE(C->IsBlocked("bo"));
  C->DoAction(acBlock2, -1, 0);  // no third name
  EXPECT_EQ(C->BlockedCount, 1);
  // Set again so that the second acBlock1 does not depend on what the earlier actions did to the
  // list. The same action on a name already blocked unblocks it.
  C->CandidateCount = 2;
  C->DoAction(acBlock1, -1, 0);
  EXPECT_FALSE(C->IsBlocked("Bo"));
  EXPECT_EQ(C->BlockedCount, 0);
}

TEST_F(ControllerTest, InviteGoesToTheClipboardOnlyWithAListener) {
  C->DoAction(acCopyInvite, -1, 0);  // no listener: nothing happens
  std::vector<std::string> copied;
  C->OnCopyText = [&](const std::string& s) { copied.push_back(s); };
  C->AnswerText(2, "https://cards.example.net:9000");
  C->DoAction(acCopyInvite, -1, 0);
  // The two spaces after "room" surround an empty room code, as no room was joined. The single
  // entry also shows that the earlier request was dropped and not delivered late.
  EXPECT_EQ(copied, std::vector<std::string>{
                        "Pegloft: join room  on server https://cards.example.net:9000"});
}

// The very first character decides: text starting with "/" keeps the panel open, known command or
// not, while a leading space makes " /block Ann" ordinary text that closes it, as an empty answer
// does.
TEST_F(ControllerTest, ChatAnswerClosesThePanelUnlessItIsACommand) {
  struct {
    const char* Text;
    bool StaysOpen;
  } cases[] = {{"hello", false},
               {"/block Ann", true},
               {"/me waves", true},
               {"", false},
               {" /block Ann", false}};
  for (const auto& k : cases) {
    C->ChatOpen = true;
    const int changes = Changes;
    C->AnswerText(6, k.Text);
    EXPECT_EQ(C->ChatOpen, k.StaysOpen) << '"' << k.Text << '"';
    EXPECT_GT(Changes, changes);
  }
  const int changes = Changes;
  C->AnswerText(4, "unknown tag");
  EXPECT_GT(Changes, changes) << "every answer ends with a rebuild and a change";
}

TEST_F(ControllerTest, StoreBackHeadStartAndCampaignMenu) {
  C->CampScreen = csStore;
  C->DoAction(acCampStoreBack, -1, 0);
  EXPECT_EQ(C->CampScreen, csHub);
  // The head start switch needs one in stock.
  C->DoAction(acCampHead, -1, 0);
  EXPECT_FALSE(C->UseHeadStart);
  C->Campaign.Heads = 1;
  C->DoAction(acCampHead, -1, 0);
  EXPECT_TRUE(C->UseHeadStart);
  C->DoAction(acCampHead, -1, 0);
  EXPECT_FALSE(C->UseHeadStart);
  // Leaving for the menu gives the menu its own skill back.
  C->ConfigSkill = 1;
  C->SkillSaved = true;
  C->SavedSkill = skEasy;
  C->CampMatch = true;
  C->Mode = mdCampaign;
  C->DoAction(acCampMenu, -1, 0);
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_EQ(C->ConfigSkill, 0);
  EXPECT_FALSE(C->SkillSaved);
  EXPECT_FALSE(C->CampMatch);
  EXPECT_TRUE(FindCaption("Easy computer")->On);
}

TEST_F(ControllerTest, CheatBufferKeepsTheLastSixteenLetters) {
  // Twenty-one letters are typed, a to u; the first five, a to e, fall out and the sixteen from f
  // to u remain.
  for (char ch : std::string("abcdefghijklmnopqrstu")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->CheatBuffer, "fghijklmnopqrstu");
  C->KeyPress("Enter");
  C->KeyPress("ArrowUp");
  C->KeyPress("7");
  EXPECT_EQ(C->CheatBuffer, "fghijklmnopqrstu") << "other keys are ignored";
  EXPECT_EQ(C->StatusText, "");
}

// Leaving an online game forgets the room and shows, at once, either the
// local match it interrupted or the menu.
TEST_F(TableRegionTest, LeavingAnOnlineGameRebuildsTheScreenItReturnsTo) {
  const std::string state = ConfigDir + "/pegloft/online.ini";
  // Run once with a local match to return to and once without, since the mode, the game in
  // progress and the expected buttons all depend on it.
  for (const bool resume : {true, false}) {
    Make();
    if (resume) StartMatch(2);
    WriteSettings("");
    // Stored rejoin data gives the leave something to delete; otherwise the check that the file is
    // gone would pass without proving anything.
    ASSERT_TRUE(WriteFileAtomic(state, "[rejoin]\ncode=ABCD\ntoken=t\n"));
    C->OnlineGame = true;
    C->Watching = true;
    C->ChatOpen = true;
    C->AddChatLine(1, "Ann", "hi");
    C->SavedToken = "t";
    C->Mode = mdPlaying;
    C->Game = C->NetGame.get();
    // Builds the online table first and confirms its "Leave" button, so that its absence
    // afterwards shows a rebuild by LeaveOnlineGame itself; the test does not call BuildRegions
    // again.
    C->BuildRegions();
    ASSERT_TRUE(FindCaption("Leave"));
    C->LeaveOnlineGame();
    EXPECT_FALSE(std::filesystem::exists(state));
    EXPECT_EQ(C->SavedToken, "");
    EXPECT_FALSE(C->OnlineGame || C->Watching || C->ChatOpen);
    EXPECT_EQ(C->ChatLineCount, 0);
    EXPECT_EQ(C->UnreadChat, 0);
    EXPECT_EQ(C->OnlineScreen, osConnect);
    EXPECT_EQ(C->GameInProgress, resume);
    EXPECT_EQ(C->Mode, resume ? mdPlaying : mdMenu);
    EXPECT_FALSE(FindCaption("Leave")) << "the regions belong to the screen shown now";
    EXPECT_TRUE(FindCaption(resume ? "Menu" : "Play"));
    if (resume) {
      EXPECT_EQ(C->Game, C->LocalGame.get());
    }
  }
}

}  // namespace
}  // namespace pegloft::test
