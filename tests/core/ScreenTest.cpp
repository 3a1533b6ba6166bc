// The layout, the main menu's regions and actions, keys, text answers and
// the region search, all through the window's entry points.
#include "ControllerFixture.h"

namespace pegloft::test {
namespace {

// One surface size and the layout expected from it. The cases below fill the fields by position,
// so a field added or moved here shifts the values that follow it.
struct TLayoutCase {
  int W, H;
  bool Portrait;
  TRectF Hand;
  double CardH, CardW, Gap;
  TRectF Deck;
};

// Adding the parameter interface to the controller fixture makes each size a test of its own, with
// a fresh fixture, so no size inherits the layout of the one before.
class LayoutTest : public ControllerTest, public ::testing::WithParamInterface<TLayoutCase> {};

TEST_P(LayoutTest, HandAndCardsFitTheSurface) {
  const TLayoutCase k = GetParam();
  C->Resize(k.W, k.H);
  const TCribLayout& l = C->Layout;
  EXPECT_EQ(l.Width, k.W);
  EXPECT_EQ(l.Height, k.H);
  EXPECT_EQ(l.Portrait, k.Portrait);
  EXPECT_NEAR(l.HandRect.X, k.Hand.X, 1e-9);
  EXPECT_NEAR(l.HandRect.Y, k.Hand.Y, 1e-9);
  EXPECT_NEAR(l.HandRect.W, k.Hand.W, 1e-9);
  EXPECT_NEAR(l.HandRect.H, k.Hand.H, 1e-9);
  // The expected card sizes are written with two or three decimals, so they get a wider tolerance
  // than the rectangles, whose values are given in full.
  EXPECT_NEAR(l.CardH, k.CardH, 0.005);
  EXPECT_NEAR(l.CardW, k.CardW, 0.005);
  EXPECT_EQ(l.CardGap, k.Gap);
  EXPECT_NEAR(l.DeckRect.X, k.Deck.X, 1e-9);
  EXPECT_NEAR(l.DeckRect.Y, k.Deck.Y, 1e-9);
  EXPECT_NEAR(l.DeckRect.W, k.Deck.W, 1e-9);
  EXPECT_NEAR(l.DeckRect.H, k.Deck.H, 1e-9);
  // Six cards with their gaps always fit across the hand.
  EXPECT_LE(6 * (l.CardW + l.CardGap), l.HandRect.W + 1e-9);
}

// The cases cover both limits on the card size. At 1100 x 760 six cards take 6 * (102.87 + 8) =
// 665.22 of the hand's 748, so there is width to spare and the height decides. At 600 x 900 they
// take 6 * (90 + 4) = 564, exactly the hand's width, while 128.46 of its 180 height is used.
INSTANTIATE_TEST_SUITE_P(
    Sizes, LayoutTest,
    ::testing::Values(TLayoutCase{1100,
                                  760,
                                  false,
                                  {319, 509.2, 748, 159.6},
                                  146.832,
                                  102.87,
                                  8,
                                  {913, 320.4, 132, 167.6}},
                      TLayoutCase{
                          600, 900, true, {18, 558, 564, 180}, 128.46, 90, 4, {426, 310, 144, 107}},
                      // Very wide: the hand's height decides.
                      TLayoutCase{1920,
                                  1080,
                                  false,
                                  {556.8, 723.6, 1305.6, 226.8},
                                  208.656,
                                  146.184,
                                  8,
                                  {1593.6, 445.2, 230.4, 250.8}}));

TEST_F(ControllerTest, MenuRowOfThreeInPortraitEndsAtTheMargin) {
  C->Resize(600, 900);
  const TRegion* third = FindCaption("4 players");
  // A missing caption must stop the test here, because the pointer is dereferenced below.
  ASSERT_TRUE(third);
  EXPECT_DOUBLE_EQ(FindCaption("2 players")->Rect.X, 30);
  // The right edge is 30 + 540 + 4 = 574: the left margin, the width of the Play button and 4
  // more. The sum is not exact in floating point, hence the tolerance.
  EXPECT_NEAR(third->Rect.X + third->Rect.W, 0.05 * 600 + 0.9 * 600 + 4, 1e-9);
  EXPECT_DOUBLE_EQ(FindCaption("Play")->Rect.W, 540);
  EXPECT_DOUBLE_EQ(FindCaption("2 players")->Rect.H, 900 * 0.07);
}

TEST_F(ControllerTest, FirstRunMenuShowsTheDefaults) {
  EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "nothing is written before a change";
  for (const char* on : {"2 players", "Play to 121", "Normal computer", "Sound"})
    EXPECT_TRUE(FindCaption(on)->On) << on;
  for (const char* off : {"3 players", "4 players", "Teams (2 v 2)", "Muggins", "Learning mode",
                          "Play to 61", "Easy computer"})
    EXPECT_FALSE(FindCaption(off)->On) << off;
  EXPECT_EQ(C->PlayerName, "Player");
  EXPECT_EQ(C->Mode, mdMenu);
}

TEST_F(ControllerTest, MenuChoicesChangeTheConfigurationAndTheirRegions) {
  // Each row holds the whole configuration after its click, not just the value that changed, so a
  // choice that disturbs another group fails too. The rows build on one another from the defaults
  // (2 players, 121, skill 1), so their order matters.
  struct {
    const char* Caption;
    int Players, Target, Skill;
  } steps[] = {{"3 players", 3, 121, 1}, {"Play to 61", 3, 61, 1},   {"Easy computer", 3, 61, 0},
               {"4 players", 4, 61, 0},  {"Play to 121", 4, 121, 0}, {"Normal computer", 4, 121, 1},
               {"2 players", 2, 121, 1}};
  for (const auto& s : steps) {
    const int before = Changes;
    ClickCaption(s.Caption);
    EXPECT_EQ(C->ConfigPlayers, s.Players) << s.Caption;
    EXPECT_EQ(C->ConfigTarget, s.Target) << s.Caption;
    EXPECT_EQ(C->ConfigSkill, s.Skill) << s.Caption;
    EXPECT_TRUE(FindCaption(s.Caption)->On) << s.Caption;
    EXPECT_GT(Changes, before);
  }
  ClickCaption("Muggins");
  EXPECT_TRUE(C->ConfigMuggins);
  EXPECT_TRUE(FindCaption("Muggins")->On);
  // Muggins is a switch: a second click turns it off, whereas the choices above replace one
  // another within their group.
  ClickCaption("Muggins");
  EXPECT_FALSE(C->ConfigMuggins);
  EXPECT_FALSE(std::filesystem::exists(SettingsPath())) << "menu choices wait for the next save";
}

// The stored switch and its region are separate matters: leaving four players disables the region
// but keeps ConfigTeams, so the choice is back when four players are picked again.
TEST_F(ControllerTest, TeamsOnlyWithFourPlayersButKeepsItsState) {
  EXPECT_FALSE(FindCaption("Teams (2 v 2)")->Enabled);
  ClickCaption("4 players");
  ClickCaption("Teams (2 v 2)");
  EXPECT_TRUE(C->ConfigTeams);
  ClickCaption("3 players");
  const TRegion* teams = FindCaption("Teams (2 v 2)");
  EXPECT_FALSE(teams->Enabled);
  EXPECT_TRUE(teams->On);
  // A click on the disabled switch reaches nothing.
  const int x = static_cast<int>(teams->Rect.X + teams->Rect.W / 2);
  const int y = static_cast<int>(teams->Rect.Y + teams->Rect.H / 2);
  // HitTest gives the index of the region hit, and -1 when no enabled region lies under the point.
  EXPECT_EQ(C->HitTest(x, y), -1);
  C->Click(x, y);
  EXPECT_TRUE(C->ConfigTeams);
  // A three-player match ignores the switch; four players play in teams.
  ClickCaption("Play");
  EXPECT_FALSE(C->Game->Teams);
  // The next click needs the menu's "4 players" caption, so Escape has to leave the table first.
  C->KeyPress("Escape");
  ClickCaption("4 players");
  ClickCaption("Play");
  EXPECT_TRUE(C->Game->Teams);
  // Four seats paired two against two count as two sides.
  EXPECT_EQ(C->Game->SideCount(), 2);
}

TEST_F(ControllerTest, SoundSwitchIsHeardOnlyWhenSwitchedOnAndIsSaved) {
  ClickCaption("Sound");
  EXPECT_FALSE(C->ConfigSound);
  EXPECT_TRUE(Sounds.empty());
  EXPECT_NE(SettingsText().find("sound=0"), std::string::npos);
  ClickCaption("Sound");
  EXPECT_TRUE(C->ConfigSound);
  // Only the click that turned sound on was heard. The earlier one, which turned it off, left the
  // list empty.
  EXPECT_EQ(Sounds, std::vector<TSoundKind>{snCount});
  EXPECT_NE(SettingsText().find("sound=1"), std::string::npos);
  // With sound off nothing reaches the window, not even a deal.
  ClickCaption("Sound");
  ClickCaption("Play");
  // The one entry is still the snCount from switching on; neither the last switch-off nor the deal
  // has added to it.
  EXPECT_EQ(Sounds.size(), 1u);
}

// Unlike the menu choices such as Muggins, which leave the settings file unwritten, this switch
// writes it with the click itself.
TEST_F(ControllerTest, LearningSwitchIsSavedAtOnce) {
  ClickCaption("Learning mode");
  EXPECT_TRUE(C->ConfigLearning);
  EXPECT_NE(SettingsText().find("learning=1"), std::string::npos);
}

TEST_F(ControllerTest, HiddenPhraseOnTheMenuAddsCoins) {
  // These keys come before the phrase to show that stray input does not spoil it. The capitals in
  // the next line show that letter case is ignored.
  for (const char* k : {"x", "Q", "Enter", "1"}) C->KeyPress(k);
  for (char ch : std::string("marbLesAndpigeon")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->Campaign.Coins, 900);
  EXPECT_EQ(C->StatusText, "Cheat mode: 900 campaign coins added (you have 900).");
  EXPECT_EQ(Sounds, std::vector<TSoundKind>{snScore});
  // The buffer is emptied on a match, so the next 900 coins need the whole phrase again.
  EXPECT_TRUE(C->CheatBuffer.empty());
  EXPECT_NE(SettingsText().find("coins=900"), std::string::npos);
  // Again: the total grows.
  for (char ch : std::string("marblesandpigeon")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->StatusText, "Cheat mode: 900 campaign coins added (you have 1800).");
  // Any click clears the message and the letters typed so far.
  for (char ch : std::string("marblesand")) C->KeyPress(std::string(1, ch));
  ClickCaption("3 players");
  EXPECT_EQ(C->StatusText, "");
  EXPECT_EQ(C->CheatBuffer, "");
  // These letters would complete "marblesand" had the click not emptied the buffer. The total
  // staying at 1800 proves that it did.
  for (char ch : std::string("pigeon")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->Campaign.Coins, 1800);
}

// At the table the letters are not even collected, so a phrase begun there cannot be finished
// later on the menu.
TEST_F(ControllerTest, HiddenPhraseIsIgnoredAtTheTable) {
  ClickCaption("Play");
  for (char ch : std::string("marblesandpigeon")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->Campaign.Coins, 0);
  EXPECT_EQ(C->CheatBuffer, "");
  EXPECT_EQ(C->Mode, mdPlaying);
}

TEST_F(ControllerTest, EscapeOnTheMenuDoesNothing) {
  const int before = Changes;
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdMenu);
  // Not even a change is signalled, so the key is ignored rather than handled without effect.
  EXPECT_EQ(Changes, before);
}

TEST_F(ControllerTest, NameAndServerAnswersAreCleanedAndSaved) {
  // The tag passed with each question (1 name, 2 server, 3 room code) is the one AnswerText takes
  // back, and it decides what the answer is used for.
  C->DoAction(acGoOnline, -1, 0);
  ASSERT_EQ(C->Mode, mdOnline);
  EXPECT_EQ(C->Regions[0].Caption, "Back");
  ClickCaption("Name: Player");
  ASSERT_EQ(Asks.size(), 1u);
  EXPECT_EQ(Asks[0].Tag, 1);
  EXPECT_EQ(Asks[0].Prompt, "Your name");
  EXPECT_EQ(Asks[0].Default, "Player");

  // Blank and empty answers fall back to "Player", not to the name before: they follow the z name
  // and "Bob", so keeping the old name would fail. "Bo\x01" and "b" are separate literals because
  // b is a hex digit and would otherwise be read as part of the escape.
  struct {
    std::string Answer, Name;
  } names[] = {{"  Ann Lee \t", "Ann Lee"},
               {std::string(30, 'z'), std::string(20, 'z')},
               {"   ", "Player"},
               {"Bo\x01"
                "b\x1f",
                "Bob"},
               {"", "Player"}};
  for (const auto& n : names) {
    C->AnswerText(1, n.Answer);
    EXPECT_EQ(C->PlayerName, n.Name);
    // The newline closes the match, so a longer name that merely starts with the expected one does
    // not pass.
    EXPECT_NE(SettingsText().find("name=" + n.Name + "\n"), std::string::npos);
    EXPECT_TRUE(FindCaption("Name: " + n.Name)) << "the screen shows the new name";
  }

  ClickCaption("Server: " + std::string(DefaultServer));
  ASSERT_EQ(Asks.size(), 2u);
  EXPECT_EQ(Asks[1].Tag, 2);
  EXPECT_EQ(Asks[1].Prompt, "Server (host:port)");
  C->AnswerText(2, " \tcards.example.net:9000\r\n");
  EXPECT_EQ(C->ServerText, "cards.example.net:9000");
  EXPECT_NE(SettingsText().find("server=cards.example.net:9000\n"), std::string::npos);

  // Without a way to connect, the room commands do nothing but ask.
  ClickCaption("Join by code...");
  ASSERT_EQ(Asks.size(), 3u);
  EXPECT_EQ(Asks[2].Tag, 3);
  // Neither a blank code nor a tag that belongs to no question may connect or leave the screen;
  // the clicks that follow still need its captions.
  C->AnswerText(3, "   ");
  C->AnswerText(99, "ignored");
  ClickCaption("Create a room");
  ClickCaption("Quick connect");
  EXPECT_FALSE(C->IsOnline());
  ClickCaption("Back");
  EXPECT_EQ(C->Mode, mdMenu);
}

// A name is cut to 20 bytes without splitting a UTF-8 character, and DEL is
// a control character like the others: typed, or read from the file.
TEST_F(ControllerTest, NamesAreCutAtACharacterBoundaryAndLoseEveryControlCharacter) {
  // The lengths sit just under the 20-byte limit, so one more character decides each case. With 19
  // letters and a 2-byte character, a cut at 20 would keep half of it, so the whole character goes
  // and 19 bytes remain.
  const std::string a17(17, 'a'), a18(18, 'a'), a19(19, 'a');
  // The " b" row fixes the order of the steps: the cut at 20 leaves a blank at the end, so
  // trimming has to come after it.
  const struct {
    std::string Raw, Clean;
  } cases[] = {
      {a19 + "\xc3\xa9", a19},               // a 2-byte character across the cut
      {a18 + "\xc3\xa9", a18 + "\xc3\xa9"},  // ends exactly at 20 bytes
      {a18 + "\xe2\x82\xac", a18},           // 3 bytes, two of them past the cut
      {a17 + "\xf0\x9f\x98\x80z", a17},      // 4 bytes, one past the cut
      {"Zo\xc3\xab", "Zo\xc3\xab"},
      {a19 + " b", a19},  // no blank left at the end of the cut
      {"\x7f"
       "Ann\x7f",
       "Ann"},
      {"A\x7fnn", "Ann"},
      {"\x7f\x7f \x7f", "Player"},
  };
  for (const auto& k : cases) {
    // The raw names hold control bytes, which PrintToString turns into readable escapes in a
    // failure message.
    SCOPED_TRACE(::testing::PrintToString(k.Raw));
    C->AnswerText(1, k.Raw);
    EXPECT_EQ(C->PlayerName, k.Clean);
    // The same raw bytes now come in through the settings file. Make() has to run after the write,
    // or the check would only see the answer typed above.
    WriteSettings("[player]\nname=" + k.Raw + "\n");
    Make();
    EXPECT_EQ(C->PlayerName, k.Clean);
  }
  // The server answer loses a DEL at either end too.
  C->AnswerText(2,
                "\x7f"
                "cards.example.net:9000\x7f");
  EXPECT_EQ(C->ServerText, "cards.example.net:9000");
}

TEST_F(ControllerTest, CelebrationTakesEveryClickAndClosesAfterItsMinimum) {
  // PerfectMs is the celebration's clock: -1 means none is showing, 0 starts one. Setting the
  // field does not rebuild the regions, so Resize follows to lay them out.
  C->PerfectMs = 0;
  C->Resize(1100, 760);
  ASSERT_EQ(C->RegionCount, 1);
  EXPECT_EQ(C->Regions[0].Action, acPerfectDone);
  // A point 3 from both the left and the bottom edge still hits, so the region covers more than
  // the middle of the surface.
  EXPECT_EQ(C->HitTest(3, 757), 0);
  EXPECT_TRUE(C->IsAnimating());
  C->Tick(500);
  C->Click(550, 380);
  EXPECT_EQ(C->PerfectMs, 500) << "too early to close";
  C->Tick(800);
  // The clock stands at 500 + 800 = 1300 here, so the minimum lies above 500 and no higher than
  // 1300.
  C->Click(10, 10);
  EXPECT_EQ(C->PerfectMs, -1);
  EXPECT_EQ(C->RegionCount, 14) << "the menu is back";
  // Left alone, it closes itself after 11 seconds.
  C->PerfectMs = 0;
  C->Resize(1100, 760);
  C->Tick(11000);
  // The limit itself still shows the celebration; it closes at 11001, once the clock has passed
  // it.
  EXPECT_EQ(C->PerfectMs, 11000);
  C->Tick(1);
  EXPECT_EQ(C->PerfectMs, -1);
  EXPECT_EQ(C->RegionCount, 14);
}

TEST_F(ControllerTest, LaterRegionsWinAndTheFortyNinthIsDropped) {
  // Dropping the menu's regions gives the ones added here the indexes 0, 1 and 2, which the
  // HitTest results below rely on.
  C->RegionCount = 0;
  C->AddRegion(acMenuPlayers2, -1, RectF(0, 0, 100, 100), "under", rkButton, false, true);
  C->AddRegion(acMenuPlayers3, -1, RectF(50, 50, 100, 100), "over", rkButton, false, true);
  C->AddRegion(acMenuPlayers4, -1, RectF(0, 0, 60, 60), "disabled", rkButton, false, false);
  // The point lies in all three rectangles. Index 2 is disabled and skipped, so 1 wins over 0 as
  // the later one.
  EXPECT_EQ(C->HitTest(55, 55), 1);
  EXPECT_EQ(C->HitTest(10, 10), 0) << "the disabled region lets the click through";
  EXPECT_EQ(C->HitTest(150, 150), -1) << "right and bottom edges are outside";
  EXPECT_EQ(C->HitTest(149.5, 149.5), 1);
  // With the three above this makes 63 requests, more than there is room for. The fillers lie far
  // from the tested points, so the last check shows that the earlier regions survive the overflow.
  for (int i = 0; i < 60; ++i)
    C->AddRegion(acNone, -1, RectF(1000, 1000, 1, 1), "", rkChoice, false, true);
  EXPECT_EQ(C->RegionCount, MaxRegions);
  EXPECT_EQ(C->HitTest(55, 55), 1);
}

TEST_F(ControllerTest, NarrationKeepsTheLastEightyLines) {
  for (int i = 0; i < 81; ++i) C->AddLog("line " + std::to_string(i));
  EXPECT_EQ(C->LogCount, 80);
  EXPECT_EQ(C->Log[0], "line 1");
  EXPECT_EQ(C->Log[79], "line 80");
}

TEST_F(ControllerTest, YouNeverTakesAnS) {
  // Seat 0 is addressed as "You", so its verb loses the final s, with "is" as the irregular case.
  // A bare "s" stays whole, since cutting it would leave nothing.
  struct {
    int Seat;
    const char* Verb;
    const char* Form;
  } cases[] = {{0, "is", "are"},   {0, "scores", "score"},  {0, "wins", "win"},
               {0, "puts", "put"}, {0, "s", "s"},           {0, "claims", "claim"},
               {1, "is", "is"},    {1, "scores", "scores"}, {2, "lets", "lets"}};
  // Three players are needed for seat 2 to exist; seats 1 and 2 are then West and East.
  ClickCaption("3 players");
  ClickCaption("Play");
  for (const auto& k : cases) EXPECT_EQ(C->Verb(k.Seat, k.Verb), k.Form) << k.Verb;
  EXPECT_EQ(C->SeatName(0), "You");
  EXPECT_EQ(C->SeatName(2), "East");
  EXPECT_EQ(C->Possessive(0), "Your");
  EXPECT_EQ(C->Possessive(1), "West's");
}

}  // namespace
}  // namespace pegloft::test
