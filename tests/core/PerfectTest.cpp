// The perfect-29 celebration as the controller runs it: whose 29 counts and
// is kept as proof, the texts, when it may be closed, when it closes itself,
// and what the Hall of Fame name prompt does with its answer.
#include <gtest/gtest.h>

#include "ControllerFixture.h"
#include "rules/CribProof.h"
#include "rules/RulesTestUtil.h"

namespace pegloft::test {
namespace {

const THand4 Fives = {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)};

const char* const Prompt =
    "A perfect 29! Your name for the Hall of Fame, kept for good with the date (leave it empty to "
    "skip):";

class PerfectTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    StartMatch(2);
    Sounds.clear();
  }
};

TEST_F(PerfectTest, WhoseTwentyNineDecidesTextCountProofAndPrompt) {
  struct TCase {
    int Seat;
    bool Crib;
    const char* Text;
    bool Ours;
  } cases[] = {
      {0, false, "You hold the best hand in cribbage!", true},
      {0, true, "Your crib is a perfect 29!", true},
      {1, false, "Computer holds the best hand in cribbage!", false},
      {1, true, "Computer's crib is a perfect 29!", false},
  };
  int count = 0;
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Text);
    C->PerfectProof.clear();
    Asks.clear();
    Sounds.clear();
    C->OnPerfectHand(k.Seat, k.Crib, Fives);
    count += k.Ours;
    EXPECT_EQ(C->PerfectText, k.Text);
    EXPECT_EQ(C->PerfectCards, Fives);
    EXPECT_EQ(C->PerfectStarter, C->Game->Starter);
    EXPECT_EQ(C->PerfectMs, 0);
    EXPECT_EQ(C->PerfectCount, count);
    EXPECT_EQ(C->PerfectProof.empty(), !k.Ours);
    if (k.Ours) {
      EXPECT_EQ(C->PerfectProof, C->Game->RecordText());
    }
    EXPECT_EQ(CountSound(snPerfect), 1);
    ASSERT_EQ(C->RegionCount, 1);
    EXPECT_EQ(C->Regions[0].Action, acPerfectDone);
    C->Tick(1300);
    C->Click(5, 5);
    EXPECT_EQ(C->PerfectMs, -1);
    ASSERT_EQ(Asks.size(), k.Ours ? 1u : 0u);
    if (k.Ours) {
      EXPECT_EQ(Asks[0].Tag, 7);
      EXPECT_EQ(Asks[0].Prompt, Prompt);
      EXPECT_EQ(Asks[0].Default, C->PlayerName);
    }
    EXPECT_GT(C->RegionCount, 1) << "the table's own regions are back";
  }
  // The count is kept in the settings and read back at the next start.
  Make();
  EXPECT_EQ(C->PerfectCount, 2);
}

