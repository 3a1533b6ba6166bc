// Local matches played through clicks and ticks: the discard selection, the
// cut, the computer's pace, whole matches of every kind with their narration
// and sounds, the show with and without muggins, learning mode and skunks.
#include <map>
#include <regex>
#include <set>

#include "ControllerFixture.h"

namespace pegloft::test {
namespace {

const std::string Card =
    "(Ace|2|3|4|5|6|7|8|9|10|Jack|Queen|King) of (clubs|diamonds|hearts|spades)";

// The computer seats: "Computer" with two players, compass seats with more.
const std::string Other = "(Computer|West|North|East)";

// Every sentence the narration may write, by the engine's record letter it
// stands for ('s' for scores, 'h' for counted hands).
const std::vector<std::pair<char, std::regex>> Sentences = {
    {'d', std::regex("(You put|" + Other + " puts) (two cards|a card) in the crib\\.")},
    {'c', std::regex("(You cut|" + Other + " cuts) the " + Card + "\\.")},
    {'p', std::regex("(You play|" + Other + " plays) the " + Card + "\\.")},
    {'m', std::regex("(You claim|" + Other + " claims) [0-9]+\\.")},
    {'g', std::regex("(You call|" + Other + " calls) muggins\\.")},
    {'k', std::regex("(You let|" + Other + " lets) it go\\.")},
    {'s', std::regex("(You score|" + Other +
                     " scores) [0-9]+ \\((his heels|in the play|go|last "
                     "card|the hand|the crib|muggins)\\)\\.")},
    {'h',
     std::regex("(Your|" + Other + "'s) (hand|crib): (nothing, 0\\.|(Fifteen|And) .*[0-9]\\.)")},
    {'a', std::regex("Best to give the " + Card + "( and the " + Card +
                     ")?: -?[0-9]+\\.[0-9] points (with|against) (your|" + Other +
                     "'s) crib\\.( Your discard: -?[0-9]+\\.[0-9]\\.)?"
                     "( This close to the end, winning matters more than points: giving the " +
                     Card + "( and the " + Card +
                     ")? wins [0-9]+ % of games from here, the most points [0-9]+ %\\.)?")},
};

// Who sits where in a local game: you are South, the others follow in the
// order play goes round.
std::string LocalName(int players, int seat) {
  static const std::map<std::pair<int, int>, std::string> names = {
      {{3, 1}, "West"}, {{3, 2}, "East"}, {{4, 1}, "West"}, {{4, 2}, "North"}, {{4, 3}, "East"}};
  if (seat == 0) return "You";
  const auto it = names.find({players, seat});
  return it == names.end() ? "Computer" : it->second;
}

char Classify(const std::string& line) {
  for (const auto& [kind, re] : Sentences)
    if (std::regex_match(line, re)) return kind;
  return '?';
}

// Letters of the engine's move record: "0d1.2,1c17,..." gives d, c, ...
std::map<char, int> RecordLetters(const std::string& moves) {
  std::map<char, int> n;
  for (size_t i = 0; i + 1 < moves.size(); ++i)
    if ((i == 0 || moves[i - 1] == ',') && std::isdigit(static_cast<unsigned char>(moves[i])))
      ++n[moves[i + 1]];
  return n;
}

int ScorePoints(const std::string& line) {
  std::smatch m;
  std::regex re(".* ([0-9]+) \\(.*");
  return std::regex_match(line, m, re) ? std::stoi(m[1]) : 0;
}

class MatchTest : public ControllerTest {
 protected:
  // What every finished match must show, whatever its kind: every line is a
  // known sentence, the narration agrees with the engine's record move for
  // move, the sounds agree with the narration, and the end was announced.
  void CheckFinishedMatch(bool learning) {
    const TCribGame& g = *C->Game;
    EXPECT_EQ(C->Mode, mdOver);
    EXPECT_GE(g.Winner, 0);
    std::map<char, int> said;
    int onePoint = 0, morePoints = 0;
    for (size_t i = 0; i < Lines.size(); ++i) {
      const std::string& line = Lines[i];
      const char kind = Classify(line);
      EXPECT_NE(kind, '?') << "unexpected narration: " << line;
      ++said[kind];
      if (kind == 's') {
        // Learning mode counts the show aloud itself, also a count that
        // ends the game.
        const bool silent = learning && (line.find("(the hand)") != std::string::npos ||
                                         line.find("(the crib)") != std::string::npos);
        if (!silent) ++(ScorePoints(line) == 1 ? onePoint : morePoints);
      }
    }
    std::map<char, int> moves = RecordLetters(g.Moves);
    for (char letter : {'d', 'c', 'p', 'm', 'g'})
      EXPECT_EQ(said[letter], moves[letter]) << "moves of kind " << letter;
    EXPECT_EQ(CountSound(snCard), moves['d'] + moves['p']);
    EXPECT_EQ(CountSound(snCut), moves['c']);
    EXPECT_EQ(CountSound(snDeal), g.HandNo);
    EXPECT_EQ(CountSound(snPeg), onePoint);
    EXPECT_EQ(CountSound(snScore), morePoints);
    const bool won = g.SideOf(0) == g.Winner;
    EXPECT_EQ(CountSound(snWin), won ? 1 : 0);
    EXPECT_EQ(CountSound(snLose), won ? 0 : 1);
    // With teams the winning side is named after its first seat.
    EXPECT_EQ(C->WinnerText(), won ? "You win!" : LocalName(g.Players, g.Winner) + " wins!");
    // Every counted hand is told once, after its claim in a muggins game.
    EXPECT_GE(said['h'], 1);
    // Learning mode judges each of the local player's discards, once.
    int localDiscards = 0;
    for (size_t i = 0; i + 1 < g.Moves.size(); ++i)
      localDiscards += (i == 0 || g.Moves[i - 1] == ',') && g.Moves.compare(i, 2, "0d") == 0;
    EXPECT_EQ(said['a'], learning ? localDiscards : 0);
  }
};

TEST_F(MatchTest, TwoPlayerMatchToTheEnd) {
  Make(1100, 760, 3);  // a deal in this match has a hand worth nothing
  StartMatch(2);
  EXPECT_EQ(C->LogCount, 0);
  EXPECT_EQ(CountSound(snDeal), 1);
  EXPECT_EQ(C->DealBannerText(), C->Game->Dealer == 0 ? "Your deal" : "Computer deals");
  int shown = 0, worthless = 0;
  PlayToEnd([&] {
    // The hand now counted was told as its owner's, ending with its total.
    const TCribGame& g = *C->Game;
    const std::string head = std::string(g.ShowSeat == 0 ? "Your" : "Computer's") +
                             (g.ShowIsCrib ? " crib: " : " hand: ");
    std::string told;
    for (int i = 0; i < C->LogCount; ++i)
      if (C->Log[i].find(" hand: ") != std::string::npos ||
          C->Log[i].find(" crib: ") != std::string::npos)
        told = C->Log[i];
    const int total = g.ShowScore.Total;
    ++shown;
    if (total == 0) {
      ++worthless;
      EXPECT_EQ(told, head + "nothing, 0.");
    } else {
      EXPECT_EQ(told.rfind(head, 0), 0u) << told;
      const std::string end = " " + std::to_string(total) + ".";
      EXPECT_EQ(told.substr(told.size() - end.size()), end) << told;
    }
  });
  CheckFinishedMatch(false);
  EXPECT_GT(shown, 6);
  EXPECT_GT(worthless, 0);
  EXPECT_GT(Lines.size(), 80u) << "a whole match tells more than the log keeps";
  EXPECT_EQ(C->LogCount, 80);
  EXPECT_TRUE(FindCaption("Menu"));
  EXPECT_FALSE(Find(acCard)) << "nothing to play after the end";
}

struct TKind {
  int Players;
  bool Teams;
  int Target;
  bool Muggins;
  bool Learning;
  int W, H;  // portrait surfaces move every button
  unsigned Seed;
};

class MatchKindTest : public MatchTest, public ::testing::WithParamInterface<TKind> {};

TEST_P(MatchKindTest, PlaysToTheEndThroughClicksAndTicks) {
  const TKind k = GetParam();
  Make(k.W, k.H, k.Seed);
  StartMatch(k.Players, k.Teams, k.Muggins, k.Learning, k.Target);
  EXPECT_EQ(C->Game->Players, k.Players);
  EXPECT_EQ(C->Game->Teams, k.Teams);
  EXPECT_EQ(C->Game->Target, k.Target);
  EXPECT_EQ(C->Game->Muggins, k.Muggins);
  PlayToEnd();
  CheckFinishedMatch(k.Learning);
  EXPECT_EQ(C->Game->Scores[C->Game->Winner], k.Target);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MatchKindTest,
                         ::testing::Values(TKind{3, false, 121, false, false, 1100, 760, 3},
                                           TKind{4, false, 121, false, false, 1100, 760, 4},
                                           TKind{4, true, 121, false, false, 1100, 760, 5},
                                           TKind{2, false, 61, false, false, 1100, 760, 6},
                                           TKind{3, false, 61, false, false, 1100, 760, 7},
                                           TKind{2, false, 121, false, false, 600, 900, 8},
                                           TKind{3, false, 121, true, false, 600, 900, 9},
                                           TKind{4, true, 61, true, true, 600, 900, 10},
                                           TKind{4, false, 121, true, true, 1920, 1080, 11}));

struct TTable {
  int Players;
  bool Teams;
};

class SeatNameTest : public MatchTest, public ::testing::WithParamInterface<TTable> {};

// Three or four at the table: each computer seat has its own name, and every
// move is told under the name of the seat that made it in the engine's record.
TEST_P(SeatNameTest, EveryMoveIsToldUnderItsOwnSeatsName) {
  const TTable k = GetParam();
  Make(1100, 760, 20 + k.Players + k.Teams);
  StartMatch(k.Players, k.Teams);
  const auto possessive = [&](int seat) {
    return seat == 0 ? std::string("Your") : LocalName(k.Players, seat) + "'s";
  };
  EXPECT_EQ(C->DealBannerText(),
            C->Game->Dealer == 0 ? "Your deal" : LocalName(k.Players, C->Game->Dealer) + " deals");
  int shows = 0;
  PlayToEnd([&] {
    const TCribGame& g = *C->Game;
    std::string told;
    for (int i = 0; i < C->LogCount; ++i)
      if (C->Log[i].find(" hand: ") != std::string::npos ||
          C->Log[i].find(" crib: ") != std::string::npos)
        told = C->Log[i];
    const std::string head = possessive(g.ShowSeat) + (g.ShowIsCrib ? " crib: " : " hand: ");
    EXPECT_EQ(told.rfind(head, 0), 0u) << told;
    ++shows;
  });
  CheckFinishedMatch(false);
  EXPECT_GT(shows, k.Players * 3);

  // The record's pieces are "<seat><letter>..."; discards, cuts and plays
  // are each told by one event line, in the same order.
  std::vector<int> seats;
  const std::string& moves = C->Game->Moves;
  for (size_t at = 0; at < moves.size();) {
    const size_t end = moves.find(',', at);
    const std::string piece = moves.substr(at, end - at);
    const size_t letter = piece.find_first_not_of("0123456789");
    if (letter != std::string::npos && std::string("dcp").find(piece[letter]) != std::string::npos)
      seats.push_back(std::stoi(piece.substr(0, letter)));
    at = end == std::string::npos ? moves.size() : end + 1;
  }
  std::vector<std::string> told;
  for (const std::string& line : Lines)
    if (std::string("dcp").find(Classify(line)) != std::string::npos) told.push_back(line);
  ASSERT_EQ(told.size(), seats.size());
  std::set<std::string> names;
  for (size_t i = 0; i < told.size(); ++i) {
    const std::string name = LocalName(k.Players, seats[i]);
    EXPECT_EQ(told[i].rfind(name + " ", 0), 0u) << told[i] << " (seat " << seats[i] << ")";
    names.insert(name);
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(k.Players)) << "one distinct name per seat";
}

INSTANTIATE_TEST_SUITE_P(Tables, SeatNameTest,
                         ::testing::Values(TTable{3, false}, TTable{4, false}, TTable{4, true}));

TEST_F(MatchTest, MugginsTakesWhatTheLocalPlayerMissed) {
  // Claim one point short of every hand that is worth something.
  ClaimPolicy = [](int total) { return total > 0 ? total - 1 : 0; };
  StartMatch(2, false, true);
  ASSERT_TRUE(C->Game->Muggins);
  int shortClaims = 0;
  PlayToEnd([&] {
    if (C->Game->ShowSeat == 0 && C->Game->ShowScore.Total > 0) ++shortClaims;
  });
  CheckFinishedMatch(false);
  int calls = 0, taken = 0;
  for (const std::string& line : Lines) {
    calls += line == "Computer calls muggins.";
    taken += line.find("(muggins).") != std::string::npos;
  }
  ASSERT_GT(shortClaims, 0);
  // The normal computer calls every short claim it gets to answer.
  EXPECT_GT(calls, 0);
  EXPECT_EQ(calls, taken);
}

TEST_F(MatchTest, MugginsWithTeamsAndAnEasyComputerLetsShortClaimsGo) {
  ClaimPolicy = [](int total) { return total > 0 ? total - 1 : 0; };
  ClickCaption("Easy computer");
  StartMatch(4, true, true);
  PlayToEnd();
  CheckFinishedMatch(false);
  int letGo = 0;
  const std::regex calls(Other + " calls muggins\\."), lets(Other + " lets it go\\.");
  for (const std::string& line : Lines) {
    EXPECT_FALSE(std::regex_match(line, calls)) << line;
    letGo += std::regex_match(line, lets);
  }
  EXPECT_GT(letGo, 0);
}

TEST_F(MatchTest, ClaimButtonsStayWithinZeroAndTwentyNine) {
  StartMatch(2, false, true);
  ASSERT_NO_FATAL_FAILURE(PlayWhile([&] {
    return C->Mode == mdPlaying &&
           !(C->Game->Phase == phShow && C->Game->Claimed < 0 && C->Game->ShowSeat == 0);
  }));
  ASSERT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->ClaimValue, 0);
  EXPECT_FALSE(Find(acClaimMinus)->Enabled);
  C->DoAction(acClaimMinus, -1, 0);
  EXPECT_EQ(C->ClaimValue, 0);
  for (int i = 0; i < 29; ++i) Click(acClaimPlus);
  EXPECT_EQ(C->ClaimValue, 29);
  EXPECT_EQ(Find(acClaim)->Caption, "Claim 29");
  EXPECT_FALSE(Find(acClaimPlus)->Enabled);
  C->DoAction(acClaimPlus, -1, 0);
  EXPECT_EQ(C->ClaimValue, 29);
  // More than the hand is worth is refused and changes nothing.
  if (C->Game->ShowScore.Total < 29) {
    const std::string moves = C->Game->Moves;
    Click(acClaim);
    EXPECT_EQ(C->Game->Moves, moves);
    EXPECT_LT(C->Game->Claimed, 0);
  }
}

TEST_F(MatchTest, LearningModeRevealsTheCountStepByStepAndPresetsTheClaim) {
  StartMatch(2, false, true, true);
  int shows = 0;
  PlayToEnd([&] {
    const TCribGame& g = *C->Game;
    if (g.Claimed < 0 && g.ShowSeat == 0) {
      // A learner's claim starts from the right answer.
      EXPECT_EQ(C->ClaimValue, std::min(g.ShowScore.Total, 29));
    }
    const int before = CountSound(snCount);
    C->Tick(1);
    ASSERT_TRUE(C->IsExplaining());
    EXPECT_EQ(C->Explain.Total, g.ShowScore.Total);
    const int items = C->Explain.Count;
    if (items == 0) return;
    ++shows;
    // The first item shows on the first tick, then one more every 950 ms,
    // each with one count sound.
    EXPECT_EQ(C->ExplainStep(), 1);
    for (int n = 2; n <= items; ++n) {
      C->Tick(950);
      EXPECT_EQ(C->ExplainStep(), n);
      EXPECT_EQ(C->ExplainShown, n);
    }
    EXPECT_EQ(CountSound(snCount) - before, items);
    C->Tick(950);
    EXPECT_EQ(CountSound(snCount) - before, items);
    EXPECT_EQ(C->ExplainShown, items);
  });
  EXPECT_GT(shows, 0);
  CheckFinishedMatch(true);
}

TEST_F(MatchTest, TwoPlayerDiscardSelectionKeepsTheLastTwoChoices) {
  StartMatch(2);
  EXPECT_FALSE(Find(acDiscardConfirm));
  Click(acCard, 0);
  EXPECT_EQ(C->Sel1, 0);
  EXPECT_TRUE(Find(acCard, 0)->On);
  EXPECT_FALSE(Find(acDiscardConfirm)) << "two cards go to the crib";
  Click(acCard, 1);
  Click(acCard, 2);
  EXPECT_EQ(C->Sel1, 2);
  EXPECT_EQ(C->Sel2, 1);
  EXPECT_FALSE(Find(acCard, 0)->On);
  Click(acCard, 1);  // unchoose
  EXPECT_EQ(C->Sel2, -1);
  EXPECT_FALSE(Find(acDiscardConfirm));
  Click(acCard, 5);
  const std::string caption = C->Game->Dealer == 0 ? "Put in your crib" : "Put in Computer's crib";
  EXPECT_EQ(Find(acDiscardConfirm)->Caption, caption);
  const int c2 = C->Game->Hands[0][2], c5 = C->Game->Hands[0][5];
  Click(acDiscardConfirm);
  EXPECT_EQ(C->Game->Crib[0], c2);
  EXPECT_EQ(C->Game->Crib[1], c5);
  EXPECT_EQ(C->Sel1, -1);
  EXPECT_EQ(C->Sel2, -1);
  EXPECT_EQ(C->Log[C->LogCount - 1], "You put two cards in the crib.");
  EXPECT_FALSE(Find(acCard)) << "the hand is no longer clickable";
}

TEST_F(MatchTest, ThreePlayerDiscardMovesTheSingleChoice) {
  StartMatch(3);
  Click(acCard, 1);
  ASSERT_TRUE(Find(acDiscardConfirm)) << "one card is enough";
  Click(acCard, 3);
  EXPECT_EQ(C->Sel1, 3);
  EXPECT_EQ(C->Sel2, -1);
  EXPECT_FALSE(Find(acCard, 1)->On);
  EXPECT_TRUE(Find(acCard, 3)->On);
  const int card = C->Game->Hands[0][3];
  Click(acDiscardConfirm);
  EXPECT_EQ(C->Game->Crib[1], card);  // after the card dealt to the crib
  EXPECT_EQ(C->Log[C->LogCount - 1], "You put a card in the crib.");
}

TEST_F(MatchTest, ComputersMoveSixHundredFiftyMillisecondsApart) {
  StartMatch(3);
  C->Tick(5000);
  EXPECT_FALSE(C->Game->Discarded[1]) << "the local player discards first";
  HumanStep();
  C->Tick(649);
  EXPECT_FALSE(C->Game->Discarded[1]);
  EXPECT_TRUE(C->IsAnimating());
  C->Tick(1);
  EXPECT_TRUE(C->Game->Discarded[1]);
  EXPECT_FALSE(C->Game->Discarded[2]);
  C->Tick(649);
  EXPECT_FALSE(C->Game->Discarded[2]);
  C->Tick(1);
  EXPECT_TRUE(C->Game->Discarded[2]);
  EXPECT_EQ(C->Game->Phase, phCut);
}

TEST_F(MatchTest, ALongTickFinishesTheClocksAndLetsOneComputerMove) {
  StartMatch(4);
  EXPECT_TRUE(C->IsAnimating());  // the deal banner
  HumanStep();
  C->Tick(100000);
  EXPECT_EQ(C->DealBannerMs, 0);
  EXPECT_TRUE(C->Game->Discarded[1]);
  EXPECT_FALSE(C->Game->Discarded[2]) << "one computer move per tick";
  EXPECT_EQ(C->DealBannerText(), "");
}

TEST_F(MatchTest, FrameTimerRestsWhileTheLocalPlayerDecides) {
  StartMatch(2);
  EXPECT_TRUE(C->IsAnimating());
  C->Tick(1399);
  EXPECT_TRUE(C->IsAnimating());
  C->Tick(1);
  EXPECT_FALSE(C->IsAnimating());
  // The peg glides for 550 ms after a score.
  ASSERT_NO_FATAL_FAILURE(PlayWhile([&] { return C->ScoreAnimSide < 0 && C->Mode == mdPlaying; }));
  const int side = C->ScoreAnimSide;
  const double from = C->ScoreAnimFrom, to = C->ScoreAnimTo;
  EXPECT_EQ(C->DisplayedScore(side), from);
  C->Tick(275);
  EXPECT_DOUBLE_EQ(C->DisplayedScore(side), from + (to - from) / 2);
  C->Tick(275);
  EXPECT_EQ(C->ScoreAnimSide, -1);
  EXPECT_EQ(C->DisplayedScore(side), C->Game->Scores[side]);
}

// The last card and the first count of the show score for two sides in one
// move: the peg that glides is the one the narration's score sentence names,
// and the other side's peg is already where its score is.
TEST_F(MatchTest, OneMoveScoringForTwoSidesGlidesThePegTheNarrationNames) {
  int both = 0, lowerSideTold = 0;
  for (unsigned seed = 1; seed <= 12 && lowerSideTold == 0; ++seed) {
    SCOPED_TRACE(seed);
    Make(1100, 760, seed);
    StartMatch(2);
    for (int step = 0; step < 20000 && C->Mode == mdPlaying; ++step) {
      const TCribGame& g = *C->Game;
      const std::array<int, 4> before = g.Scores;
      if (C->ComputerShouldAct())
        C->Tick(650);
      else
        HumanStep();
      ASSERT_FALSE(HasFatalFailure());
      if (g.Scores[0] == before[0] || g.Scores[1] == before[1]) continue;
      ++both;
      const int told = g.SideOf(g.LastScoreSeat);
      const int other = 1 - told;
      if (told < other) ++lowerSideTold;
      EXPECT_EQ(C->ScoreAnimSide, told) << g.Moves;
      EXPECT_EQ(C->ScoreAnimFrom, before[told]);
      EXPECT_EQ(C->ScoreAnimTo, g.Scores[told]);
      EXPECT_EQ(C->DisplayedScore(other), g.Scores[other]);
    }
  }
  EXPECT_GT(both, 0);
  EXPECT_GT(lowerSideTold, 0) << "no move where the named side was not the last to change";
}

TEST_F(MatchTest, CutAtTheDecksEdges) {
  // Restart until the local player is the one to cut.
  StartMatch(2);
  for (int i = 0; i < 50 && C->Game->FirstSeat() != 0; ++i) {
    C->KeyPress("Escape");
    ClickCaption("Play");
  }
  ASSERT_EQ(C->Game->FirstSeat(), 0);
  HumanStep();
  C->Tick(650);
  ASSERT_EQ(C->Game->Phase, phCut);
  const TRectF d = C->Layout.DeckRect;
  const TRegion* cut = Find(acCut);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->Caption, "Cut");
  const int n = C->Game->CardsLeft();
  const int pos = C->Game->DeckPos;
  const std::array<int, 52> deck = C->Game->Deck;
  const TCribGame saved = *C->Game;

