// What a screen reader is given: one item per region with its role, name and
// state, the texts of the screen, and the narration as lines to read out.
#include <optional>

#include "ControllerFixture.h"
#include "core/CribAccess.h"
#include "core/CribSpeech.h"

namespace pegloft::test {
namespace {

class AccessTest : public ControllerTest {
 protected:
  std::vector<TAccessItem> Items() const { return AccessItems(*C, ""); }
  std::optional<TAccessItem> ItemNamed(const std::string& name) const {
    for (const TAccessItem& item : Items())
      if (item.Name == name) return item;
    return std::nullopt;
  }
  // Every region's item must have a name a listener can use.
  void ExpectEveryRegionNamed(const std::string& where) const {
    const std::vector<TAccessItem> items = Items();
    int regions = 0;
    for (const TAccessItem& item : items) {
      if (item.Region < 0) continue;
      ++regions;
      EXPECT_EQ(item.Rect.X, C->Regions[item.Region].Rect.X) << where;
      EXPECT_FALSE(item.Name.empty()) << where << " region " << item.Region;
      EXPECT_TRUE(std::any_of(item.Name.begin(), item.Name.end(), ::isalpha))
          << where << ": \"" << item.Name << "\" says nothing by ear";
    }
    EXPECT_EQ(regions, C->RegionCount) << where;
  }
};

TEST_F(AccessTest, MenuRegionsHaveTheRoleOfTheirKindTheirCaptionAndState) {
  struct TCase {
    const char* Name;
    TAccessRole Role;
    bool Checkable, On, Enabled;
  };
  const TCase cases[] = {
      {"2 players", arChoice, true, true, true},       {"3 players", arChoice, true, false, true},
      {"Teams (2 v 2)", arToggle, true, false, false}, {"Muggins", arToggle, true, false, true},
      {"Play to 121", arChoice, true, true, true},     {"Sound", arToggle, true, true, true},
      {"Play", arButton, false, false, true},          {"Campaign", arButton, false, false, true},
  };
  ASSERT_TRUE(C->ConfigSound);
  ClickCaption("Muggins");
  ClickCaption("Muggins");  // on and off again: the state follows
  for (const TCase& k : cases) {
    const std::optional<TAccessItem> item = ItemNamed(k.Name);
    ASSERT_TRUE(item) << k.Name;
    EXPECT_EQ(item->Role, k.Role) << k.Name;
    EXPECT_EQ(item->Checkable, k.Checkable) << k.Name;
    EXPECT_EQ(item->On, k.On) << k.Name;
    EXPECT_EQ(item->Enabled, k.Enabled) << k.Name;
    EXPECT_FALSE(item->Focused) << "no focus before the keyboard is used";
  }
  // The log and the news keep the first two places, whatever the screen.
  const std::vector<TAccessItem> items = Items();
  EXPECT_EQ(items[LogItem].Role, arLog);
  EXPECT_EQ(items[NewsItem].Role, arNews);
  EXPECT_EQ(items[2].Region, 0);

  C->KeyPress("Tab");
  EXPECT_TRUE(ItemNamed("2 players")->Focused);
  EXPECT_FALSE(ItemNamed("3 players")->Focused);
}

TEST_F(AccessTest, HandCardsAreNamedByTheirCardAndCheckableOnlyAtTheDiscard) {
  StartMatch(2);
  const TCribGame& g = *C->Game;
  ASSERT_EQ(g.Phase, phDiscard);
  Click(acCard, 4);
  std::vector<std::string> names;
  for (const TAccessItem& item : Items()) {
    if (item.Region < 0 || C->Regions[item.Region].Kind != rkCard) continue;
    names.push_back(item.Name);
    EXPECT_EQ(item.Role, arButton);
    EXPECT_TRUE(item.Checkable);
    EXPECT_EQ(item.On, C->Regions[item.Region].Index == 4) << item.Name;
  }
  std::vector<std::string> hand;
  for (int i = 0; i < 6; ++i) hand.push_back(CardName(g.Hands[0][i]));
  EXPECT_EQ(names, hand);

  // At the play a card is a plain button, named while it cannot be played.
  PlayWhile([&] { return !(g.Phase == phPlay && g.Turn == 0); });
  for (const TAccessItem& item : Items()) {
    if (item.Region < 0 || C->Regions[item.Region].Kind != rkCard) continue;
    EXPECT_FALSE(item.Checkable);
    EXPECT_TRUE(item.Focusable);
    EXPECT_EQ(item.Enabled, g.CanPlayCard(0, C->Regions[item.Region].Index));
    EXPECT_EQ(item.Name, CardName(g.Hands[0][C->Regions[item.Region].Index]));
  }
}

TEST_F(AccessTest, TheBoardIsReadAsASentenceWithTeamsOnOneTrack) {
  struct TCase {
    int Players;
    bool Teams;
    std::regex Board;
  };
  const TCase cases[] = {
      {2, false, std::regex("You [0-9]+, Computer [0-9]+, (You deal|Computer deals)")},
      {3, false, std::regex("You [0-9]+, West [0-9]+, East [0-9]+, (You deal|[A-Z][a-z]+ deals)")},
      {4, true, std::regex("You & North [0-9]+, West & East [0-9]+, (You deal|[A-Z][a-z]+ deals)")},
  };
  for (const TCase& k : cases) {
    Make();
    StartMatch(k.Players, k.Teams);
    PlayWhile([&] { return C->Game->Phase != phShow; });
    const std::string board = ScoreBoardText(*C);
    // In learning mode a two-player board is read with each side's chance.
    if (k.Players == 2) {
      C->ConfigLearning = true;
      const std::regex chances(
          "You [0-9]+ \\([0-9]+ % to win\\), Computer [0-9]+ \\([0-9]+ % to win\\), "
          "(You deal|Computer deals)");
      EXPECT_TRUE(std::regex_match(ScoreBoardText(*C), chances)) << ScoreBoardText(*C);
      C->ConfigLearning = false;
    }
    EXPECT_TRUE(std::regex_match(board, k.Board)) << board;
    // The scores read are the engine's.
    EXPECT_NE(board.find(" " + std::to_string(C->Game->Scores[0]) + ","), std::string::npos)
        << board;
    bool shown = false;
    for (const TAccessItem& item : Items()) shown |= item.Role == arText && item.Name == board;
    EXPECT_TRUE(shown) << "the board is one of the screen's texts";
  }
}

TEST_F(AccessTest, EveryRegionOnEveryScreenHasANameThatCanBeHeard) {
  ExpectEveryRegionNamed("menu");
  StartMatch(2, false, true);
  ExpectEveryRegionNamed("discard");
  // The claim's signs are named for the ear, and so is its value's label.
  PlayWhile([&] {
    return !(C->Game->Phase == phShow && C->Game->Claimed < 0 && C->Game->ShowSeat == 0);
  });
  ExpectEveryRegionNamed("claim");
  EXPECT_TRUE(ItemNamed("One point more"));
  EXPECT_TRUE(ItemNamed("One point less"));

  Make();
  ClickCaption("Campaign");
  ASSERT_EQ(C->Mode, mdCampaign);
  for (int guard = 0; guard < 50 && C->CampScreen == csStory; ++guard) {
    ExpectEveryRegionNamed("story");
    Click(acStoryNext);
  }
  ASSERT_EQ(C->CampScreen, csHub);
  ExpectEveryRegionNamed("hub");
  // Opponents not yet reached show only a sign.
  EXPECT_TRUE(ItemNamed("Locked"));
  Click(acCampStore);
  ExpectEveryRegionNamed("shop");
  for (TAction a : {acCampBuyHint, acCampBuyHead}) {
    const TRegion* r = Find(a);
    ASSERT_NE(r, nullptr);
    const std::string name = RegionName(*C, *r);
    EXPECT_EQ(name.rfind(r->Caption + ": ", 0), 0u) << name;
    EXPECT_GT(name.size(), r->Caption.size() + 3) << "the good is named";
  }
}

// Screens still to come (the online rooms) are read by their regions' kinds
// alone, with a name even where a region shows only a sign.
TEST_F(AccessTest, AnyScreensRegionsAreMappedByKind) {
  struct TCase {
    TRegionKind Kind;
    std::string Caption;
    bool On, Enabled;
    TAccessRole Role;
    bool Checkable;
    std::string Name;
  };
  const TCase cases[] = {
      {rkButton, "Create a room", false, true, arButton, false, "Create a room"},
      {rkButton, "", false, true, arButton, false, "Button"},
      {rkToggle, "Ready", true, true, arToggle, true, "Ready"},
      {rkChoice, "Seat 2", false, false, arChoice, true, "Seat 2"},
      {rkCard, "", false, true, arButton, false, "Card"},
  };
  C->Mode = mdOnline;
  C->RegionCount = 0;
  const TAction someAction = acCreate;
  for (const TCase& k : cases)
    C->AddRegion(someAction, 40, RectF(10, 10, 50, 20), k.Caption, k.Kind, k.On, k.Enabled);
  const std::vector<TAccessItem> items = Items();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const TCase& k = cases[i];
    const TAccessItem& item = items[2 + i];
    SCOPED_TRACE(k.Name);
    EXPECT_EQ(item.Region, static_cast<int>(i));
    EXPECT_EQ(item.Role, k.Role);
    EXPECT_EQ(item.Checkable, k.Checkable);
    EXPECT_EQ(item.On, k.On);
    EXPECT_EQ(item.Enabled, k.Enabled);
    EXPECT_EQ(item.Name, k.Name);
  }
}

// The lines read out over a whole match are the narration's lines in order,
// with the deal banners and the result, each once.
TEST_F(AccessTest, TheSpeechFeedReadsEveryNarrationLineOnceAndKeepsTheRecentOnes) {
  TSpeechFeed feed;
  std::vector<std::string> read;
  std::string text;
  auto collect = [&] {
    const TSpeechFeed::TUpdate u = feed.Collect(*C);
    ASSERT_GE(u.RemovedChars, 0);
    ASSERT_LE(static_cast<size_t>(u.RemovedChars), text.size());
    // The update turns the old text into the new one.
    text.erase(0, u.RemovedChars);
    for (const std::string& l : u.Lines) text += l + "\n";
    ASSERT_EQ(text, feed.Text());
    for (const std::string& l : u.Lines) read.push_back(l);
  };
  C->OnChange = [&] { collect(); };
  StartMatch(2);
  PlayToEnd();
  collect();
  const std::vector<std::string> told = Lines;

  // Each narration line in order; other lines are only the shown texts.
  size_t at = 0;
  int banners = 0, results = 0;
  for (const std::string& line : read) {
    if (at < told.size() && line == told[at]) {
      ++at;
      continue;
    }
    if (line == "Your deal" || line == "Computer deals")
      ++banners;
    else if (line == ResultText(*C))
      ++results;
    else
      ADD_FAILURE() << "read but never shown: " << line;
  }
  EXPECT_EQ(at, told.size()) << "a narration line was not read";
  EXPECT_GT(told.size(), TSpeechFeed::MaxLines) << "the match is long enough to scroll";
  EXPECT_GE(banners, 2);
  EXPECT_EQ(results, 1);

  // The live text keeps the newest lines only, ending with what was read last.
  size_t lines = std::count(text.begin(), text.end(), '\n');
  EXPECT_EQ(lines, TSpeechFeed::MaxLines);
  EXPECT_EQ(text.substr(text.size() - read.back().size() - 1), read.back() + "\n");
  const std::string& latest = feed.Latest();
  ASSERT_GE(latest.size(), read.back().size());
  EXPECT_EQ(latest.substr(latest.size() - read.back().size()), read.back());

  // A new match empties the log: its first lines are read all the same.
  ClickCaption("Menu");
  read.clear();
  Seen.clear();
  StartMatch(2);
  PlayWhile([&] { return C->Game->Phase == phDiscard; });
  const std::vector<std::string> fresh = NewLines();
  ASSERT_FALSE(fresh.empty());
  for (const std::string& line : fresh)
    EXPECT_NE(std::find(read.begin(), read.end(), line), read.end()) << line;
}

}  // namespace
}  // namespace pegloft::test
