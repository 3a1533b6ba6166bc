// The campaign as a player meets it, through clicks and ticks only: the
// opening story, the hub, a wolf's pages, matches won, lost and left, the
// ending, the shop, head starts, whispers, and progress kept across restarts.
#include "ControllerFixture.h"

namespace pegloft::test {
namespace {

// Drives a TCribController through the campaign with clicks, keys and ticks, then compares its
// screen, purse and saved settings text with expected values. A scenario usually runs in a fixed
// order: Progress writes the file, Make builds a controller that reads it, ToHub leaves the main
// menu, and StartAgainst and PlayOut take one match to its result. Where the outcome depends on
// the cards, a bounded loop over seeds looks for a game of the kind needed. The helpers assert
// their own starting and ending state, so a wrong order of calls stops at the helper instead of in
// a later check.
class CampaignFlowTest : public ControllerTest {
 protected:
  // A campaign section written as a hand-edited or earlier settings file.
  void Progress(const std::string& campaign) { WriteSettings("[campaign]\n" + campaign); }

  std::vector<std::string> Titles() const {
    std::vector<std::string> t;
    // PageCount bounds the pages of the current story; entries beyond it are not part of it.
    for (int i = 0; i < C->PageCount; ++i) t.push_back(C->StoryPages[i].Title);
    return t;
  }
  // Points into the controller's own region array, or is null when the screen has no such button.
  // Look it up again after a click, since the regions may have been laid out anew.
  const TRegion* PageButton() const { return Find(acStoryNext); }
  // Relies on the opponents' actions following acCampOpp0 one by one, in the order of the wolves.
  const TRegion* Opponent(int i) const { return Find(static_cast<TAction>(acCampOpp0 + i)); }

  // Reads the story to its last page and returns the page button's captions.
  std::vector<std::string> ReadStory() {
    std::vector<std::string> captions;
    // The loop ends when the last click leads to the hub, to a table or out of the campaign; the
    // guard stops it if the pages never end.
    for (int guard = 0; guard < MaxStoryPages && C->Mode == mdCampaign && C->CampScreen == csStory;
         ++guard) {
      // The caption is copied before the click, because the click moves on to another page.
      captions.push_back(PageButton()->Caption);
      Click(acStoryNext);
    }
    return captions;
  }

  // From the main menu to the hub, reading the opening if it is new.
  void ToHub() {
    ASSERT_EQ(C->Mode, mdMenu);
    ClickCaption("Campaign");
    ReadStory();
    ASSERT_EQ(C->Mode, mdCampaign);
    ASSERT_EQ(C->CampScreen, csHub);
  }

  // Picks a wolf on the hub and reads the pages up to the table.
  void StartAgainst(int i) {
    ClickRegion(Opponent(i));
    ReadStory();
    ASSERT_EQ(C->Mode, mdPlaying);
    ASSERT_TRUE(C->IsCampaignMatch());
  }

  void PlayOut() {
    PlayWhile([this] { return C->Mode == mdPlaying; });
    // The loop above ends on any change of mode; this tells a finished match from one that was
    // left.
    ASSERT_EQ(C->Mode, mdOver);
  }

  // Plays matches against wolf i from the given progress, one seed after
  // another, until `want` holds for the finished game. Returns false when no
  // seed of the bounded search gives it.
  bool PlayUntil(int i, const std::string& campaign,
                 const std::function<bool(const TCribGame&)>& want) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      // Written anew for each seed, because a finished match saves its result and would otherwise
      // change the next attempt's coins and beaten wolves.
      Progress(campaign);
      Make(1100, 760, seed);
      ToHub();
      StartAgainst(i);
      PlayOut();
      // A failed ASSERT inside a helper returns from that helper only, so the search has to stop
      // here itself.
      if (HasFatalFailure()) return false;
      // The controller stays on the finished match, and the caller inspects its result and clicks
      // on from there.
      if (want(*C->Game)) return true;
    }
    return false;
  }

  static bool HumanWon(const TCribGame& g) { return g.Winner == 0; }
};

