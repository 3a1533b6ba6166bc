// settings.ini: what is written and when, what survives a restart, and that
// a corrupt or hand-edited file never leaves the menu in a state it does not
// offer.
#include <sys/stat.h>

#include <fstream>

#include "ControllerFixture.h"

namespace pegloft::test {
namespace {

using SettingsTest = ControllerTest;

std::string Raw(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SettingsTest, AMatchStartWritesEveryKeyInOrder) {
  ClickCaption("3 players");
  ClickCaption("Muggins");
  ClickCaption("Play to 61");
  ClickCaption("Easy computer");
  EXPECT_FALSE(std::filesystem::exists(SettingsPath()));
  ClickCaption("Play");
  EXPECT_EQ(SettingsText(),
            "[player]\nname=Player\nserver=" + std::string(DefaultServer) +
                "\n[config]\nplayers=3\nteams=0\nmuggins=1\nlearning=0\nsound=1\ntarget=61\n"
                "skill=0\n[campaign]\nstarted=0\ncoins=0\nhints=0\nheads=0\nwon=0\nlost=0\n"
                "beaten=00000\n[records]\nperfect=0\n[online]\nchatmuted=0\nblocked=\n");
  EXPECT_FALSE(std::filesystem::exists(SettingsPath() + ".tmp"));
}

TEST_F(SettingsTest, ChoicesSurviveARestart) {
  ClickCaption("4 players");
  ClickCaption("Teams (2 v 2)");
  ClickCaption("Learning mode");
  ClickCaption("Sound");
  ClickCaption("Play to 61");
  ClickCaption("Easy computer");
  ClickCaption("Play");
  Make();
  EXPECT_EQ(C->ConfigPlayers, 4);
  EXPECT_TRUE(C->ConfigTeams);
  EXPECT_FALSE(C->ConfigMuggins);
  EXPECT_TRUE(C->ConfigLearning);
  EXPECT_FALSE(C->ConfigSound);
  EXPECT_EQ(C->ConfigTarget, 61);
  EXPECT_EQ(C->ConfigSkill, 0);
  for (const char* on :
       {"4 players", "Teams (2 v 2)", "Learning mode", "Play to 61", "Easy computer"})
    EXPECT_TRUE(FindCaption(on)->On) << on;
  EXPECT_FALSE(FindCaption("Sound")->On);
}

TEST_F(SettingsTest, ChangesWithoutAMatchDoNotReachTheFile) {
  ClickCaption("Learning mode");  // saves
  const std::string saved = SettingsText();
  ClickCaption("3 players");
  ClickCaption("Play to 61");
  Make();
  EXPECT_EQ(SettingsText(), saved);
  EXPECT_EQ(C->ConfigPlayers, 2);
  EXPECT_EQ(C->ConfigTarget, 121);
}

struct TEdited {
  const char* Text;
  int Players, Target, Skill;
  bool Teams;
  const char* Name;
};

class EditedSettingsTest : public ControllerTest, public ::testing::WithParamInterface<TEdited> {};

// Values the menu never offers fall back to the defaults, so a match always
// starts with a setup the engine supports.
TEST_P(EditedSettingsTest, FallBackToWhatTheMenuOffers) {
  const TEdited k = GetParam();
  WriteSettings(k.Text);
  Make();
  EXPECT_EQ(C->ConfigPlayers, k.Players);
  EXPECT_EQ(C->ConfigTarget, k.Target);
  EXPECT_EQ(C->ConfigSkill, k.Skill);
  EXPECT_EQ(C->ConfigTeams, k.Teams);
  EXPECT_EQ(C->PlayerName, k.Name);
  ClickCaption("Play");
  ASSERT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->Game->Players, k.Players);
  EXPECT_EQ(C->Game->Target, k.Target);
  EXPECT_EQ(C->Game->Phase, phDiscard);
  EXPECT_EQ(C->Game->HandCount[0], k.Players == 2 ? 6 : 5);
  // The match start writes the values in use back, not the edited ones.
  const std::string text = SettingsText();
  for (const std::string& line :
       {"players=" + std::to_string(k.Players), "target=" + std::to_string(k.Target),
        "skill=" + std::to_string(k.Skill), std::string("teams=") + (k.Teams ? "1" : "0"),
        "name=" + std::string(k.Name)})
    EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Files, EditedSettingsTest,
    ::testing::Values(
        TEdited{"[config]\nplayers=7\ntarget=100\nskill=5\n", 2, 121, 1, false, "Player"},
        TEdited{"[config]\nplayers=1\ntarget=-61\nskill=0\n", 2, 121, 0, false, "Player"},
        // The top of 2..4 and the value just past it.
        TEdited{"[config]\nplayers=5\n", 2, 121, 1, false, "Player"},
        TEdited{"[config]\nplayers=4\n", 4, 121, 1, false, "Player"},
        // The Expert is its skill number, 6; its neighbours are normal.
        TEdited{"[config]\nskill=6\n", 2, 121, 6, false, "Player"},
        TEdited{"[config]\nskill=7\n", 2, 121, 1, false, "Player"},
        TEdited{"[config]\nskill=-6\n", 2, 121, 1, false, "Player"},
        TEdited{"[config]\nplayers=abc\ntarget=61\nteams=yes\nskill=x\n", 2, 61, 1, false,
                "Player"},
        TEdited{"[CONFIG]\nPlayers = 4\nteams=2\n[player]\nname=  Zoe \n", 4, 121, 1, true, "Zoe"},
        TEdited{"[player]\nname=abcdefghijklmnopqrstuvwxyz\n", 2, 121, 1, false,
                "abcdefghijklmnopqrst"},
        TEdited{"[player]\nname=\x01\x02\n[config]\nplayers=3\n", 3, 121, 1, false, "Player"},
        TEdited{"\x7f"
                "ELF\x01\x01[[[=]=\n\xff\xfe garbage\nplayers\n",
                2, 121, 1, false, "Player"}));

TEST_F(SettingsTest, CorruptFileGivesDefaultsAndIsReplacedWhole) {
  WriteSettings(std::string("\0\0\xff", 3) + "[config\nplayers=\n=3\n;players=4\n" +
                "[records]\nperfect=-3\n[campaign]\ncoins=-5\nbeaten=10100\nstarted=1\n");
  Make();
  EXPECT_EQ(C->ConfigPlayers, 2);
  EXPECT_EQ(C->PerfectCount, 0);
  EXPECT_EQ(C->Campaign.Coins, 0);
  EXPECT_TRUE(C->Campaign.Started);
  EXPECT_TRUE(C->Campaign.Beaten[0]);
  EXPECT_FALSE(C->Campaign.Beaten[2]) << "an opponent counts only after all before it";
  ClickCaption("Play");
  const std::string text = SettingsText();
  EXPECT_EQ(text.find('\xff'), std::string::npos);
  EXPECT_NE(text.find("beaten=10000\n"), std::string::npos);
  EXPECT_NE(text.find("started=1\n"), std::string::npos);
}

TEST_F(SettingsTest, HandAddedKeysAndCommentsAreDroppedByTheNextSave) {
  WriteSettings("; my notes\n[player]\nname=Ann\ncolour=blue\n[extra]\nx=1\n");
  Make();
  EXPECT_EQ(C->PlayerName, "Ann");
  ClickCaption("Learning mode");
  const std::string text = SettingsText();
  EXPECT_EQ(text.find("notes"), std::string::npos);
  EXPECT_EQ(text.find("colour"), std::string::npos);
  EXPECT_EQ(text.find("[extra]"), std::string::npos);
  EXPECT_NE(text.find("name=Ann\n"), std::string::npos);
}

TEST_F(SettingsTest, BlockedNamesAreTrimmedAndLimited) {
  WriteSettings("[online]\nblocked= Ann , ,Bob,,\nchatmuted=1\n");
  Make();
  ASSERT_EQ(C->BlockedCount, 2);
  EXPECT_EQ(C->Blocked[0], "Ann");
  EXPECT_EQ(C->Blocked[1], "Bob");
  EXPECT_TRUE(C->ChatMuted);
  EXPECT_TRUE(C->IsBlocked("ann"));
  ClickCaption("Play");
  EXPECT_NE(SettingsText().find("blocked=Ann,Bob\n"), std::string::npos);
  EXPECT_NE(SettingsText().find("chatmuted=1\n"), std::string::npos);

  std::string many;
  for (int i = 0; i < 30; ++i) many += "n" + std::to_string(i) + ",";
  WriteSettings("[online]\nblocked=" + many + "\n");
  Make();
  EXPECT_EQ(C->BlockedCount, MaxBlocked);
  EXPECT_EQ(C->Blocked[23], "n23");
}

// A blocked name holding a comma or a backslash comes back whole after a
// restart; lists of plain names are written, and read, as they always were.
TEST_F(SettingsTest, BlockedNamesWithCommasAndBackslashesSurviveARestart) {
  const std::vector<std::string> names[] = {
      {"Ann,Lee", "Bob"}, {"C:\\", "D\\,E", "\\\\"}, {",", "Zed"}, {"Ann", "Bob"}};
  for (const auto& list : names) {
    SCOPED_TRACE(::testing::PrintToString(list));
    Make();
    for (const std::string& n : list) C->SetBlocked(n, true);
    Make();
    ASSERT_EQ(C->BlockedCount, static_cast<int>(list.size()));
    for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(C->Blocked[i], list[i]);
    for (const std::string& n : list) C->SetBlocked(n, false);
  }
  EXPECT_NE(SettingsText().find("blocked=\n"), std::string::npos);
  Make();
  C->SetBlocked("Ann", true);
  C->SetBlocked("Bob", true);
  EXPECT_NE(SettingsText().find("blocked=Ann,Bob\n"), std::string::npos);

  // Files written before names were escaped: a backslash is part of a name.
  WriteSettings("[online]\nblocked=Ann\\,Bob\\\\x,\\\n");
  Make();
  ASSERT_EQ(C->BlockedCount, 3);
  EXPECT_EQ(C->Blocked[0], "Ann\\");
  EXPECT_EQ(C->Blocked[1], "Bob\\\\x");
  EXPECT_EQ(C->Blocked[2], "\\");
}

// A settings file that exists but cannot be read (too long, a FIFO, a
// folder, a device) gives the defaults for this run, one line on standard
// error, and is never replaced by a save; only a missing file is created.
TEST_F(SettingsTest, AnUnreadableFileIsNeverOverwritten) {
  const std::string path = SettingsPath();
  const std::string big =
      "[player]\nname=Ann\n[campaign]\ncoins=500\n" + std::string(MaxFileBytes, ';');
  const struct {
    const char* Name;
    std::function<void()> Plant;
    std::function<bool()> Intact;
  } cases[] = {
      {"over 1 MB", [&] { WriteSettings(big); }, [&] { return Raw(path) == big; }},
      {"FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       [&] { return std::filesystem::is_fifo(path); }},
      {"folder", [&] { std::filesystem::create_directories(path + "/inner"); },
       [&] { return std::filesystem::is_directory(path + "/inner"); }},
      {"link to a device", [&] { std::filesystem::create_symlink("/dev/zero", path); },
       [&] { return std::filesystem::is_symlink(path); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::error_code ec;
    std::filesystem::create_directories(ConfigDir + "/pegloft");
    std::filesystem::remove_all(path, ec);
    c.Plant();
    ::testing::internal::CaptureStderr();
    Make();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(C->PlayerName, "Player");
    EXPECT_EQ(C->Campaign.Coins, 0);
    EXPECT_EQ(err.rfind("pegloft: cannot read " + path + " (", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    // Everything that saves leaves it alone, and the game goes on.
    ClickCaption("Learning mode");
    for (char ch : std::string("marblesandpigeon")) C->KeyPress(std::string(1, ch));
    EXPECT_EQ(C->Campaign.Coins, 900);
    ClickCaption("Play");
    EXPECT_EQ(C->Mode, mdPlaying);
    EXPECT_TRUE(C->ConfigLearning);
    EXPECT_TRUE(c.Intact());
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
  }
  // A missing file is no fault: silent, and created by the first save.
  std::filesystem::remove(path);
  ::testing::internal::CaptureStderr();
  Make();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ClickCaption("Learning mode");
  EXPECT_NE(SettingsText().find("learning=1\n"), std::string::npos);
}

// A file of tens of thousands of keys, with a byte-order mark first, loads
// whole (the player's values come through), and saves back to the usual keys.
TEST_F(SettingsTest, AByteOrderMarkAndManyKeysStillGiveThePlayersValues) {
  std::string text = "\xEF\xBB\xBF[player]\nname=Ann\n";
  for (int i = 0; i < 40000; ++i)
    text += "[s" + std::to_string(i % 5000) + "]\nk" + std::to_string(i) + "=v\n";
  text += "[config]\nplayers=3\n[records]\nperfect=4\n";
  ASSERT_LT(text.size(), MaxFileBytes);
  WriteSettings(text);
  Make();
  EXPECT_FALSE(C->SettingsUnreadable);
  EXPECT_EQ(C->PlayerName, "Ann");
  EXPECT_EQ(C->ConfigPlayers, 3);
  EXPECT_EQ(C->PerfectCount, 4);
  ClickCaption("Learning mode");
  const std::string saved = SettingsText();
  EXPECT_EQ(saved.rfind("[player]\nname=Ann\n", 0), 0u);
  EXPECT_EQ(saved.find("k39999"), std::string::npos);
}

// The count of perfect hands stops at its ceiling: the loader clamps a
// larger number and a further 29 does not wrap it round.
TEST_F(SettingsTest, PerfectCountSaturatesAtItsCeiling) {
  const THand4 fives = {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)};
  const struct {
    const char* Stored;
    int Loaded;
  } cases[] = {{"2147483647", MaxPerfectCount}, {"999998", 999998}, {"-7", 0}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Stored);
    WriteSettings(std::string("[records]\nperfect=") + k.Stored + "\n");
    Make();
    EXPECT_EQ(C->PerfectCount, k.Loaded);
    ClickCaption("Play");
    for (int i = 0; i < 2; ++i) C->OnPerfectHand(0, false, fives);
    EXPECT_EQ(C->PerfectCount, std::min(k.Loaded + 2, MaxPerfectCount));
    EXPECT_NE(SettingsText().find("perfect=" + std::to_string(C->PerfectCount) + "\n"),
              std::string::npos);
  }
}

TEST_F(SettingsTest, UnwritableDirectoryLeavesTheProgramRunning) {
  // The configuration directory is a file: every save fails quietly.
  std::filesystem::remove_all(ConfigDir + "/pegloft");
  { std::ofstream(ConfigDir + "/pegloft") << "not a directory"; }
  Make();
  ClickCaption("Learning mode");
  ClickCaption("Play");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_TRUE(C->ConfigLearning);
}

TEST_F(SettingsTest, ServerIsTakenAsStored) {
  const struct {
    const char* File;
    std::string Server;
  } cases[] = {
      {"", DefaultServer},
      {"[player]\nserver= wss://cards.example.net:9000/ws \n", "wss://cards.example.net:9000/ws"},
      {"[player]\nserver=\n", ""},
      {"[player]\nserver=not an address\n", "not an address"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.File);
    WriteSettings(k.File);
    Make();
    EXPECT_EQ(C->ServerText, k.Server);
    C->DoAction(acMenuLearning, -1, 0);  // saves
    EXPECT_NE(SettingsText().find("\nserver=" + k.Server + "\n"), std::string::npos);
  }
}

// The "campaign" section never marks an opponent beaten whose predecessors
// are not, and never gives negative stock.
TEST_F(SettingsTest, CampaignSectionIsReadDefensively) {
  const struct {
    const char* Section;
    const char* Beaten;  // as written back
    int Coins, Hints, Heads, Won, Lost;
    bool Started;
  } cases[] = {
      {"", "00000", 0, 0, 0, 0, 0, false},
      {"beaten=10100\n", "10000", 0, 0, 0, 0, 0, false},
      {"beaten=0111\n", "00000", 0, 0, 0, 0, 0, false},
      {"beaten=1111111\n", "11111", 0, 0, 0, 0, 0, false},
      {"beaten=11x11\n", "11000", 0, 0, 0, 0, 0, false},
      {"coins=-5\nhints=-1\nheads=-9\nwon=-2\nlost=-3\nstarted=-1\n", "00000", 0, 0, 0, -2, -3,
       true},
      {"coins=abc\nhints=2\nheads=1\nwon=7\nstarted=0\n", "00000", 0, 2, 1, 7, 0, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Section);
    WriteSettings(std::string("[campaign]\n") + k.Section);
    Make();
    const TCampaign& c = C->Campaign;
    EXPECT_EQ(c.Coins, k.Coins);
    EXPECT_EQ(c.Hints, k.Hints);
    EXPECT_EQ(c.Heads, k.Heads);
    EXPECT_EQ(c.Won, k.Won);
    EXPECT_EQ(c.Lost, k.Lost);
    EXPECT_EQ(c.Started, k.Started);
    C->DoAction(acMenuLearning, -1, 0);  // saves
    const std::string want =
        "[campaign]\nstarted=" + std::string(k.Started ? "1" : "0") +
        "\ncoins=" + std::to_string(k.Coins) + "\nhints=" + std::to_string(k.Hints) +
        "\nheads=" + std::to_string(k.Heads) + "\nwon=" + std::to_string(k.Won) +
        "\nlost=" + std::to_string(k.Lost) + "\nbeaten=" + k.Beaten + "\n";
    EXPECT_NE(SettingsText().find(want), std::string::npos) << SettingsText();
  }
}

// While a campaign match plays with its opponent's skill, the file keeps
// the menu's skill, and the next local match puts it back.
TEST_F(SettingsTest, BorrowedSkillIsNeverSavedAndIsRestoredByALocalMatch) {
  C->ConfigSkill = skSharp;
  C->SkillSaved = true;
  C->SavedSkill = skEasy;
  C->DoAction(acMenuLearning, -1, 0);  // saves
  EXPECT_NE(SettingsText().find("\nskill=0\n"), std::string::npos);
  EXPECT_EQ(C->ConfigSkill, skSharp);
  ClickCaption("Play");
  EXPECT_EQ(C->ConfigSkill, 0);
  EXPECT_FALSE(C->SkillSaved);
  EXPECT_FALSE(C->IsCampaignMatch());
  EXPECT_NE(SettingsText().find("\nskill=0\n"), std::string::npos);
}

// The Expert chosen on the menu is in the file after a match and on the menu
// after a restart; a campaign match borrowing the skill leaves it there.
TEST_F(SettingsTest, TheExpertSurvivesARestartAndACampaignMatch) {
  ClickCaption("Expert computer");
  EXPECT_EQ(C->ConfigSkill, skExpert);
  for (const char* off : {"Easy computer", "Normal computer"}) EXPECT_FALSE(FindCaption(off)->On);
  ClickCaption("Play");
  EXPECT_NE(SettingsText().find("\nskill=6\n"), std::string::npos);
  Make();
  EXPECT_EQ(C->ConfigSkill, skExpert);
  EXPECT_TRUE(FindCaption("Expert computer")->On);
  C->SkillSaved = true;
  C->SavedSkill = skExpert;
  C->ConfigSkill = skSharp;
  C->DoAction(acMenuLearning, -1, 0);  // saves
  EXPECT_NE(SettingsText().find("\nskill=6\n"), std::string::npos);
  ClickCaption("Play");
  EXPECT_EQ(C->ConfigSkill, skExpert);
}

TEST_F(SettingsTest, PerfectCountAndCampaignAreKept) {
  WriteSettings(
      "[records]\nperfect=3\n[campaign]\nstarted=1\ncoins=75\nhints=2\nheads=1\n"
      "won=4\nlost=6\nbeaten=11\n");
  Make();
  EXPECT_EQ(C->PerfectCount, 3);
  EXPECT_EQ(C->Campaign.Coins, 75);
  EXPECT_EQ(C->Campaign.Hints, 2);
  EXPECT_EQ(C->Campaign.Heads, 1);
  EXPECT_EQ(C->Campaign.Won, 4);
  EXPECT_EQ(C->Campaign.Lost, 6);
  ClickCaption("Play");
  const std::string text = SettingsText();
  EXPECT_NE(text.find("[campaign]\nstarted=1\ncoins=75\nhints=2\nheads=1\nwon=4\nlost=6\n"
                      "beaten=11000\n[records]\nperfect=3\n"),
            std::string::npos);
}

}  // namespace
}  // namespace pegloft::test