  struct {
    double X;
    int Index;
  } cases[] = {{d.X, 0},
               {d.X - 40, 0},
               {d.X + d.W - 0.5, static_cast<int>(n * 0.999)},
               {d.X + d.W + 40, static_cast<int>(n * 0.999)}};
  for (const auto& cs : cases) {
    *C->LocalGame = saved;
    C->DoAction(acCut, -1, cs.X);
    EXPECT_EQ(C->Game->Phase, phPlay) << "cut at x " << cs.X;
    EXPECT_EQ(C->Game->Starter, deck[pos + cs.Index]) << "cut at x " << cs.X;
  }
  // The window's own click at the deck's left edge.
  *C->LocalGame = saved;
  C->Resize(1100, 760);
  C->Click(static_cast<int>(d.X), static_cast<int>(d.Y + 5));
  EXPECT_EQ(C->Game->Starter, deck[pos]);
  // A Jack adds the dealer's his heels after the cut's own sentence.
  const int back = CardRank(deck[pos]) == 10 ? 2 : 1;
  EXPECT_EQ(C->Log[C->LogCount - back], "You cut the " + CardName(deck[pos]) + ".");
}

TEST_F(MatchTest, WithoutMugginsTheShowWaitsForNextEvenOnComputerHands) {
  StartMatch(2);
  ASSERT_NO_FATAL_FAILURE(PlayWhile([&] { return C->Game->Phase != phShow; }));
  for (int hand = 0; hand < 3; ++hand) {
    const int index = C->Game->ShowIndex;
    C->Tick(60000);
    EXPECT_EQ(C->Game->ShowIndex, index);
    EXPECT_FALSE(C->IsAnimating());
    const std::string told = C->Log[C->LogCount - 1];
    const bool crib = C->Game->ShowIsCrib;
    const std::string owner = C->Possessive(C->Game->ShowSeat);
    bool found = false;
    for (int i = 0; i < C->LogCount; ++i)
      found |= C->Log[i].rfind(owner + (crib ? " crib: " : " hand: "), 0) == 0;
    EXPECT_TRUE(found) << told;
    if (C->Mode != mdPlaying) return;
    ASSERT_TRUE(Find(acAck));
    EXPECT_EQ(Find(acAck)->Caption, "Next");
    ClickCaption("Next");
    if (C->Game->Phase != phShow) break;
  }
}