TEST_F(CampaignFlowTest, OpeningStoryIsShownOnceThenTheMenuLeadsToTheHub) {
  ClickCaption("Campaign");
  ASSERT_EQ(C->Mode, mdCampaign);
  EXPECT_EQ(C->CampScreen, csStory);
  EXPECT_EQ(Titles(), (std::vector<std::string>{"The forest", "The den", "The cabin",
                                                "Lady Carmilla Nox", "Lady Carmilla Nox"}));
  EXPECT_EQ(C->CurrentPage().Picture, pcForest);
  // SetUp starts with an empty configuration directory, so this text can only have been written by
  // the click on Campaign.
  EXPECT_NE(SettingsText().find("[campaign]\nstarted=1\n"), std::string::npos)
      << "the opening is saved as seen when it starts";
  EXPECT_EQ(ReadStory(), (std::vector<std::string>{"Next", "Next", "Next", "Next", "Continue"}));
  EXPECT_EQ(C->CampScreen, csHub);

  ClickCaption("Menu");
  EXPECT_EQ(C->Mode, mdMenu);
  ClickCaption("Campaign");
  EXPECT_EQ(C->Mode, mdCampaign);
  EXPECT_EQ(C->CampScreen, csHub) << "the second visit skips the opening";
  Make();  // and so does the next start of the program
  ClickCaption("Campaign");
  EXPECT_EQ(C->CampScreen, csHub);
}

TEST_F(CampaignFlowTest, ChoosingPipAnnouncesTheMatchAndHalfTheCoinOnceHeIsBeaten) {
  ToHub();
  ClickCaption("Pip Grimm, The Pup");
  EXPECT_EQ(Titles(),
            (std::vector<std::string>{"Pip Grimm, The Pup", "Pip Grimm, The Pup", "The match"}));
  EXPECT_EQ(C->StoryPages[0].Text,
            "You play cribbage? I play cribbage! I know all of it! Gran says I count on my paws, "
            "and I do, but only when the hand is hard.");
  EXPECT_EQ(C->StoryPages[2].Text,
            "A short game, to 61. Pip plays cards at random and means well. Win, and you take 20 "
            "coins.");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(C->StoryPages[i].Picture, pcPip);
  EXPECT_EQ(ReadStory(), (std::vector<std::string>{"Next", "Next", "Play"}));
  EXPECT_EQ(C->Mode, mdPlaying);

  // Each digit of beaten stands for one wolf in hub order, so 10000 means that Pip alone is
  // beaten. His reward of 20 is then halved to 10.
  Progress("started=1\nbeaten=10000\n");
  Make();
  ToHub();
  EXPECT_EQ(Opponent(0)->Caption, "Pip Grimm  (beaten)");
  ClickRegion(Opponent(0));
  // Compares only the sentence about the reward, since the text before it is already covered
  // above.
  EXPECT_EQ(C->StoryPages[2].Text.substr(C->StoryPages[2].Text.find(" Win,")),
            " Win, and you take 10 coins.");
}

TEST_F(CampaignFlowTest, AMatchIsPlayedWithTheWolfsRulesAndNames) {
  // The first two wolves count as beaten, which unlocks the third, index 2.
  Progress("started=1\nbeaten=11000\n");
  Make();
  // Gives the menu a skill other than Barnaby's greedy one, so that both taking on his skill and
  // restoring the menu's can be seen.
  ClickCaption("Easy computer");
  ToHub();
  StartAgainst(2);  // Barnaby: greedy, to 61, muggins
  const TCribGame& g = *C->Game;
  EXPECT_EQ(g.Players, 2);
  EXPECT_EQ(g.Target, 61);
  EXPECT_TRUE(g.Muggins) << "the menu's muggins setting does not apply";
  EXPECT_EQ(C->ConfigSkill, skGreedy);
  EXPECT_EQ(C->SeatName(1), "Barnaby");
  EXPECT_EQ(C->DealBannerText(), g.Dealer == 0 ? "Your deal" : "Barnaby deals");
  // Once the play begins both discards and the cut are done, so Barnaby's discard must be in the
  // log.
  PlayWhile([&] { return g.Phase != phPlay; });
  const std::vector<std::string> lines = NewLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Barnaby puts two cards in the crib."),
            lines.end());

  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdCampaign);
  EXPECT_EQ(C->CampScreen, csHub);
  ClickCaption("Menu");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_EQ(C->ConfigSkill, 0) << "the menu gets its own skill back";
  EXPECT_TRUE(Find(acMenuSkillEasy)->On);
}