// The show itself starts the celebration: the local dealer's hand and then
// crib are made 29s just before "Next" counts them.
TEST_F(PerfectTest, ACounted29IsCelebratedBeforeItsScoreIsTold) {
  for (int i = 0; i < 50 && C->Game->Dealer != 0; ++i) {
    C->KeyPress("Escape");
    ClickCaption("Play");
  }
  ASSERT_EQ(C->Game->Dealer, 0);
  ASSERT_NO_FATAL_FAILURE(PlayWhile([&] { return C->Game->Phase != phShow; }));
  ASSERT_EQ(C->Game->ShowSeat, 1);
  const int starter = MakeCard(4, 3);  // the 5 of spades
  C->LocalGame->Starter = starter;
  for (int k = 0; k < 4; ++k) C->LocalGame->Hands[0][k] = Fives[k];
  C->LocalGame->Crib = Fives;

  const struct {
    bool Crib;
    const char* Text;
    const char* Head;
    const char* Score;
  } cases[] = {
      {false, "You hold the best hand in cribbage!", "Your hand: ", "You score 29 (the hand)."},
      {true, "Your crib is a perfect 29!", "Your crib: ", "You score 29 (the crib)."},
  };
  int count = 0;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Text);
    Sounds.clear();
    Asks.clear();
    ClickCaption("Next");
    ASSERT_EQ(C->Game->ShowIsCrib, k.Crib);
    ASSERT_EQ(C->Game->ShowScore.Total, 29);
    EXPECT_EQ(C->PerfectMs, 0);
    EXPECT_EQ(C->PerfectText, k.Text);
    EXPECT_EQ(C->PerfectCards, Fives);
    EXPECT_EQ(C->PerfectStarter, starter);
    EXPECT_EQ(C->PerfectCount, ++count);
    EXPECT_EQ(C->PerfectProof, C->Game->RecordText());
    EXPECT_EQ(Sounds, (std::vector<TSoundKind>{snPerfect, snScore}));
    const std::string told = C->Log[C->LogCount - 2];
    EXPECT_EQ(told.rfind(k.Head, 0), 0u) << told;
    EXPECT_EQ(told.substr(told.size() - 4), " 29.") << told;
    EXPECT_EQ(C->Log[C->LogCount - 1], k.Score);
    ASSERT_EQ(C->RegionCount, 1);
    EXPECT_FALSE(C->ComputerShouldAct()) << "the show waits for the local player";
    C->Tick(1201);
    C->Click(20, 20);
    EXPECT_EQ(C->PerfectMs, -1);
    ASSERT_EQ(Asks.size(), 1u);
    EXPECT_EQ(Asks[0].Tag, 7);
  }
  // The count reached the file with the last 29.
  EXPECT_NE(SettingsText().find("\nperfect=2\n"), std::string::npos);
}

// The same move seen again tells nothing twice.
TEST_F(PerfectTest, AnEventAlreadyToldAddsNothing) {
  HumanStep();
  ASSERT_EQ(C->Log[C->LogCount - 1], "You put two cards in the crib.");
  const int lines = C->LogCount;
  Sounds.clear();
  C->AfterMove(C->Game->Scores);
  EXPECT_EQ(C->LogCount, lines);
  EXPECT_TRUE(Sounds.empty());
}

TEST_F(PerfectTest, ClicksCloseItOnlyAfter1200msAndItClosesItselfAfter11000ms) {
  C->OnPerfectHand(0, false, Fives);
  for (int ms : {1, 499, 700}) {  // 1, 500 and 1200 ms shown
    C->Tick(ms);
    C->Click(300, 300);
    EXPECT_GE(C->PerfectMs, 0) << C->PerfectMs;
  }
  EXPECT_TRUE(Asks.empty());
  C->Tick(1);
  C->Click(300, 300);
  EXPECT_EQ(C->PerfectMs, -1);
  EXPECT_EQ(Asks.size(), 1u);

  // Unattended, it ends a little after 11000 ms and still asks for the name.
  Asks.clear();
  C->OnPerfectHand(0, true, Fives);
  C->Tick(6000);
  C->Tick(5000);
  EXPECT_EQ(C->PerfectMs, 11000);
  EXPECT_TRUE(C->IsAnimating());
  C->Tick(16);
  EXPECT_EQ(C->PerfectMs, -1);
  ASSERT_EQ(Asks.size(), 1u);
  EXPECT_EQ(Asks[0].Tag, 7);
  EXPECT_GT(C->RegionCount, 1);
}

TEST_F(PerfectTest, EscapeCannotLeaveTheTableFromUnderTheCelebration) {
  C->OnPerfectHand(0, false, Fives);
  C->Tick(300);
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->PerfectMs, 300);
  ASSERT_EQ(C->RegionCount, 1);
  C->Tick(1000);
  C->Click(50, 50);
  ASSERT_EQ(C->PerfectMs, -1);
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_NE(FindCaption("Play"), nullptr) << "the menu's own buttons are live";
}

