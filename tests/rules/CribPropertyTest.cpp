// Thousands of seeded random games in every configuration, checking the
// engine's invariants after every move and replaying every record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RulesTestUtil.h"
#include "rules/CribProof.h"

namespace pegloft {
namespace {

using testing::RandomMove;

// Plays seeded random games to the end and checks the engine after each accepted move.
// PlayAndCheck offers a junk move first and falls back on RandomMove when it is refused, with
// TSnapshot showing that the refusal changed nothing. GameChecker brackets each attempt:
// BeforeMove notes what the move will erase, and AfterMove, called only once the move is accepted,
// compares the result. The finished record must then pass CheckRecord and replay to the same end
// state.
struct TConfig {
  int Players;
  bool Teams;
  int Target;
  bool Muggins;
};

// Builds the piece a move should add to the record: seat 1 discarding cards 0 and 1 gives
// "1d0.1,". Kind indexes Letters directly, so the letters must follow the order of the enum and
// Kind must lie in 0 to 5; a junk move may be passed only after the engine has accepted it.
std::string MoveText(int seat, const TCribMove& m) {
  static const char Letters[] = "dcpkmg";
  std::string t = std::to_string(seat) + Letters[m.Kind];
  if (m.Kind == mkDiscard) t += std::to_string(m.A) + "." + std::to_string(m.B);
  if (m.Kind == mkCut || m.Kind == mkPlay || m.Kind == mkClaim) t += std::to_string(m.A);
  return t + ",";
}

// Fields that a refused move must leave alone.
struct TSnapshot {
  int Hash;
  std::size_t MovesLength;  // the record only ever grows
  int EventNo;
  std::array<int, 4> Scores;
  int ShowIndex;
  int HandNo;
  bool operator==(const TSnapshot&) const = default;
};

TSnapshot Snap(const TCribGame& g) {
  return {g.StateHash(), g.Moves.size(), g.EventNo, g.Scores, g.ShowIndex, g.HandNo};
}

class GameChecker {
 public:
  // G refers to the live game, which must outlive the checker, while Scores is a copy that later
  // scores are measured against.
  explicit GameChecker(const TCribGame& g) : G(g) { Scores = g.Scores; }

  // Every card is in exactly one place: a hand, the crib, the undealt part
  // of the deck (the starter included) or, during the play, on the table.
  void CheckCards() const {
    int seen[52] = {};
    for (int s = 0; s < G.Players; ++s)
      for (int k = 0; k < G.HandCount[s]; ++k) ++seen[G.Hands[s][k]];
    for (int k = 0; k < G.CribCount; ++k) ++seen[G.Crib[k]];
    for (int k = G.DeckPos; k < 52; ++k) ++seen[G.Deck[k]];
    // By the show the played cards are back in the hands, so counting Played as well would find
    // them twice.
    if (!Shown) {
      for (const int c : Played) ++seen[c];
    }
    for (int c = 0; c < 52; ++c) ASSERT_EQ(seen[c], 1) << CardName(c) << " " << G.Moves;
  }

  void BeforeMove(int seat, const TCribMove& m) {
    // The card is read now because an accepted play takes it out of the hand. The bounds come
    // first since a junk move may name a seat or index that does not exist.
    if (m.Kind == mkPlay && G.Phase == phPlay && seat >= 0 && seat < 4 && m.A >= 0 &&
        m.A < G.HandCount[seat])
      Candidate = G.Hands[seat][m.A];
    else
      Candidate = NoCard;
    HandNo = G.HandNo;
    // Asked before the move, as the answer may differ afterwards. AfterMove expects an event from
    // a continue only if muggins was open here.
    LetGo = m.Kind == mkContinue && G.MugginsOpen();
  }

  void AfterMove(int seat, const TCribMove& m, std::size_t movesBefore, int eventBefore) {
    ASSERT_EQ(G.Moves.substr(movesBefore), MoveText(seat, m));
    // Moving the show on is the one move that raises no event.
    const bool silentContinue = m.Kind == mkContinue && !LetGo;
    if (silentContinue) {
      ASSERT_EQ(G.EventNo, eventBefore);
    } else {
      ASSERT_GT(G.EventNo, eventBefore);
    }
    // Must come before the push below: once a new hand is dealt, the old played cards are back in
    // the deck.
    if (G.HandNo != HandNo) {
      Played.clear();
      Shown = false;
    }
    if (m.Kind == mkPlay && G.HandNo == HandNo) Played.push_back(Candidate);
    // A count that wins ends the game without the show ever waiting.
    const bool counted = G.LastScoreReason == "the hand" || G.LastScoreReason == "the crib";
    if (G.Phase == phShow || (G.IsOver() && counted)) Shown = true;
    CheckState();
  }

