/*
 * Drives the rules engine through its public moves and checks the deal, discard, cut, play and
 * show, with the scores, events and move record each leaves behind. Tests of the play put chosen
 * hands straight into the game's fields, while tests of the show let seeded random moves carry a
 * game to the position they need. Refused moves are checked as closely as accepted ones, since a
 * refusal must leave the state untouched. The last test rebuilds the state's check value field by
 * field, which fixes the order of mixing.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RulesTestUtil.h"
#include "rules/Crib.h"

namespace pegloft {
namespace {

using testing::C;
using testing::PlayRandom;
using testing::RandomMove;

// Only the first HandCount entries of a seat's array belong to the hand, so the copy stops there
// and comparisons ignore what lies behind them.
std::vector<int> HandOf(const TCribGame& g, int seat) {
  return std::vector<int>(g.Hands[seat].begin(), g.Hands[seat].begin() + g.HandCount[seat]);
}

std::vector<int> Cards(std::initializer_list<const char*> names) {
  std::vector<int> out;
  for (const char* n : names) out.push_back(C(n));
  return out;
}

// Puts a fresh two- to four-seat game straight into the play with the given
// hands. Muggins keeps the show from counting on its own, so the scores
// after the play are the play's alone.
void SetupPlay(TCribGame& g, int players, int dealer, const std::vector<std::vector<int>>& hands) {
  // NewGame comes first because it sets up a whole deal of its own, which the lines below then
  // overwrite.
  g.NewGame(players, false, 121, 1);
  g.Muggins = true;
  g.Dealer = dealer;
  for (int s = 0; s < players; ++s) {
    g.HandCount[s] = static_cast<int>(hands[s].size());
    for (int k = 0; k < g.HandCount[s]; ++k) g.Hands[s][k] = hands[s][k];
    // Kept is filler that does not match Hands: seat 1, for example, gets 1, 14, 27 and 40, the
    // four Twos. The tests that use this setup check nothing of the show beyond its phase, so the
    // mismatch does not reach their results.
    g.Kept[s] = THand4{s, 13 + s, 26 + s, 39 + s};
    g.Discarded[s] = true;
  }
  g.Crib = THand4{4, 17, 30, 43};
  g.CribCount = 4;
  g.Starter = C("8d");
  g.Phase = phPlay;
  // FirstSeat depends on the dealer, so Dealer has to be in place before this call.
  g.Turn = g.FirstSeat();
  g.PlayLen = 0;
  g.PlayCount = 0;
  g.LastPlayer = -1;
}

// Returns the lowest seed from 1 upward whose first deal goes to the wanted dealer. The loop ends
// only on a match, so dealer must be one of the game's seats, 0 to players - 1.
int SeedWithDealer(int players, int dealer) {
  for (int seed = 1;; ++seed) {
    TCribGame g;
    g.NewGame(players, false, 121, seed);
    if (g.Dealer == dealer) return seed;
  }
}

TEST(CribEngine, ConstructionIsOver) {
  const TCribGame g;
  EXPECT_EQ(g.Players, 2);
  EXPECT_EQ(g.Target, 121);
  EXPECT_EQ(g.Phase, phOver);
  EXPECT_EQ(g.Winner, -1);
  EXPECT_EQ(g.Starter, -1);
  EXPECT_EQ(g.MugginsBy, -1);
  EXPECT_FALSE(g.Muggins);
  EXPECT_FALSE(g.CanAct(0));
  // The head of a record reads seed, players, teams, target and muggins, and the moves follow the
  // colon; here there are none.
  EXPECT_EQ(g.RecordText(), "0.2.0.121.0:");
}

TEST(CribEngine, KnownDealsForSeed11656) {
  TCribGame g;
  g.NewGame(2, false, 121, 11656);
  EXPECT_EQ(g.Dealer, 0);
  EXPECT_EQ(HandOf(g, 0), Cards({"4h", "5c", "5d", "5s", "9s", "Jh"}));
  EXPECT_EQ(HandOf(g, 1), Cards({"As", "3c", "3d", "3s", "8d", "Kc"}));
  // Twelve cards are dealt to two players, so DeckPos points at the thirteenth, the first one
  // still in the deck.
  EXPECT_EQ(g.Deck[g.DeckPos], C("Qd"));
  EXPECT_EQ(g.HandNo, 1);
  EXPECT_EQ(g.Phase, phDiscard);
  EXPECT_EQ(g.Turn, 1);
  EXPECT_EQ(g.CribCount, 0);

  g.NewGame(3, false, 121, 11656);
  EXPECT_EQ(g.Dealer, 1);
  EXPECT_EQ(HandOf(g, 0), Cards({"4h", "5c", "5d", "5s", "Jh"}));
  EXPECT_EQ(HandOf(g, 1), Cards({"As", "3c", "3d", "9s", "Kc"}));
  EXPECT_EQ(HandOf(g, 2), Cards({"3s", "8d", "9d", "Qd", "Qh"}));
  // The sixteenth card goes to the crib at the deal, before any discard.
  EXPECT_EQ(g.CribCount, 1);
  EXPECT_EQ(g.Crib[0], C("Jc"));
  // Three hands of five use deck indexes 0 to 14, which leaves index 15 for the crib and moves
  // DeckPos on to 16.
  EXPECT_EQ(g.Crib[0], g.Deck[15]);
  EXPECT_EQ(g.DeckPos, 16);

  g.NewGame(4, true, 61, 11656);
  EXPECT_TRUE(g.Teams);
  EXPECT_EQ(g.SideCount(), 2);
  // Four hands of five take exactly 20 cards. With one discard from each seat the crib reaches
  // four, so no extra card is dealt to it.
  EXPECT_EQ(g.DeckPos, 20);
  g.NewGame(3, true, 61, 11656);
  EXPECT_FALSE(g.Teams);  // teams need four players
}

TEST(CribEngine, DealsDependOnTheSeedAloneWhateverTheMoves) {
  for (const int players : {2, 3, 4}) {
    std::vector<int> decks[2];
    int dealers[2];
    for (int run = 0; run < 2; ++run) {
      TCribGame g;
      g.NewGame(players, false, 121, 5150);
      TRng rng;
      SetSeed(rng, 100 + run);  // different moves in each run
      int seat = 0;
      TCribMove move;
      while (g.HandNo < 3 && RandomMove(g, rng, seat, move)) ASSERT_TRUE(g.ApplyMove(seat, move));
      // The loop also stops when the game ends or no move is found, so this makes sure both runs
      // really reached the third deal before their decks are compared.
      ASSERT_EQ(g.HandNo, 3);
      decks[run].assign(g.Deck.begin(), g.Deck.end());
      dealers[run] = g.Dealer;
    }
    EXPECT_EQ(decks[0], decks[1]) << players;
    EXPECT_EQ(dealers[0], dealers[1]) << players;
  }
}

TEST(CribEngine, DiscardRulesForTwoPlayers) {
  struct Case {
    int i, j;
    bool ok;
  };
  const Case cases[] = {{0, 0, false},  {0, 6, false}, {6, 0, false}, {-1, 0, false},
                        {0, -1, false}, {5, 0, true},  {2, 3, true}};
  for (const Case& c : cases) {
    TCribGame g;
    g.NewGame(2, false, 121, 11656);
    const std::vector<int> before = HandOf(g, 1);
    // The hash, taken before the attempt, shows below that a refused discard changed none of the
    // fields it covers.
    const int hash = g.StateHash();
    ASSERT_EQ(g.Discard(1, c.i, c.j), c.ok) << c.i << "." << c.j;
    if (!c.ok) {
      EXPECT_EQ(g.StateHash(), hash);
      EXPECT_EQ(g.Moves, "");
      continue;
    }
    EXPECT_EQ(g.Crib[0], before[c.i]);  // first given first
    EXPECT_EQ(g.Crib[1], before[c.j]);
    // The cards left must close up in their old order: giving 2 and 3 leaves the former 0, 1, 4
    // and 5.
    std::vector<int> rest;
    for (int k = 0; k < 6; ++k)
      if (k != c.i && k != c.j) rest.push_back(before[k]);
    EXPECT_EQ(HandOf(g, 1), rest);
    EXPECT_EQ(g.Moves, "1d" + std::to_string(c.i) + "." + std::to_string(c.j) + ",");
    EXPECT_EQ(g.EventText, "puts two cards in the crib");
    EXPECT_FALSE(g.Discard(1, 0, 1)) << "a second discard";
  }
}

TEST(CribEngine, SingleDiscardIgnoresJButRecordsIt) {
  TCribGame g;
  g.NewGame(3, false, 121, 11656);
  EXPECT_FALSE(g.Discard(0, 5, -1));  // five cards: index 5 is outside
  // With three players a seat gives one card, named by i. The second number may be anything, even
  // 99 or a copy of i, yet it goes into the record as given. Seats may discard in any order, here
  // 2, 0, 1.
  EXPECT_TRUE(g.Discard(2, 0, 99));
  EXPECT_TRUE(g.Discard(0, 4, -1));
  EXPECT_EQ(g.EventText, "puts a card in the crib");
  EXPECT_EQ(g.Phase, phDiscard);
  EXPECT_FALSE(g.Cut(g.FirstSeat(), 0)) << "cut before every seat discarded";
  // Seats 2 and 0 have discarded, so the only seat the game still waits for is 1.
  EXPECT_EQ(g.WhoseTurn(), 1);
  EXPECT_TRUE(g.Discard(1, 2, 2));
  EXPECT_EQ(g.Moves, "2d0.99,0d4.-1,1d2.2,");
  // One card came from the deal and three from the discards. The last discard fills the crib and
  // moves the phase on to the cut.
  EXPECT_EQ(g.CribCount, 4);
  EXPECT_EQ(g.Phase, phCut);
  EXPECT_EQ(g.Turn, g.FirstSeat());
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(g.HandCount[s], 4);
    EXPECT_EQ(std::vector<int>(g.Kept[s].begin(), g.Kept[s].end()), HandOf(g, s));
  }
}

TEST(CribEngine, CutChecksSeatAndIndexAndPaysHisHeels) {
  for (const bool wins : {false, true}) {
    TCribGame g;
    g.NewGame(2, false, 121, 11656);
    ASSERT_TRUE(g.Discard(0, 0, 1));
    ASSERT_TRUE(g.Discard(1, 0, 1));
    const int cutter = g.FirstSeat();
    // Only the seat left of the dealer may cut, and the index counts from DeckPos, so CardsLeft()
    // is the first value past the end.
    EXPECT_FALSE(g.Cut(g.Dealer, 0));
    EXPECT_FALSE(g.Cut(cutter, -1));
    EXPECT_FALSE(g.Cut(cutter, g.CardsLeft()));
    // This seed deals out just the Jack of hearts, so three Jacks remain in the deck and the
    // search must end.
    int jack = 0;
    while (CardRank(g.Deck[g.DeckPos + jack]) != 10) ++jack;
    // Two points for his heels take 119 to exactly 121, which ends the game during the cut, before
    // a card is played.
    if (wins) g.Scores[g.Dealer] = 119;
    const int before = g.Scores[g.Dealer];
    ASSERT_TRUE(g.Cut(cutter, jack));
    EXPECT_EQ(g.Starter, g.Deck[g.DeckPos + jack]);
    // The starter is read from its place in the deck and DeckPos stays at 12, the number of cards
    // dealt.
    EXPECT_EQ(g.DeckPos, 12);
    EXPECT_EQ(g.EventText, "cuts the " + CardName(g.Starter));
    EXPECT_EQ(g.LastScoreReason, "his heels");
    EXPECT_EQ(g.LastScoreSeat, g.Dealer);
    EXPECT_EQ(g.PrevScores[g.Dealer], before);
    if (wins) {
      EXPECT_EQ(g.Phase, phOver);
      EXPECT_EQ(g.Winner, g.Dealer);
      EXPECT_EQ(g.Scores[g.Dealer], 121);  // capped at the game hole
      EXPECT_FALSE(g.PlayCard(cutter, 0));
    } else {
      EXPECT_EQ(g.Phase, phPlay);
      EXPECT_EQ(g.Scores[g.Dealer], 2);
      EXPECT_EQ(g.Turn, cutter);
    }
  }
}

TEST(CribEngine, GoGoesToTheLastPlayerAndLastCardScoresOne) {
  TCribGame g;
  // Dealer 1 makes seat 0 lead. A played card leaves the hand and the rest move down, so index 0
  // names the next card in the listed order each time.
  SetupPlay(g, 2, 1, {Cards({"Kc", "Qd"}), Cards({"Kh", "5s"})});
  ASSERT_TRUE(g.PlayCard(0, 0));  // 10
  EXPECT_FALSE(g.PlayCard(0, 0)) << "not this seat's turn";
  ASSERT_TRUE(g.PlayCard(1, 0));  // 20, a pair
  EXPECT_EQ(g.Scores[1], 2);
  EXPECT_EQ(g.LastScoreReason, "in the play");
  ASSERT_TRUE(g.PlayCard(0, 0));  // 30: the Five cannot follow, nobody can play
  EXPECT_EQ(g.Scores[0], 1);
  EXPECT_EQ(g.LastScoreReason, "go");
  EXPECT_EQ(g.PlayCount, 0);
  EXPECT_EQ(g.PlayLen, 0);
  // Seat 0 played last before the go, so the new count starts with the seat to its left.
  EXPECT_EQ(g.Turn, 1);
  ASSERT_TRUE(g.PlayCard(1, 0));
  EXPECT_EQ(g.Scores[1], 3);
  EXPECT_EQ(g.LastScoreReason, "last card");
  EXPECT_EQ(g.Phase, phShow);
  // The go and the last card point are worked out by the engine and leave no entry of their own;
  // the record holds just the four plays.
  EXPECT_EQ(g.Moves, "0p0,1p0,0p0,1p0,");
}

TEST(CribEngine, AfterAGoTheSeatLeftOfTheLastPlayerLeads) {
  TCribGame g;
  // The tens bring the count to 30 on the first round and leave each seat a Nine, so seat 2 plays
  // last both before the go and at the end.
  SetupPlay(g, 3, 2, {Cards({"Kc", "9c"}), Cards({"Qd", "9d"}), Cards({"Jh", "9h"})});
  for (const int seat : {0, 1, 2}) ASSERT_TRUE(g.PlayCard(seat, 0));
  // K Q J at 30 is a run of three; no Nine fits, so seat 2 also takes the go.
  EXPECT_EQ(g.Scores[2], 4);
  EXPECT_EQ(g.LastScoreReason, "go");
  EXPECT_EQ(g.Turn, 0);
  EXPECT_FALSE(g.PlayCard(1, 0));
  for (const int seat : {0, 1, 2}) ASSERT_TRUE(g.PlayCard(seat, 0));
  EXPECT_EQ(g.Scores[1], 2);          // a pair of Nines
  EXPECT_EQ(g.Scores[2], 4 + 6 + 1);  // a pair royal and the last card
  EXPECT_EQ(g.Phase, phShow);
}

TEST(CribEngine, ThirtyOneEndsTheCountWithoutALastCardPoint) {
  TCribGame g;
  SetupPlay(g, 2, 1, {Cards({"Kc", "6d"}), Cards({"Qh", "5c"})});
  // The count runs 10, 20, 26, 31. Seat 1 gets two points for the thirty-one, and although its
  // Five is also the final card, no third point is added.
  for (const int seat : {0, 1, 0, 1}) ASSERT_TRUE(g.PlayCard(seat, 0));
  EXPECT_EQ(g.Scores[0], 0);
  EXPECT_EQ(g.Scores[1], 2);
  EXPECT_EQ(g.LastScoreReason, "in the play");
  EXPECT_EQ(g.Phase, phShow);
}

TEST(CribEngine, SeatsThatCannotPlayAreSkippedSilently) {
  TCribGame g;
  // At 30 only an Ace still fits: the Two would make 32 and the Nine 39, so the turn passes over
  // seats 0 and 1 and returns to seat 2.
  SetupPlay(g, 3, 2, {Cards({"Kc", "2c"}), Cards({"Kd", "9s"}), Cards({"Qh", "Ah"})});
  ASSERT_TRUE(g.PlayCard(0, 0));
  ASSERT_TRUE(g.PlayCard(1, 0));
  ASSERT_TRUE(g.PlayCard(2, 0));  // 30: seats 0 and 1 cannot follow, seat 2 can
  EXPECT_EQ(g.Turn, 2);
  EXPECT_EQ(g.WhoseTurn(), 2);
  EXPECT_FALSE(g.CanAct(0));
  EXPECT_FALSE(g.PlayCard(0, 0));
  ASSERT_TRUE(g.PlayCard(2, 0));  // 31
  EXPECT_EQ(g.Scores[2], 2);
  EXPECT_EQ(g.PlayCount, 0);
  EXPECT_EQ(g.Turn, 0);
  // The skipped seats leave no trace in the record, so a replay has to work out the same skips
  // from the cards.
  EXPECT_EQ(g.Moves, "0p0,1p0,2p0,2p0,");
}

TEST(CribEngine, PeggingToTheTargetEndsTheGameAtOnce) {
  TCribGame g;
  SetupPlay(g, 2, 1, {Cards({"Kc", "Qd"}), Cards({"Kh", "5s"})});
  // One short of the target, so the pair's two points would make 122 and the score must stop at
  // 121. The other side's 90 is one below the skunk line of 91.
  g.Scores[1] = 120;
  g.Scores[0] = 90;
  ASSERT_TRUE(g.PlayCard(0, 0));
  ASSERT_TRUE(g.PlayCard(1, 0));  // the pair pegs out
  EXPECT_EQ(g.Phase, phOver);
  EXPECT_EQ(g.Winner, 1);
  EXPECT_EQ(g.Scores[1], 121);
  EXPECT_EQ(g.PrevScores[1], 120);
  EXPECT_EQ(g.SkunkLevel(0), 1);
  EXPECT_EQ(g.SkunkLevel(1), 0);
  // Once the game is over no seat is to move, and WhoseTurn answers with the dealer.
  EXPECT_EQ(g.WhoseTurn(), g.Dealer);
  EXPECT_FALSE(g.PlayCard(0, 0));
}

TEST(CribEngine, SkunkBoundaries) {
  struct Case {
    int target, score, level;
  };
  // Each target has its cases on both sides of its two lines: 91 and 61 for a game to 121, 31 and
  // 1 for a game to 61. A score on the line escapes it, so 91 gives level 0 and 90 gives level 1.
  const Case cases[] = {{121, 91, 0}, {121, 90, 1}, {121, 61, 1}, {121, 60, 2}, {121, 0, 2},
                        {61, 31, 0},  {61, 30, 1},  {61, 1, 1},   {61, 0, 2}};
  for (const Case& c : cases) {
    TCribGame g;
    g.NewGame(2, false, c.target, 3);
    g.Scores[1] = c.score;
    EXPECT_EQ(g.SkunkLevel(1), 0) << "not over yet";
    g.Phase = phOver;
    g.Winner = 0;
    g.Scores[0] = c.target;
    EXPECT_EQ(g.SkunkLevel(1), c.level) << c.target << " " << c.score;
    EXPECT_EQ(g.SkunkLevel(0), 0);
  }
}

TEST(CribEngine, RefusesMovesOutOfRangeOrOutOfTurn) {
  TCribGame g;
  g.NewGame(2, false, 121, 11656);
  const int hash = g.StateHash();
  const int event = g.EventNo;
  // The first two kinds lie outside the range of moves; the other five are real kinds that do not
  // belong to the discard phase. Seats 0 and 1 exist, so for them the refusal comes from the move
  // and not from the seat.
  const TCribMove bad[] = {{-1, 0, 1},        {6, 0, 1},           {mkCut, 0, -1},
                           {mkPlay, 0, -1},   {mkContinue, 0, -1}, {mkClaim, 0, -1},
                           {mkMuggins, 0, -1}};
  for (const TCribMove& m : bad) {
    for (const int seat : {-1, 0, 1, 2, 4}) EXPECT_FALSE(g.ApplyMove(seat, m)) << m.Kind;
  }
  // Here the move itself would be legal, so the missing seat is the sole ground for refusing it.
  EXPECT_FALSE(g.ApplyMove(2, TCribMove{mkDiscard, 0, 1}));
  EXPECT_FALSE(g.ApplyMove(-1, TCribMove{mkDiscard, 0, 1}));
  EXPECT_EQ(g.StateHash(), hash);
  EXPECT_EQ(g.EventNo, event);
  EXPECT_EQ(g.Moves, "");
}

TEST(CribEngine, EventSerialsAreSharedByEveryEngine) {
  TCribGame a, b;
  a.NewGame(2, false, 121, 1);
  b.NewGame(3, false, 121, 2);
  EXPECT_EQ(a.EventNo, 0);
  // The counter is shared by the whole process and earlier tests may have raised it, so the checks
  // are relative to this reading. The three discards take start + 1 to start + 3 in turn,
  // whichever game makes them.
  const int start = GEventCounter.load();
  ASSERT_TRUE(a.Discard(0, 0, 1));
  ASSERT_TRUE(b.Discard(0, 0, -1));
  ASSERT_TRUE(a.Discard(1, 0, 1));
  EXPECT_EQ(a.EventNo, start + 3);
  EXPECT_EQ(b.EventNo, start + 2);
  EXPECT_EQ(a.EventSeat, 1);
  a.NewGame(2, false, 121, 1);
  // A new game clears its own serial but must not wind back the shared counter.
  EXPECT_EQ(a.EventNo, 0);
  EXPECT_EQ(GEventCounter.load(), start + 3);
}

// Plays random moves (full claims only) until pred holds.
template <typename Pred>
bool PlayUntil(TCribGame& g, TRng& rng, Pred pred, int limit = 5000) {
  // The predicate is tried before each move, so the game stops in the first state that satisfies
  // it, with nothing played beyond. A refused or missing move gives false; a finished game or a
  // spent limit gets one last try below.
  for (int n = 0; n < limit && !g.IsOver(); ++n) {
    if (pred(g)) return true;
    int seat = 0;
    TCribMove move;
    if (!RandomMove(g, rng, seat, move)) return false;
    // A full claim leaves no points behind, so no muggins decision comes up on the way to the
    // wanted position.
    if (move.Kind == mkClaim) move.A = g.ShowScore.Total;
    if (!g.ApplyMove(seat, move)) return false;
  }
  return pred(g);
}

TEST(CribShow, OrderStartsLeftOfTheDealerAndEndsWithTheCrib) {
  TCribGame g;
  g.NewGame(3, false, 121, SeedWithDealer(3, 2));
  ASSERT_EQ(g.Dealer, 2);
  TRng rng;
  SetSeed(rng, 5);
  ASSERT_TRUE(PlayUntil(g, rng, [](const TCribGame& x) { return x.Phase == phShow; }));
  std::vector<int> seats;
  std::vector<bool> cribs;
  for (int step = 0; step < 4; ++step) {
    seats.push_back(g.ShowSeat);
    cribs.push_back(g.ShowIsCrib);
    EXPECT_EQ(g.ShowIndex, step);
    EXPECT_EQ(g.Claimed, g.ShowScore.Total);  // counted automatically
    EXPECT_FALSE(g.MugginsOpen());
    // Every seat holds its four kept cards during the show.
    for (int s = 0; s < 3; ++s) ASSERT_EQ(g.HandCount[s], 4);
    ASSERT_TRUE(g.Continue(step % 3));  // any seat moves the show on
  }
  // Seat 2 appears twice because the dealer shows last and then counts the crib. Passing that
  // fourth position deals the next hand, with the deal moving one seat to the left.
  EXPECT_EQ(seats, (std::vector<int>{0, 1, 2, 2}));
  EXPECT_EQ(cribs, (std::vector<bool>{false, false, false, true}));
  EXPECT_EQ(g.Dealer, 0);
  EXPECT_EQ(g.HandNo, 2);
  EXPECT_EQ(g.Phase, phDiscard);
}

TEST(CribShow, ShortClaimMugginsAndLettingGo) {
  TCribGame g;
  g.NewGame(2, false, 121, 808);
  g.Muggins = true;
  TRng rng;
  SetSeed(rng, 9);
  ASSERT_TRUE(PlayUntil(g, rng, [](const TCribGame& x) {
    // At least 4 points are needed so that the later claim of total - 3 is still above zero.
    return x.Phase == phShow && x.Claimed < 0 && x.ShowScore.Total >= 4;
  }));
  const int owner = g.ShowSeat;
  const int other = 1 - owner;
  const int total = g.ShowScore.Total;
  EXPECT_TRUE(g.CanAct(owner));
  EXPECT_FALSE(g.CanAct(other));
  EXPECT_EQ(g.WhoseTurn(), owner);
  // Before the claim the position belongs to its owner alone: nobody can claim for him, he cannot
  // claim more than the hand holds, and neither side can move on or call muggins.
  EXPECT_FALSE(g.Claim(other, 1));
  EXPECT_FALSE(g.Claim(owner, total + 1));
  EXPECT_FALSE(g.Claim(owner, -1));
  EXPECT_FALSE(g.Continue(owner));
  EXPECT_FALSE(g.Continue(other));
  EXPECT_FALSE(g.CallMuggins(other));

  const int side = g.SideOf(owner);
  const int ownerBefore = g.Scores[side];
  const int otherBefore = g.Scores[g.SideOf(other)];
  ASSERT_TRUE(g.Claim(owner, total - 3));
  EXPECT_EQ(g.EventText, "claims " + std::to_string(total - 3));
  EXPECT_EQ(g.Scores[side], ownerBefore + total - 3);
  EXPECT_TRUE(g.MugginsOpen());
  EXPECT_EQ(g.WhoseTurn(), other);
  EXPECT_TRUE(g.CanAct(owner));  // the move itself checks the side
  EXPECT_FALSE(g.Continue(owner));
  EXPECT_FALSE(g.CallMuggins(owner));
  EXPECT_FALSE(g.Claim(owner, total));

  // The copy holds the whole position, so both answers to the short claim, calling muggins and
  // letting it go, start from the same state.
  TCribGame letGo = g;
  ASSERT_TRUE(g.CallMuggins(other));
  EXPECT_EQ(g.Scores[g.SideOf(other)], otherBefore + 3);
  EXPECT_EQ(g.LastScoreReason, "muggins");
  EXPECT_EQ(g.LastScoreSeat, other);
  EXPECT_EQ(g.MugginsBy, other);
  EXPECT_EQ(g.EventText, "calls muggins");
  EXPECT_FALSE(g.MugginsOpen());
  EXPECT_FALSE(g.CallMuggins(other));
  const int index = g.ShowIndex;
  ASSERT_TRUE(g.Continue(owner));  // answered: anyone continues
  // If the position was the crib, the last of the show, moving on deals a new hand instead of
  // raising the index.
  EXPECT_TRUE(g.ShowIndex == index + 1 || g.Phase == phDiscard);

  const int eventBefore = letGo.EventNo;
  // While points are open, a Continue from the other side only declines them: the show stays at
  // the same index, and a second Continue is needed to move on. MugginsBy becomes -2, which is
  // neither a seat nor the -1 of an unanswered position.
  ASSERT_TRUE(letGo.Continue(other));
  EXPECT_EQ(letGo.MugginsBy, -2);
  EXPECT_EQ(letGo.EventText, "lets it go");
  EXPECT_GT(letGo.EventNo, eventBefore);
  EXPECT_EQ(letGo.ShowIndex, index);
  EXPECT_EQ(letGo.Scores[letGo.SideOf(other)], otherBefore);
  const int eventAfter = letGo.EventNo;
  ASSERT_TRUE(letGo.Continue(owner));
  EXPECT_EQ(letGo.EventNo, eventAfter) << "moving on raises no event";
  // For owner 0 and a total of 4 the record ends in ",0m1,1k,0k,": the claim, the refusal to call
  // and the step onward.
  const std::string tail = "," + std::to_string(owner) + "m" + std::to_string(total - 3) + "," +
                           std::to_string(other) + "k," + std::to_string(owner) + "k,";
  EXPECT_EQ(letGo.Moves.substr(letGo.Moves.size() - tail.size()), tail);
}

TEST(CribShow, ZeroHandTakesAZeroClaimWithoutMuggins) {
  TCribGame g;
  g.NewGame(2, false, 121, 4321);
  g.Muggins = true;
  TRng rng;
  SetSeed(rng, 3);
  ASSERT_TRUE(PlayUntil(g, rng, [](const TCribGame& x) {
    return x.Phase == phShow && x.Claimed < 0 && x.ShowScore.Total == 0;
  }));
  // Folds points and seat into one number so that a change in either shows: 2 points for seat 1
  // read as 1002.
  const int before = g.LastScorePoints + g.LastScoreSeat * 1000;
  ASSERT_TRUE(g.Claim(g.ShowSeat, 0));
  EXPECT_FALSE(g.MugginsOpen());
  EXPECT_EQ(g.LastScorePoints + g.LastScoreSeat * 1000, before) << "a zero score is no score";
  EXPECT_TRUE(g.Continue(g.ShowSeat));
}

TEST(CribShow, TeamPartnerMayNotCallMugginsOnTheDealer) {
  TCribGame g;
  g.NewGame(4, true, 121, 99);
  g.Muggins = true;
  TRng rng;
  SetSeed(rng, 12);
  ASSERT_TRUE(PlayUntil(g, rng, [](const TCribGame& x) {
    // The crib is awaited because it belongs to the dealer, and a total of at least 1 makes the
    // claim of 0 leave something to call.
    return x.Phase == phShow && x.Claimed < 0 && x.ShowIsCrib && x.ShowScore.Total >= 1;
  }));
  const int dealer = g.Dealer;
  ASSERT_EQ(g.ShowSeat, dealer);
  ASSERT_TRUE(g.Claim(dealer, 0));
  const int partner = (dealer + 2) % 4;
  const int left = (dealer + 1) % 4;
  // Both opponents may answer, and WhoseTurn names the lower seat: for dealer 1 they are 2 and 0,
  // so it gives 0.
  EXPECT_EQ(g.WhoseTurn(), std::min(left, (dealer + 3) % 4));
  EXPECT_FALSE(g.CallMuggins(partner));
  EXPECT_FALSE(g.Continue(partner));
  // With teams, seats 0 and 2 share Scores[0] and seats 1 and 3 share Scores[1], hence left % 2.
  // The entries for 2 and 3 stay at zero.
  const int theirs = g.Scores[left % 2];
  ASSERT_TRUE(g.CallMuggins(left));
  EXPECT_EQ(g.Scores[left % 2], std::min(121, theirs + g.ShowScore.Total));
  EXPECT_EQ(g.Scores[2], 0);
  EXPECT_EQ(g.Scores[3], 0);
}

TEST(CribShow, AutomaticCountCanWinAndStopsTheShow) {
  // Find a deal whose last card is played by the dealer's side, then set
  // the first hand's side one count short of the target.
  for (int seed = 1; seed < 200; ++seed) {
    TCribGame g;
    g.NewGame(2, false, 61, seed);
    TRng rng;
    SetSeed(rng, seed);
    ASSERT_TRUE(PlayUntil(g, rng, [](const TCribGame& x) {
      // With one card left, the next play ends the play and starts the automatic count in the same
      // call.
      return x.Phase == phPlay && x.HandCount[0] + x.HandCount[1] == 1;
    }));
    const int first = g.FirstSeat();
    const int value = ScoreHand(g.Kept[first], g.Starter, false).Total;
    // If the first hand's owner held the final card, its last card point would be added to the
    // score set below and spoil the sum.
    if (g.Turn == first || value == 0 || g.Scores[first] > 0) continue;
    // A hand worth 8 starts from 53, so its count lands exactly on 61 and wins before the dealer's
    // hand is reached.
    g.Scores[first] = 61 - value;
    int index = 0;
    ASSERT_TRUE(g.PlayCard(g.Turn, index));
    EXPECT_EQ(g.Phase, phOver);
    EXPECT_EQ(g.Winner, first);
    EXPECT_EQ(g.Scores[first], 61);
    EXPECT_EQ(g.LastScoreReason, "the hand");
    EXPECT_EQ(g.ShowIndex, 0) << "the dealer's hand and the crib are not counted";
    EXPECT_FALSE(g.Continue(0));
    return;
  }
  FAIL() << "no suitable deal";
}

// The check value mixes the fields in a fixed order; an online peer
// computes the same sequence.
int64_t Fold(const std::vector<int>& values) {
  // h * 31 can pass 66 billion, so 64 bits are needed, while the remainder always fits an int.
  // Adding 1000 keeps a field of -1 from making a term negative; a first value of 1 gives 17 * 31
  // + 1 + 1000 = 1528.
  int64_t h = 17;
  for (const int v : values) h = (h * 31 + v + 1000) % 2147483629;
  return h;
}

TEST(CribEngine, StateHashMixesFieldsInOrder) {
  TCribGame g;
  g.NewGame(3, false, 61, 11656);
  // Phase, dealer, turn, count, starter and number of played cards come first. Before the cut the
  // starter is -1, and with no cards played the seats follow directly, each with its score, hand
  // size and cards.
  std::vector<int> v = {phDiscard, 1, 2, 0, -1, 0};
  for (int s = 0; s < 3; ++s) {
    v.push_back(0);
    v.push_back(5);
    for (const int c : HandOf(g, s)) v.push_back(c);
  }
  // Claimed, MugginsBy, the crib's size and its cards close the sequence. A three-player crib
  // already holds one card at the deal.
  v.insert(v.end(), {0, -1, 1, C("Jc")});
  EXPECT_EQ(g.StateHash(), Fold(v));

  // In the play, with teams: played cards after the length, and the
  // always-zero score entries of seats 2 and 3 are mixed too.
  TCribGame t;
  t.NewGame(4, true, 121, 31337);
  TRng rng;
  SetSeed(rng, 1);
  // Two cards on the table make sure the loop over PlayCards below has something to mix.
  ASSERT_TRUE(PlayUntil(t, rng, [](const TCribGame& x) { return x.PlayLen >= 2; }));
  v = {t.Phase, t.Dealer, t.Turn, t.PlayCount, t.Starter, t.PlayLen};
  for (int k = 0; k < t.PlayLen; ++k) v.push_back(t.PlayCards[k]);
  for (int s = 0; s < 4; ++s) {
    v.push_back(t.Scores[s]);
    v.push_back(t.HandCount[s]);
    for (const int c : HandOf(t, s)) v.push_back(c);
  }
  v.insert(v.end(), {t.Claimed, t.MugginsBy, 4, t.Crib[0], t.Crib[1], t.Crib[2], t.Crib[3]});
  EXPECT_EQ(t.StateHash(), Fold(v));
}

}  // namespace
}  // namespace pegloft