TEST_F(PerfectTest, TheNameAnswerKeepsACleanNameOrSkips) {
  struct TCase {
    const char* Answer;
    const char* Kept;  // empty: nothing submitted
  } cases[] = {
      {"", ""},
      {"   ", ""},
      {"\t\n ", ""},
      {"  Ann  ", "Ann"},
      // A line break would start a second line on the wire.
      {"Ann\nperfect Bob", "Annperfect Bob"},
      {"Mary Jo\r", "Mary Jo"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Answer);
    C->PerfectName.clear();
    C->PerfectProof = "seed record";
    const int lines = C->LogCount;
    C->AnswerText(7, k.Answer);
    EXPECT_EQ(C->PerfectName, k.Kept);
    const bool submitted = *k.Kept != 0;
    EXPECT_EQ(C->LogCount, lines + (submitted ? 1 : 0));
    if (submitted) {
      EXPECT_EQ(C->Log[C->LogCount - 1], "The Hall of Fame cannot be reached from here.");
    }
    EXPECT_EQ(C->PerfectProof, "seed record") << "the proof waits for a later attempt";
  }
  // Without a proof (a 29 that was not ours) a name submits nothing.
  C->PerfectProof.clear();
  C->PerfectName.clear();
  const int lines = C->LogCount;
  C->AnswerText(7, "Ann");
  EXPECT_TRUE(C->PerfectName.empty());
  EXPECT_EQ(C->LogCount, lines);
}

TEST_F(PerfectTest, ASecond29BeforeTheAnswerReplacesTheProofAndAsksAgain) {
  C->OnPerfectHand(0, false, Fives);
  const std::string firstProof = C->PerfectProof;
  C->Tick(1300);
  C->Click(1, 1);
  ASSERT_EQ(Asks.size(), 1u);
  // The game moves on before the name is given.
  while (C->Game->Phase == phDiscard) {
    HumanStep();
    C->Tick(700);
    if (HasFatalFailure()) return;
  }
  C->OnPerfectHand(0, true, Fives);
  EXPECT_NE(C->PerfectProof, firstProof);
  EXPECT_EQ(C->PerfectProof, C->Game->RecordText());
  C->Tick(1300);
  C->Click(1, 1);
  EXPECT_EQ(Asks.size(), 2u);
  EXPECT_EQ(C->PerfectCount, 2);
}

// A 29 whose count wins the game gets all a 29 gets at any other moment:
// its line, its explanation in learning mode, the celebration, the count in
// the records, the proof and the name prompt. The game is the recorded one
// whose dealer (the local player) counts a 29 in its fifth deal at 49 of 61.
enum TEnding { enAutomatic, enClaim, enCall };

class WinningPerfectTest : public ControllerTest,
                           public ::testing::WithParamInterface<std::tuple<TEnding, bool>> {
 protected:
  // Brings the local match to the moment before the count: the automatic
  // count waits for our "Next"; with muggins every earlier hand was claimed
  // in full and our claim is awaited.
  void Prepare(bool muggins, bool learning) {
    StartMatch(2, false, muggins, learning, 61);
    TRecordHeader header;
    std::vector<std::string_view> pieces;
    const std::string record = testing::WinningPerfectRecord;
    ASSERT_TRUE(ParseRecord(record, header, pieces));
    header.Muggins = muggins;
    TCribGame& g = *C->LocalGame;
    StartRecordGame(header, g);
    if (!pieces.empty() && pieces.back().empty()) pieces.pop_back();
    if (!muggins) pieces.pop_back();  // our "Next" is the last move
    for (const std::string_view piece : pieces) {
      while (g.Muggins && g.Phase == phShow && g.Claimed < 0)
        ASSERT_TRUE(g.ApplyMove(g.ShowSeat, {mkClaim, g.ShowScore.Total, -1}));
      ASSERT_TRUE(ApplyRecordMove(piece, header, g)) << piece;
    }
    ASSERT_EQ(g.Phase, phShow);
    C->LastHandNo = g.HandNo;
    C->LastEventNo = g.EventNo;
    C->DealBannerMs = 0;
    C->ShowKey = C->ExplainKey = C->ClaimKey = 0;
    C->BuildRegions();
    Sounds.clear();
    Seen.assign(C->Log.begin(), C->Log.begin() + C->LogCount);
  }
  void Claim(int points) {
    while (C->ClaimValue < points) Click(acClaimPlus);
    while (C->ClaimValue > points) Click(acClaimMinus);
    ClickCaption("Claim " + std::to_string(points));
  }
};

