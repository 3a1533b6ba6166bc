// A controller driven only as the window drives it: Resize, Click at the
// centre of a region, KeyPress, AnswerText and Tick. Each test gets its own
// configuration directory; the local player's decisions come from the
// computer player and are carried out by clicking.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "ai/CribAI.h"
#include "core/CribController.h"
#include "storage/TextIni.h"

namespace pegloft::test {

struct TAsk {
  int Tag;
  std::string Prompt;
  std::string Default;
};

class ControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/pegloft-core-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    ConfigDir = tmpl;
    setenv("XDG_CONFIG_HOME", ConfigDir.c_str(), 1);
    Make();
  }

  void TearDown() override {
    C.reset();
    std::error_code ec;
    std::filesystem::remove_all(ConfigDir, ec);
  }

  // A fresh controller, as at program start (the settings file is read).
  void Make(int w = 1100, int h = 760, unsigned seed = 1) {
    C = std::make_unique<TCribController>();
    C->OnChange = [this] { ++Changes; };
    C->OnSound = [this](TSoundKind k) { Sounds.push_back(k); };
    C->OnAskText = [this](int tag, const std::string& p, const std::string& d) {
      Asks.push_back({tag, p, d});
    };
    C->Resize(w, h);
    C->Start();
    C->SeedRng.seed(seed);  // reproducible deals and computer choices
  }

  std::string SettingsPath() const { return ConfigDir + "/pegloft/settings.ini"; }
  std::string SettingsText() const {
    std::string t;
    ReadFileText(SettingsPath(), t);
    return t;
  }
  void WriteSettings(const std::string& text) {
    std::filesystem::create_directories(ConfigDir + "/pegloft");
    ASSERT_TRUE(WriteFileAtomic(SettingsPath(), text));
  }

  int CountSound(TSoundKind k) const {
    int n = 0;
    for (TSoundKind s : Sounds) n += s == k;
    return n;
  }

  const TRegion* Find(TAction a, int index = -1) const {
    for (int i = 0; i < C->RegionCount; ++i) {
      const TRegion& r = C->Regions[i];
      if (r.Action == a && (index < 0 || r.Index == index)) return &r;
    }
    return nullptr;
  }
  const TRegion* FindCaption(const std::string& caption) const {
    for (int i = 0; i < C->RegionCount; ++i)
      if (C->Regions[i].Caption == caption) return &C->Regions[i];
    return nullptr;
  }

  // Clicks the middle of a region; the click must land on that very region.
  void ClickRegion(const TRegion* r) {
    ASSERT_NE(r, nullptr);
    const int x = static_cast<int>(std::floor(r->Rect.X + r->Rect.W / 2));
    const int y = static_cast<int>(std::floor(r->Rect.Y + r->Rect.H / 2));
    const int hit = C->HitTest(x, y);
    ASSERT_GE(hit, 0) << "nothing clickable under " << r->Caption;
    ASSERT_EQ(C->Regions[hit].Action, r->Action);
    ASSERT_EQ(C->Regions[hit].Index, r->Index);
    C->Click(x, y);
  }
  void Click(TAction a, int index = -1) { ClickRegion(Find(a, index)); }
  void ClickCaption(const std::string& caption) { ClickRegion(FindCaption(caption)); }

  // Clicks the deck where a cut takes undealt card `index`.
  void ClickDeckAt(int index) {
    const TRectF d = C->Layout.DeckRect;
    const int n = C->Game->CardsLeft();
    const int x = static_cast<int>(std::floor(d.X + (index + 0.5) * d.W / n));
    const int y = static_cast<int>(std::floor(d.Y + d.H / 2));
    ASSERT_GE(C->HitTest(x, y), 0);
    C->Click(x, y);
  }

  void StartMatch(int players, bool teams = false, bool muggins = false, bool learning = false,
                  int target = 121) {
    ASSERT_EQ(C->Mode, mdMenu);
    ClickCaption(std::to_string(players) + " players");
    if (teams != C->ConfigTeams) ClickCaption("Teams (2 v 2)");
    if (muggins != C->ConfigMuggins) ClickCaption("Muggins");
    if (learning != C->ConfigLearning) ClickCaption("Learning mode");
    ClickCaption(target == 61 ? "Play to 61" : "Play to 121");
    ClickCaption("Play");
    ASSERT_EQ(C->Mode, mdPlaying);
  }

  // New narration lines since the last call (the log keeps only 80).
  std::vector<std::string> NewLines() {
    std::vector<std::string> now(C->Log.begin(), C->Log.begin() + C->LogCount);
    size_t d = 0;
    while (d < Seen.size()) {
      bool match = Seen.size() - d <= now.size();
      for (size_t i = 0; match && i + d < Seen.size(); ++i) match = Seen[d + i] == now[i];
      if (match) break;
      ++d;
    }
    std::vector<std::string> added(now.begin() + (Seen.size() - d), now.end());
    Seen = now;
    return added;
  }

  // How the local player claims a hand worth `total` at the show.
  std::function<int(int total)> ClaimPolicy = [](int total) { return total; };

  // One decision of the local player, made by a computer player and carried
  // out with clicks.
  void HumanStep() {
    const TCribGame& g = *C->Game;
    switch (g.Phase) {
      case phDiscard: {
        ASSERT_TRUE(g.CanDiscard(0));
        int i = -1, j = -1;
        ChooseDiscard(g, 0, HumanRng, skNormal, i, j);
        Click(acCard, i);
        if (j >= 0) Click(acCard, j);
        Click(acDiscardConfirm);
        break;
      }
      case phCut:
        ASSERT_EQ(g.FirstSeat(), 0);
        ClickDeckAt(ChooseCut(g, HumanRng));
        break;
      case phPlay: {
        ASSERT_EQ(g.Turn, 0);
        const int i = ChoosePlay(g, 0, HumanRng, skNormal);
        ASSERT_GE(i, 0);
        Click(acCard, i);
        break;
      }
      case phShow:
        if (g.Muggins && g.Claimed < 0) {
          ASSERT_EQ(g.ShowSeat, 0);
          const int want = ClaimPolicy(g.ShowScore.Total);
          while (C->ClaimValue < want) Click(acClaimPlus);
          while (C->ClaimValue > want) Click(acClaimMinus);
          ClickCaption("Claim " + std::to_string(want));
        } else {
          ClickCaption("Next");
        }
        break;
      case phOver:
        FAIL() << "no move in a finished game";
    }
  }

  // Moves whoever is due, a bounded number of times, while `more` holds: a
  // computer seat after its delay, otherwise the local player.
  void PlayWhile(const std::function<bool()>& more) {
    for (int step = 0; step < 20000 && more(); ++step) {
      if (C->ComputerShouldAct())
        C->Tick(650);
      else
        HumanStep();
      ASSERT_FALSE(HasFatalFailure());
    }
    ASSERT_FALSE(more()) << "still going after 20000 moves";
  }

  // Plays the match to its end through clicks and ticks; every new narration
  // line is collected in Lines. OnShow runs at each new show position.
  void PlayToEnd(const std::function<void()>& onShow = {}) {
    int lastShow = -1;
    for (int step = 0; step < 20000 && C->Mode == mdPlaying; ++step) {
      if (onShow && C->Game->Phase == phShow && C->CurrentShowKey() != lastShow) {
        lastShow = C->CurrentShowKey();
        const std::array<int, 4> before = C->Game->Scores;
        onShow();
        CheckScoreLines(before, NewLines());
      }
      const std::array<int, 4> before = C->Game->Scores;
      if (C->ComputerShouldAct()) {
        C->Tick(650);
      } else {
        C->Tick(16);
        if (C->ComputerShouldAct()) continue;
        HumanStep();
        if (HasFatalFailure()) return;
      }
      CheckScoreLines(before, NewLines());
    }
    for (auto& l : NewLines()) Lines.push_back(l);
    ASSERT_EQ(C->Mode, mdOver);
  }

  // A move that changed the score adds one score sentence, for the engine's
  // latest score; any other move adds none.
  void CheckScoreLines(const std::array<int, 4>& before, const std::vector<std::string>& added) {
    const TCribGame& g = *C->Game;
    const std::regex score("([A-Z][a-z]+ scores?) ([0-9]+) \\((.*)\\)\\.");
    int found = 0;
    for (const std::string& line : added) {
      Lines.push_back(line);
      std::smatch m;
      if (!std::regex_match(line, m, score)) continue;
      ++found;
      EXPECT_EQ(m[1], C->SeatName(g.LastScoreSeat) + " " + C->Verb(g.LastScoreSeat, "scores"))
          << line;
      EXPECT_EQ(std::stoi(m[2]), g.LastScorePoints) << line;
      EXPECT_EQ(m[3], g.LastScoreReason) << line;
    }
    EXPECT_EQ(found, before != g.Scores ? 1 : 0) << "after " << g.Moves;
  }

  std::string ConfigDir;
  std::unique_ptr<TCribController> C;
  int Changes = 0;
  std::vector<TSoundKind> Sounds;
  std::vector<TAsk> Asks;
  std::vector<std::string> Seen;
  std::vector<std::string> Lines;
  TRng HumanRng{12345};
};

}  // namespace pegloft::test