// A finished match is booked once, at its end: the reward, the skunk bonus,
// Beaten and the count of wins, saved at once; the pages then tell it.
TEST_F(CampaignFlowTest, AWonMatchBooksCoinsSkunkBonusAndBeatenOnce) {
  bool plain = false, skunk = false;
  // Goes on until one plain win and one skunk have been checked; losses and repeats of a kind
  // already seen are passed over.
  for (unsigned seed = 1; seed <= 40 && !(plain && skunk); ++seed) {
    SCOPED_TRACE(seed);
    Progress("started=1\ncoins=5\n");
    Make(1100, 760, seed);
    ToHub();
    StartAgainst(0);
    PlayOut();
    ASSERT_FALSE(HasFatalFailure());
    const TCribGame& g = *C->Game;
    if (g.Winner != 0) continue;
    const int level = g.SkunkLevel(1);
    if (level > 0 ? skunk : plain) continue;
    (level > 0 ? skunk : plain) = true;
    // Level 0 pays 20, level 1 pays 40 and level 2 pays 60, so the purse of 5 grows to 25, 45 or
    // 65.
    const int reward = 20 + 20 * level;
    EXPECT_EQ(C->CampReward, reward);
    EXPECT_EQ(C->Campaign.Coins, 5 + reward);
    EXPECT_TRUE(C->Campaign.Beaten[0]);
    EXPECT_EQ(C->Campaign.Won, 1);
    EXPECT_EQ(C->Campaign.Lost, 0);
    EXPECT_NE(SettingsText().find("coins=" + std::to_string(5 + reward) + "\n"), std::string::npos);
    // The match was booked before these ticks; 40 of 250 each give the result scene plenty of time
    // to book it again by mistake.
    for (int t = 0; t < 40; ++t) C->Tick(250);  // the result scene runs on
    EXPECT_EQ(C->Campaign.Coins, 5 + reward) << "booked once";

    Click(acCampContinue);
    EXPECT_EQ(Titles(), (std::vector<std::string>{"Pip Grimm", "Lady Carmilla Nox"}));
    EXPECT_EQ(C->StoryPages[0].Text,
              "Aww. You count so fast. Can I watch you do it again? Please? I will be very quiet. "
              "Mostly.");
    EXPECT_EQ(C->StoryPages[1].Picture, pcQueenCup);
    EXPECT_EQ(C->StoryPages[1].Text,
              "You take " + std::to_string(reward) +
                  " coins. Spend them at my counter, darling; I have things that bite less than "
                  "the wolves do.");
    EXPECT_EQ(ReadStory(), (std::vector<std::string>{"Next", "Continue"}));
    EXPECT_EQ(C->CampScreen, csHub);
    EXPECT_EQ(Opponent(0)->Caption, "Pip Grimm  (beaten)");
    EXPECT_TRUE(Opponent(1)->Enabled);
    EXPECT_TRUE(Opponent(1)->On) << "June is next";
    EXPECT_EQ(C->Campaign.Coins, 5 + reward);
  }
  EXPECT_TRUE(plain) << "no plain win over Pip in 40 seeds";
  EXPECT_TRUE(skunk) << "no skunk over Pip in 40 seeds";
}