  void CheckState() {
    CheckCards();
    for (int side = 0; side < 4; ++side) {
      ASSERT_GE(G.Scores[side], Scores[side]) << "a score went down";
      ASSERT_LE(G.Scores[side], G.Target);
      ASSERT_LE(G.PrevScores[side], G.Scores[side]);
      if (side >= G.SideCount()) {
        ASSERT_EQ(G.Scores[side], 0);
      }
    }
    // Updated after the comparison, so the next call measures against the scores of this one.
    Scores = G.Scores;
    if (G.Phase == phShow) {
      ASSERT_EQ(G.CribCount, 4);
      for (int s = 0; s < G.Players; ++s) {
        ASSERT_EQ(G.HandCount[s], 4);
      }
      if (!G.Muggins) {
        ASSERT_EQ(G.Claimed, G.ShowScore.Total);
        ASSERT_FALSE(G.MugginsOpen());
      }
    }
    if (G.IsOver()) {
      ASSERT_GE(G.Winner, 0);
      // The winner stands exactly on the target: with a target of 61, a side on 59 that scores 6
      // ends at 61, not 65.
      ASSERT_EQ(G.Scores[G.Winner], G.Target);
      for (int side = 0; side < G.SideCount(); ++side) {
        if (side != G.Winner) {
          ASSERT_LT(G.Scores[side], G.Target);
        }
      }
      // The checks below need a game that still waits for a move.
      return;
    }
    ASSERT_EQ(G.Winner, -1);
    // The engine never waits on a seat that cannot move.
    const int who = G.WhoseTurn();
    ASSERT_TRUE(G.CanAct(who)) << "phase " << G.Phase << " seat " << who;
    if (G.Phase == phPlay) {
      ASSERT_TRUE(G.CanPlayAny(G.Turn));
    }
  }

 private:
  const TCribGame& G;
  std::array<int, 4> Scores{};
  std::vector<int> Played;
  bool Shown = false;
  int Candidate = NoCard;
  int HandNo = 0;
  bool LetGo = false;
};

// A move that is often illegal: any kind, any seat, any small argument.
TCribMove JunkMove(TRng& rng, int& seat) {
  // Seats run from -1 to 4, kinds from -1 to 6, A from -2 to 11 and B from -2 to 5, so values just
  // outside the valid ranges come up too.
  seat = Next(rng, 6) - 1;
  return TCribMove{Next(rng, 8) - 1, Next(rng, 14) - 2, Next(rng, 8) - 2};
}

void PlayAndCheck(const TConfig& c, int seed) {
  TCribGame g;
  g.NewGame(c.Players, c.Teams, c.Target, seed);
  g.Muggins = c.Muggins;
  TRng rng;
  SetSeed(rng, seed ^ 0x5bd1e995);
  GameChecker check(g);
  // An ASSERT leaves only the function it stands in; this wrapper makes a failure inside the
  // checker end the game loop as well.
  ASSERT_NO_FATAL_FAILURE(check.CheckState());
  int applied = 0;
  while (!g.IsOver()) {
    // Turns an endless game into a failure instead of a hang.
    ASSERT_LT(applied, 20000) << "the game does not end";
    int seat = 0;
    TCribMove move = JunkMove(rng, seat);
    const TSnapshot before = Snap(g);
    check.BeforeMove(seat, move);
    if (!g.ApplyMove(seat, move)) {
      ASSERT_TRUE(Snap(g) == before) << "a refused move changed the game";
      ASSERT_TRUE(RandomMove(g, rng, seat, move)) << "no legal move in phase " << g.Phase;
      // Noted afresh, because seat and move have been replaced and the notes still describe the
      // junk move.
      check.BeforeMove(seat, move);
      ASSERT_TRUE(g.ApplyMove(seat, move)) << MoveText(seat, move) << " in " << g.Moves;
    }
    ++applied;
    // The snapshot from before the junk move still serves, since a refusal was just shown to
    // change nothing.
    ASSERT_NO_FATAL_FAILURE(check.AfterMove(seat, move, before.MovesLength, before.EventNo));
  }

  // The record replays to the same game.
  const std::string record = g.RecordText();
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(record, found, find, moves)) << record;
  ASSERT_EQ(moves, applied);
  TCribGame replay;
  ASSERT_TRUE(ReplayRecord(record, replay, moves));
  ASSERT_EQ(replay.StateHash(), g.StateHash());
  ASSERT_EQ(replay.Scores, g.Scores);
  ASSERT_EQ(replay.Winner, g.Winner);
}

TEST(CribProperties, RandomGamesKeepEveryInvariantAndReplay) {
  const TConfig configs[] = {
      {2, false, 121, false}, {2, false, 121, true}, {2, false, 61, false}, {2, false, 61, true},
      {3, false, 121, false}, {3, false, 61, true},  {3, false, 121, true}, {4, false, 61, false},
      {4, false, 121, true},  {4, true, 121, false}, {4, true, 61, true},   {4, true, 121, true},
  };
  int games = 0;
  for (const TConfig& c : configs) {
    for (int k = 0; k < 100; ++k) {
      // For two players, target 61, muggins and k = 1 this gives 2000 + 7919 + 17 + 61 = 9997.
      // Teams is left out, so the four-player muggins games to 121 use the same seeds with and
      // without teams.
      const int seed = 1000 * c.Players + 7919 * k + (c.Muggins ? 17 : 0) + c.Target;
      ASSERT_NO_FATAL_FAILURE(PlayAndCheck(c, seed))
          << c.Players << (c.Teams ? " teams " : " ") << c.Target << " muggins " << c.Muggins
          << " seed " << seed;
      ++games;
    }
  }
  EXPECT_EQ(games, 1200);
}

}  // namespace
}  // namespace pegloft