TEST_P(WinningPerfectTest, IsToldExplainedCelebratedCountedAndProved) {
  const auto [ending, learning] = GetParam();
  ASSERT_NO_FATAL_FAILURE(Prepare(ending != enAutomatic, learning));
  const TCribGame& g = *C->Game;
  if (ending == enAutomatic) {
    ClickCaption("Next");
  } else {
    ASSERT_EQ(g.ShowSeat, 0);
    ASSERT_EQ(g.ShowScore.Total, 29);
    Claim(ending == enClaim ? 29 : 5);
    for (int i = 0; i < 10 && !g.IsOver(); ++i) C->Tick(650);  // the computer calls muggins
  }
  ASSERT_TRUE(g.IsOver());
  EXPECT_EQ(g.Winner, ending == enCall ? 1 : 0);
  EXPECT_EQ(C->Mode, mdOver);

  // Told once, with its total.
  const std::vector<std::string> lines = NewLines();
  int told = 0;
  for (const std::string& line : lines)
    if (line.rfind("Your hand: ", 0) == 0 && line.substr(line.size() - 4) == " 29.") ++told;
  EXPECT_EQ(told, 1) << ::testing::PrintToString(lines);
  const std::string score =
      ending == enCall ? "Computer scores 24 (muggins)." : "You score 29 (the hand).";
  EXPECT_EQ(lines.back(), score);

  // Celebrated, counted, saved and proved by the whole record.
  EXPECT_GE(C->PerfectMs, 0);
  EXPECT_EQ(C->PerfectText, "You hold the best hand in cribbage!");
  EXPECT_EQ(C->PerfectCount, 1);
  EXPECT_NE(SettingsText().find("\nperfect=1\n"), std::string::npos);
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(C->PerfectProof, found, find, moves)) << C->PerfectProof;
  EXPECT_TRUE(found);
  EXPECT_EQ(find.ShowSeat, 0);
  EXPECT_EQ(CountSound(snPerfect), 1);

  // In learning mode the count is told item by item on the show panel, and
  // the result (with its clock) waits for the celebration and the telling.
  EXPECT_EQ(C->ShowPanelVisible(), learning);
  EXPECT_EQ(C->IsExplaining(), learning);
  C->Tick(1300);
  C->Click(5, 5);
  ASSERT_EQ(Asks.size(), 1u);
  EXPECT_EQ(Asks[0].Tag, 7);
  EXPECT_EQ(C->PerfectMs, -1);
  for (int i = 0; i < 40 && C->ExplainRunning(); ++i) {
    EXPECT_FALSE(C->OverStarted);
    EXPECT_TRUE(C->IsAnimating());
    C->Tick(500);
  }
  EXPECT_FALSE(C->ShowPanelVisible());
  if (learning) {
    EXPECT_GT(C->Explain.Count, 0);
    EXPECT_EQ(C->ExplainShown, C->Explain.Count);
    EXPECT_GT(CountSound(snCount), 0);
  } else {
    EXPECT_EQ(CountSound(snCount), 0);
  }
  C->Tick(16);
  EXPECT_TRUE(C->OverStarted);
}

INSTANTIATE_TEST_SUITE_P(Endings, WinningPerfectTest,
                         ::testing::Combine(::testing::Values(enAutomatic, enClaim, enCall),
                                            ::testing::Bool()));

}  // namespace
}  // namespace pegloft::test