TEST_F(CampaignFlowTest, ALostMatchCountsALossAndPaysNothing) {
  // June is open because Pip is beaten, and the 30 coins would show any payment or charge for the
  // loss.
  ASSERT_TRUE(PlayUntil(1, "started=1\ncoins=30\nbeaten=10000\n", [](const TCribGame& g) {
    return g.Winner == 1;
  })) << "June never won in 40 seeds";
  EXPECT_FALSE(C->CampWon);
  EXPECT_EQ(C->CampReward, 0);
  EXPECT_EQ(C->Campaign.Coins, 30);
  EXPECT_EQ(C->Campaign.Lost, 1);
  EXPECT_EQ(C->Campaign.Won, 0);
  EXPECT_FALSE(C->Campaign.Beaten[1]);
  Click(acCampContinue);
  ASSERT_EQ(C->PageCount, 2);
  EXPECT_EQ(C->StoryPages[0].Text,
            "Better luck next time. You are not bad. You just give away your crib like it was a "
            "gift.");
  EXPECT_EQ(C->StoryPages[1].Picture, pcQueen);
  EXPECT_EQ(C->StoryPages[1].Text,
            "No coin this time. Sit down again whenever you like: the wolves never tire of "
            "company.");
}

TEST_F(CampaignFlowTest, LeavingAMatchReturnsToTheHubWithNothingBooked) {
  Progress("started=1\ncoins=7\n");
  Make();
  ToHub();
  // Both ways out use the same controller, so the second round also proves that a match can be
  // started again after one was left.
  for (const bool byKey : {true, false}) {
    SCOPED_TRACE(byKey ? "Escape" : "Menu button");
    StartAgainst(0);
    // Stops at the second hand, so that there is real play to throw away.
    PlayWhile([&] { return C->Game->HandNo < 2; });  // a deal played through
    if (byKey)
      C->KeyPress("Escape");
    else
      ClickCaption("Menu");
    EXPECT_EQ(C->Mode, mdCampaign);
    EXPECT_EQ(C->CampScreen, csHub);
    EXPECT_FALSE(C->IsCampaignMatch());
    EXPECT_EQ(C->Campaign.Won + C->Campaign.Lost, 0);
    EXPECT_EQ(C->Campaign.Coins, 7);
    EXPECT_FALSE(C->Campaign.Beaten[0]);
  }
  // The checks above read memory; a new controller reads the file, which would reveal a result
  // saved on leaving.
  Make();  // and nothing reached the file either
  EXPECT_EQ(C->Campaign.Won + C->Campaign.Lost, 0);
  EXPECT_EQ(C->Campaign.Coins, 7);
}