// Skunks are judged at the end; the test gives the computer 119 points and
// the local player a chosen score, then plays on until the computer wins.
struct TSkunkCase {
  int YourScore;
  int Target;
  int Level;
  const char* Text;
};

class SkunkTest : public MatchTest, public ::testing::WithParamInterface<TSkunkCase> {};

TEST_P(SkunkTest, SoundsAndTextsFollowTheLosersScore) {
  const TSkunkCase k = GetParam();
  StartMatch(2, false, false, false, k.Target);
  C->LocalGame->Scores[0] = k.YourScore;
  C->LocalGame->Scores[1] = k.Target - 2;
  PlayToEnd();
  const TCribGame& g = *C->Game;
  ASSERT_EQ(g.Winner, 1);
  ASSERT_EQ(g.SkunkLevel(0), k.Level) << "the local player ended with " << g.Scores[0];
  EXPECT_EQ(CountSound(snLose), 1);
  EXPECT_EQ(C->WinnerText(), "Computer wins!");
  EXPECT_EQ(C->SkunkText(), k.Text);
  EXPECT_EQ(C->SkunkedSide(), k.Level > 0 ? 0 : -1);

  C->Tick(16);  // the game-over clock starts at 0
  C->Tick(2899);
  EXPECT_EQ(CountSound(snSkunk), 0);
  C->Tick(1);
  EXPECT_EQ(CountSound(snSkunk), k.Level >= 1 ? 1 : 0);
  C->Tick(599);
  EXPECT_EQ(CountSound(snSkunk), k.Level >= 1 ? 1 : 0);
  C->Tick(1);
  EXPECT_EQ(CountSound(snSkunk), k.Level);
  EXPECT_EQ(C->IsAnimating(), k.Level > 0);
  C->Tick(4000);
  EXPECT_EQ(CountSound(snSkunk), k.Level);
  EXPECT_FALSE(C->IsAnimating()) << "the over scene stops at 7.5 s";
  EXPECT_DOUBLE_EQ(C->OverSeconds(), 7.5);

  // Leaving the finished match returns to the menu.
  ClickCaption("Menu");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_EQ(C->SkunkText(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Levels, SkunkTest,
    ::testing::Values(TSkunkCase{5, 121, 2, "You are double skunked: under 61 points."},
                      TSkunkCase{64, 121, 1, "You are skunked: under 91 points."},
                      TSkunkCase{100, 121, 0, ""},
                      TSkunkCase{10, 61, 1, "You are skunked: under 31 points."}));

TEST_F(MatchTest, EscapeLeavesALocalMatchAndBackReturnsToIt) {
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdMenu);
  StartMatch(2);
  HumanStep();
  const std::string moves = C->Game->Moves;
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_TRUE(C->ResumeLocal);
  // The online screens' "Back" shows the last local match again.
  C->DoAction(acGoOnline, -1, 0);
  EXPECT_EQ(C->Mode, mdOnline);
  ClickCaption("Back");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->Game->Moves, moves);
  ClickCaption("Menu");
  EXPECT_EQ(C->Mode, mdMenu);
}

}  // namespace
}  // namespace pegloft::test