// All five beaten for the first time: two result pages and the three of the
// ending. Another win over Fenwick later shows the result pages only.
TEST_F(CampaignFlowTest, TheEndingFollowsOnlyTheFirstWinOverFenwick) {
  const struct {
    const char* Beaten;
    int Reward;  // before the skunk bonus
    std::vector<std::string> Titles;
  } cases[] = {
      {"11110",
       100,
       {"Fenwick Grimm", "Lady Carmilla Nox", "Fenwick Grimm", "Lady Carmilla Nox",
        "The end, for now"}},
      {"11111", 50, {"Fenwick Grimm", "Lady Carmilla Nox"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Beaten);
    // Without a coins entry the purse starts empty, so the total checked below is the reward
    // alone.
    ASSERT_TRUE(PlayUntil(4, std::string("started=1\nbeaten=") + k.Beaten + "\n", HumanWon))
        << "no win over Fenwick in 40 seeds";
    Click(acCampContinue);
    EXPECT_EQ(Titles(), k.Titles);
    EXPECT_EQ(C->StoryPages[0].Text, "Fair is fair. You took it clean.");
    // Five titles mean that the ending was shown, and it closes on the cabin; otherwise the last
    // page is the Queen with her cup.
    EXPECT_EQ(C->StoryPages[C->PageCount - 1].Picture, k.Titles.size() == 5 ? pcCabin : pcQueenCup);
    ReadStory();
    EXPECT_EQ(C->CampScreen, csHub);
    EXPECT_TRUE(IsComplete(C->Campaign));
    // The skunk bonus is not halved for a beaten wolf: a repeat win at level 1 gives 50 + 20 = 70.
    EXPECT_EQ(C->Campaign.Coins, k.Reward + 20 * C->Game->SkunkLevel(1));
  }
}

TEST_F(CampaignFlowTest, TheShopSellsWhatTheCoinsReachAndAnswersEveryAttempt) {
  // One purchase of 60 leaves 24, a single coin short of the whisper's 25, so the last step tests
  // the limit from just below.
  Progress("started=1\ncoins=84\n");
  Make();
  ToHub();
  ClickCaption("The shop");
  EXPECT_EQ(C->CampScreen, csStore);
  EXPECT_EQ(C->ShopLine, ShopGreeting(1));
  EXPECT_EQ(C->ShopPicture, pcQueen);
  const struct {
    TAction Buy;
    int Coins, Hints, Heads;
    TPicture Picture;
    bool Paid;
  } steps[] = {
      {acCampBuyHead, 24, 0, 1, pcQueenCup, true},     // 84 - 60
      {acCampBuyHead, 24, 0, 1, pcQueenFangs, false},  // 24 < 60
      {acCampBuyHint, 24, 0, 1, pcQueenFangs, false},  // 24 < 25
  };
  int counter = 1;
  for (const auto& s : steps) {
    // Cleared before each attempt, so the comparison below demands exactly one sound.
    Sounds.clear();
    Click(s.Buy);
    ++counter;
    EXPECT_EQ(C->Campaign.Coins, s.Coins);
    EXPECT_EQ(C->Campaign.Hints, s.Hints);
    EXPECT_EQ(C->Campaign.Heads, s.Heads);
    EXPECT_EQ(C->ShopPicture, s.Picture);
    EXPECT_EQ(C->ShopLine, s.Paid ? BoughtLine(counter) : TooPoorLine(counter));
    EXPECT_EQ(Sounds, std::vector<TSoundKind>{s.Paid ? snScore : snCount});
  }
  // Fixes the actual words of the last refusal, which the comparison with TooPoorLine alone would
  // not.
  EXPECT_EQ(C->ShopLine, "I do not do credit. I did once. He is under the floor.");
  EXPECT_NE(SettingsText().find("coins=24\nhints=0\nheads=1\n"), std::string::npos);

  // The limit from the other side: exactly 25 coins buy one whisper and leave 0.
  Progress("started=1\ncoins=25\n");
  Make();
  ToHub();
  ClickCaption("The shop");
  ClickCaption("Buy 25");
  EXPECT_EQ(C->Campaign.Coins, 0);
  EXPECT_EQ(C->Campaign.Hints, 1);
  ClickCaption("Back");
  EXPECT_EQ(C->CampScreen, csHub);
  ClickCaption("The shop");
  EXPECT_EQ(C->ShopPicture, pcQueen) << "each visit starts from the greeting";
  EXPECT_EQ(C->ShopLine, ShopGreeting(3));
}

TEST_F(CampaignFlowTest, AHeadStartIsSpentOnTheNextMatchAndTheWolvesBringTheirOwn) {
  Progress("started=1\nheads=1\nbeaten=11110\n");
  Make();
  ToHub();
  const TRegion* toggle = Find(acCampHead);
  EXPECT_EQ(toggle->Caption, "Head start: off (1)");
  ClickRegion(toggle);
  EXPECT_EQ(Find(acCampHead)->Caption, "Head start: on (1)");
  EXPECT_TRUE(Find(acCampHead)->On);
  ClickRegion(Find(acCampHead));
  EXPECT_FALSE(C->UseHeadStart) << "the toggle switches back off";
  // Switched on again, so that the first match below spends the only head start.
  ClickRegion(Find(acCampHead));

  // The player's 10 points appear once, beside Hesper's own 4. Fenwick then starts with 8 against
  // 0, and Pip with nothing.
  const struct {
    int Opponent;
    int You, Wolf;
  } matches[] = {{3, 10, 4}, {4, 0, 8}, {0, 0, 0}};  // the head start goes to Hesper's match
  for (const auto& m : matches) {
    SCOPED_TRACE(m.Opponent);
    StartAgainst(m.Opponent);
    const TCribGame& g = *C->Game;
    EXPECT_EQ(g.Scores[0], m.You);
    EXPECT_EQ(g.Scores[1], m.Wolf);
    // The previous scores stay at 0 even where a side starts ahead.
    EXPECT_EQ(g.PrevScores[0], 0);
    EXPECT_EQ(g.PrevScores[1], 0);
    EXPECT_FALSE(C->UseHeadStart);
    // The head start is gone as soon as the match starts, and leaving by Escape below does not
    // give it back.
    EXPECT_EQ(C->Campaign.Heads, 0);
    C->KeyPress("Escape");
    const TRegion* off = Find(acCampHead);
    EXPECT_EQ(off->Caption, "Head start: off (0)");
    EXPECT_FALSE(off->Enabled) << "nothing left to switch on";
  }
  EXPECT_NE(SettingsText().find("heads=0\n"), std::string::npos);
}

// A whisper shows what the normal computer would do in the player's place,
// costs one whisper each time, and leaves the wolf's own choices alone.
TEST_F(CampaignFlowTest, AWhisperAdvisesWithoutChangingTheWolfsLaterMoves) {
  Progress("started=1\nhints=3\n");
  std::unique_ptr<TCribController> plain;
  // Each table keeps its own generator for the player's decisions. The two start equal and must be
  // swapped together with their controllers.
  TRng plainHuman = HumanRng;
  for (int run = 0; run < 2; ++run) {
    Make(1100, 760, 7);
    ToHub();
    StartAgainst(0);
    if (run == 0) {
      // Parks the first table and leaves C empty for the next Make(). The file is then written
      // again, so that both tables start from the same progress.
      std::swap(C, plain);
      Progress("started=1\nhints=3\n");
    }
  }
  const TCribGame& g = *C->Game;
  ASSERT_EQ(g.Phase, phDiscard);
  ASSERT_EQ(g.Seed, plain->Game->Seed);

  // Working on a copy, taken before the click, predicts the advice without advancing the generator
  // the controller itself will use.
  TRng copy = C->AiRng;
  int i = -1, j = -1;
  ChooseDiscard(g, 0, copy, skNormal, i, j);
  Sounds.clear();
  ClickCaption("Hint (3)");
  EXPECT_EQ(C->Sel1, i);
  EXPECT_EQ(C->Sel2, j);
  EXPECT_EQ(C->Campaign.Hints, 2);
  EXPECT_EQ(Sounds, std::vector<TSoundKind>{snScore});
  EXPECT_NE(SettingsText().find("hints=2\n"), std::string::npos);
  ClickCaption("Hint (2)");
  EXPECT_EQ(C->Campaign.Hints, 1) << "asking again costs another whisper";
  // The whisper has left both advised cards selected, so confirming is enough to discard them.
  Click(acDiscardConfirm);
  ASSERT_TRUE(g.Discarded[0]);
  ASSERT_TRUE(C->ComputerShouldAct());
  const TRegion* hint = Find(acCampHint);
  ASSERT_NE(hint, nullptr);
  EXPECT_FALSE(hint->Enabled) << "nothing to advise while Pip discards";
  // Calls the controller directly, because ClickRegion would fail the test on a region that is not
  // clickable.
  C->Click(static_cast<int>(hint->Rect.X + 5), static_cast<int>(hint->Rect.Y + 5));
  EXPECT_EQ(C->Campaign.Hints, 1);

  // The same deal without a whisper: the same discard, then both tables play
  // on with the same decisions of the player, the whispered one taking its
  // last whisper in the play. Pip's moves never differ.
  const TCribController* whispered = C.get();
  // From here C holds the table without a whisper and plain holds the whispered one, despite its
  // name.
  std::swap(C, plain);
  std::swap(HumanRng, plainHuman);
  Click(acCard, i);
  Click(acCard, j);
  Click(acDiscardConfirm);
  for (int step = 0; step < 60 && !plain->Game->IsOver(); ++step) {
    // Each table takes one action per step, and the two swaps put both back in place before their
    // moves are compared.
    for (int side = 0; side < 2; ++side) {
      const TCribGame& t = *C->Game;
      if (C->ComputerShouldAct()) {
        C->Tick(650);
      } else if (!t.IsOver()) {
        // Only the whispered table asks, and only on the player's turn in the play; HumanStep then
        // makes its own choice, so the advice does not steer the game.
        if (C.get() == whispered && t.Phase == phPlay && t.Turn == 0 && C->Campaign.Hints > 0)
          ClickCaption("Hint (1)");
        HumanStep();
      }
      ASSERT_FALSE(HasFatalFailure());
      std::swap(C, plain);
      std::swap(HumanRng, plainHuman);
    }
    ASSERT_EQ(C->Game->Moves, plain->Game->Moves);
  }
  EXPECT_EQ(whispered->Campaign.Hints, 0);
  // Keeps the comparison from passing on two games that hardly moved.
  EXPECT_GT(C->Game->Moves.size(), 100u);
}

TEST_F(CampaignFlowTest, AWhisperDuringThePlayMarksTheCardToPlay) {
  Progress("started=1\nhints=2\n");
  Make(1100, 760, 3);
  ToHub();
  StartAgainst(0);
  const TCribGame& g = *C->Game;
  // Plays through discard and cut, and Pip's lead if he has it, until the player is to choose a
  // card.
  PlayWhile([&] { return !(g.Phase == phPlay && g.Turn == 0); });
  TRng copy = C->AiRng;
  const int want = ChoosePlay(g, 0, copy, skNormal);
  const int played = g.PlayLen;
  ClickCaption("Hint (2)");
  EXPECT_EQ(C->Sel1, want);
  // Advice in the play concerns one card, so the second selection stays empty.
  EXPECT_EQ(C->Sel2, -1);
  EXPECT_EQ(C->Campaign.Hints, 1);
  Click(acCard, want);
  EXPECT_EQ(g.PlayLen, played + 1);
  EXPECT_EQ(C->Sel1, -1);
}

TEST_F(CampaignFlowTest, ProgressSurvivesARestartAndAHandEditCannotSkipAWolf) {
  ASSERT_TRUE(PlayUntil(0, "started=1\n", HumanWon));
  // Kept for comparison because the amount depends on whether the win was a skunk.
  const int coins = C->Campaign.Coins;
  Make();
  EXPECT_TRUE(C->Campaign.Beaten[0]);
  EXPECT_EQ(C->Campaign.Coins, coins);
  EXPECT_EQ(C->Campaign.Won, 1);
  ToHub();
  EXPECT_TRUE(Opponent(1)->Enabled);
  EXPECT_EQ(Opponent(1)->Caption, "June Grimm, The Scout");

  // Pip's digit is 0, so the four wins after the gap do not count: he is next again and the others
  // stay hidden and locked.
  Progress("started=1\nbeaten=01111\n");
  Make();
  ToHub();
  EXPECT_EQ(Opponent(0)->Caption, "Pip Grimm, The Pup");
  EXPECT_TRUE(Opponent(0)->On);
  for (int i = 1; i < OpponentCount; ++i) {
    EXPECT_EQ(Opponent(i)->Caption, "?");
    EXPECT_FALSE(Opponent(i)->Enabled);
  }
  // The rectangle is copied, so it stays valid whatever the click does to the regions.
  const TRectF r = Opponent(4)->Rect;
  C->Click(static_cast<int>(r.X + r.W / 2), static_cast<int>(r.Y + r.H / 2));
  EXPECT_EQ(C->CampScreen, csHub) << "a locked wolf cannot be chosen";
}

TEST_F(CampaignFlowTest, CoinsNeverWrap) {
  // This amount still fits a 32-bit int, but only 647 below its maximum, so adding 900 would
  // overflow. Loading cuts it to CampaignCeiling, 1000000000.
  Progress("started=1\ncoins=2147483000\n");
  Make();
  EXPECT_EQ(C->Campaign.Coins, CampaignCeiling);
  // Typed one character per key press, as at a keyboard; the purse is already full, so the total
  // stays at the ceiling.
  for (char ch : std::string("marblesandpigeon")) C->KeyPress(std::string(1, ch));
  EXPECT_EQ(C->Campaign.Coins, CampaignCeiling);
  EXPECT_EQ(C->StatusText, "Cheat mode: 900 campaign coins added (you have 1000000000).");
  Make();
  EXPECT_EQ(C->Campaign.Coins, CampaignCeiling);
  EXPECT_NE(SettingsText().find("coins=1000000000\n"), std::string::npos);
}

}  // namespace
}  // namespace pegloft::test
