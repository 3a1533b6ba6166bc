#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "RulesTestUtil.h"
#include "rules/CribProof.h"

namespace pegloft {
namespace {

using testing::RandomMove;

TEST(CribProof, SplitTextKeepsEmptyPiecesAndHonoursTheMaximum) {
  struct Case {
    const char* text;
    int maximum;
    std::vector<std::string> pieces;
  };
  const Case cases[] = {
      {"a,b,", 10, {"a", "b", ""}}, {"", 10, {""}},      {",,", 10, {"", "", ""}},
      {"a,b,c,d", 2, {"a", "b"}},   {"abc", 1, {"abc"}}, {"a,b", 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> pieces;
    const int n = SplitText(c.text, ',', pieces, c.maximum);
    EXPECT_EQ(n, static_cast<int>(c.pieces.size())) << c.text;
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.end()), c.pieces) << c.text;
  }
}

TEST(CribProof, ParseNumberAcceptsSignedDecimalsThatFit) {
  struct Case {
    const char* text;
    bool ok;
    int value;
  };
  const Case cases[] = {
      {"0", true, 0},
      {"17", true, 17},
      {"-1", true, -1},
      {"+7", true, 7},
      {"007", true, 7},
      {"2147483647", true, 2147483647},
      {"-2147483648", true, -2147483647 - 1},
      {"-999998", true, -999998},
      {"-999999", false, 0},     // the conversion's failure marker
      {"2147483648", false, 0},  // does not fit 32 bits
      {"-2147483649", false, 0},
      {"99999999999", false, 0},   // eleven digits, too large
      {"000000000001", false, 0},  // twelve characters
      {"", false, 0},
      {"-", false, 0},
      {"+", false, 0},
      {"1a", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"0x10", false, 0},
      {"$10", false, 0},
      {"--1", false, 0},
      {"1.5", false, 0},
  };
  for (const Case& c : cases) {
    int v = 12345;
    EXPECT_EQ(ParseNumber(c.text, v), c.ok) << '"' << c.text << '"';
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(CribProof, ParseMoveReadsEveryLetter) {
  struct Case {
    const char* text;
    bool ok;
    int seat, kind, a, b;
  };
  const Case cases[] = {
      {"0d1.2", true, 0, mkDiscard, 1, 2},
      {"3d4.-1", true, 3, mkDiscard, 4, -1},
      {"1c17", true, 1, mkCut, 17, -1},
      {"2p0", true, 2, mkPlay, 0, -1},
      {"3k", true, 3, mkContinue, 0, -1},
      {"1m29", true, 1, mkClaim, 29, -1},
      {"0m-5", true, 0, mkClaim, -5, -1},  // the engine refuses it, not the reader
      {"0g", true, 0, mkMuggins, 0, -1},
      {"0d1.2.3", false, 0, 0, 0, 0},
      {"0d.2", false, 0, 0, 0, 0},
      {"0d1.", false, 0, 0, 0, 0},
      {"0d12", false, 0, 0, 0, 0},
      {"0k1", false, 0, 0, 0, 0},
      {"0g0", false, 0, 0, 0, 0},
      {"0c", false, 0, 0, 0, 0},
      {"0p", false, 0, 0, 0, 0},
      {"0p1,", false, 0, 0, 0, 0},
      {"4p0", false, 0, 0, 0, 0},
      {"9p0", false, 0, 0, 0, 0},
      {"-p0", false, 0, 0, 0, 0},
      {"0x1", false, 0, 0, 0, 0},
      {"0P1", false, 0, 0, 0, 0},
      {"0", false, 0, 0, 0, 0},
      {"", false, 0, 0, 0, 0},
      {"0m-999999", false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    int seat = -7;
    TCribMove move{9, 9, 9};
    EXPECT_EQ(ParseMove(c.text, seat, move), c.ok) << '"' << c.text << '"';
    if (!c.ok) continue;
    EXPECT_EQ(seat, c.seat) << c.text;
    EXPECT_EQ(move.Kind, c.kind) << c.text;
    EXPECT_EQ(move.A, c.a) << c.text;
    EXPECT_EQ(move.B, c.b) << c.text;
  }
}

// A record of random play from the given settings, moves capped.
std::string RandomRecord(int players, bool teams, int target, bool muggins, int seed,
                         int maxMoves = 100000) {
  TCribGame g;
  g.NewGame(players, teams, target, seed);
  g.Muggins = muggins;
  TRng rng;
  SetSeed(rng, seed * 7 + 1);
  testing::PlayRandom(g, rng, maxMoves);
  return g.RecordText();
}

bool Valid(const std::string& record, int* moves = nullptr) {
  bool found = false;
  TPerfectFind find;
  int n = -1;
  const bool ok = CheckRecord(record, found, find, n);
  if (moves != nullptr) *moves = n;
  return ok;
}

TEST(CribProof, RecordEnvelope) {
  const std::string game = RandomRecord(2, false, 121, false, 77, 40);
  const std::string moves = game.substr(game.find(':') + 1);
  ASSERT_EQ(std::count(moves.begin(), moves.end(), ','), 40);
  struct Case {
    std::string record;
    bool ok;
  };
  std::string doubled = moves;
  for (std::size_t at = doubled.find(','); at != std::string::npos; at = doubled.find(',', at + 2))
    doubled.insert(at, ",");
  const Case cases[] = {
      {"5.2.0.121.0:", true},
      {"-5.4.1.61.1:", true},
      {"77.2.0.121.0:" + moves, true},
      {"77.2.0.121.0:" + doubled, true},                            // empty pieces skipped
      {"77.2.0.121.0:" + moves.substr(0, moves.size() - 1), true},  // no final comma
      {"77.2.0.121.0:," + moves, true},
      {"77.2.0.121.0:" + moves + "0z,", false},
      {"78.2.0.121.0:" + moves, false},  // another seed deals other cards
      {"5.2.0.121:", false},
      {"5.2.0.121.0.0:", false},
      {"5.3.1.121.0:", false},
      {"5.2.0.100.0:", false},
      {"5.1.0.121.0:", false},
      {"5.5.0.121.0:", false},
      {"5.2.2.121.0:", false},
      {"5.2.0.121.2:", false},
      {"5.2.0.121.x:", false},
      {"5.2.0..121:", false},
      {":5.2.0.121.0", false},
      {"5.2.0.121.0", false},
      {"", false},
      {"5.2.0.121.0:4p0,", false},
      {"5.2.0.121.0: 0d0.1,", false},
  };
  for (const Case& c : cases) EXPECT_EQ(Valid(c.record), c.ok) << c.record;
  int n = 0;
  ASSERT_TRUE(Valid("77.2.0.121.0:" + doubled, &n));
  EXPECT_EQ(n, 40);
}

TEST(CribProof, SeatsBeyondThePlayersAndMovesAfterTheEndAreInvalid) {
  const std::string two = RandomRecord(2, false, 61, false, 11);
  int n = 0;
  ASSERT_TRUE(Valid(two, &n));
  ASSERT_GT(n, 20);
  // Any further move after the game ended, even a well-formed one.
  EXPECT_FALSE(Valid(two + "0k,"));
  EXPECT_FALSE(Valid(two + "1p0,"));
  // A seat digit 2 or 3 in a two-player record, as the very first move.
  const std::string head = two.substr(0, two.find(':') + 1);
  for (const char* m : {"2d0.1,", "3d0.1,"}) EXPECT_FALSE(Valid(head + m)) << m;
  EXPECT_TRUE(Valid(head + "0d0.1,"));
}

TEST(CribProof, PieceLimit) {
  const std::string head = "5.2.0.121.0:";
  // 4000 pieces (empty ones included) are accepted, 4001 are not.
  EXPECT_TRUE(Valid(head + std::string(3999, ',')));
  EXPECT_FALSE(Valid(head + std::string(4000, ',')));
  std::string moves = RandomRecord(2, false, 121, false, 5, 10);
  moves = moves.substr(moves.find(':') + 1);
  int n = 0;
  // The same ten moves behind 3990 empty pieces: 4000 pieces with the
  // final empty one, still inside the limit; one more comma is over it.
  const std::string seedHead = RandomRecord(2, false, 121, false, 5, 0);
  EXPECT_TRUE(Valid(seedHead + std::string(3989, ',') + moves, &n));
  EXPECT_EQ(n, 10);
  EXPECT_FALSE(Valid(seedHead + std::string(3990, ',') + moves));
}

// A seed whose first deal lets a seat keep 5 5 5 J with the Five of the
// Jack's suit still in the deck (or, for the crib, lets the discards make
// it), with the moves that make the 29 happen.
struct TPerfectDeal {
  int Seed = 0;
  int Seat = 0;
  int Discards[4][2] = {};
  int CutIndex = 0;
};

bool FindPerfectDeal(int players, bool crib, TPerfectDeal& out) {
  for (int seed = 1; seed < 2000000; ++seed) {
    TCribGame g;
    g.NewGame(players, false, 121, seed);
    for (int suit = 0; suit < 4; ++suit) {
      const int jack = MakeCard(10, suit);
      const int five = MakeCard(4, suit);
      int cut = -1;
      for (int k = g.DeckPos; k < 52; ++k)
        if (g.Deck[k] == five) cut = k - g.DeckPos;
      if (cut < 0) continue;
      const auto wanted = [&](int c) { return c == jack || (CardRank(c) == 4 && c != five); };
      if (!crib) {
        for (int s = 0; s < players; ++s) {
          int keep = 0;
          int d = 0;
          int disc[2] = {-1, -1};
          for (int k = 0; k < g.HandCount[s]; ++k) {
            if (wanted(g.Hands[s][k]))
              ++keep;
            else if (d < 2)
              disc[d++] = k;
          }
          if (keep != 4) continue;
          out = TPerfectDeal{seed, s, {}, cut};
          for (int t = 0; t < players; ++t) {
            out.Discards[t][0] = t == s ? disc[0] : 0;
            out.Discards[t][1] = t == s ? disc[1] : (g.DiscardCount() == 2 ? 1 : -1);
          }
          return true;
        }
      } else if (players == 2) {
        int picks[2][2];
        int counts[2] = {0, 0};
        for (int s = 0; s < 2; ++s)
          for (int k = 0; k < 6; ++k)
            if (wanted(g.Hands[s][k]) && counts[s] < 3) picks[s][std::min(counts[s]++, 1)] = k;
        if (counts[0] != 2 || counts[1] != 2) continue;
        out = TPerfectDeal{
            seed, g.Dealer, {{picks[0][0], picks[0][1]}, {picks[1][0], picks[1][1]}}, cut};
        return true;
      }
    }
  }
  return false;
}

// Makes the perfect deal's moves, then plays on at random to the show.
std::string PerfectRecord(int players, const TPerfectDeal& deal, bool muggins, int claim) {
  TCribGame g;
  g.NewGame(players, false, 121, deal.Seed);
  g.Muggins = muggins;
  for (int s = 0; s < players; ++s)
    EXPECT_TRUE(g.Discard(s, deal.Discards[s][0], deal.Discards[s][1]));
  EXPECT_TRUE(g.Cut(g.FirstSeat(), deal.CutIndex));
  TRng rng;
  SetSeed(rng, deal.Seed);
  int seat = 0;
  TCribMove move;
  while (g.HandNo == 1 && RandomMove(g, rng, seat, move)) {
    if (move.Kind == mkClaim) move.A = g.ShowScore.Total == 29 ? claim : g.ShowScore.Total;
    EXPECT_TRUE(g.ApplyMove(seat, move));
  }
  return g.RecordText();
}

TEST(CribProof, FindsAPerfectHand) {
  for (const int players : {2, 3, 4}) {
    TPerfectDeal deal;
    ASSERT_TRUE(FindPerfectDeal(players, false, deal)) << players;
    for (const bool muggins : {false, true}) {
      // With muggins the position counts whatever is claimed for it.
      const std::string record = PerfectRecord(players, deal, muggins, muggins ? 20 : 0);
      bool found = false;
      TPerfectFind find;
      int moves = 0;
      ASSERT_TRUE(CheckRecord(record, found, find, moves)) << record;
      ASSERT_TRUE(found) << record;
      TCribGame g;
      g.NewGame(players, false, 121, deal.Seed);
      EXPECT_EQ(find.Seed, deal.Seed);
      EXPECT_EQ(find.Players, players);
      EXPECT_EQ(find.HandNo, 1);
      EXPECT_FALSE(find.IsCrib);
      EXPECT_EQ(find.ShowSeat, deal.Seat);
      EXPECT_EQ(find.ShowIndex, (deal.Seat - g.Dealer - 1 + players) % players);
      const THand4 hand{find.Hand[0], find.Hand[1], find.Hand[2], find.Hand[3]};
      EXPECT_EQ(ScoreHand(hand, find.Hand[4], false).Total, 29);
      EXPECT_EQ(CardRank(find.Hand[4]), 4);
      EXPECT_TRUE(std::is_sorted(hand.begin(), hand.end(), CardLess)) << "as the engine held them";

      // The 29 appears with the move that brings the show to its position:
      // every shorter prefix finds nothing.
      std::size_t cut = record.find(':') + 1;
      bool f = false;
      while (!f) {
        cut = record.find(',', cut) + 1;
        ASSERT_NE(cut, 0u);
        int m = 0;
        ASSERT_TRUE(CheckRecord(record.substr(0, cut), f, find, m));
      }
      TCribGame at;
      int m = 0;
      ASSERT_TRUE(ReplayRecord(record.substr(0, cut), at, m));
      EXPECT_EQ(at.Phase, phShow);
      EXPECT_EQ(at.ShowIndex, find.ShowIndex);
      EXPECT_EQ(at.Claimed, muggins ? -1 : 29);
      // One bad move at the end spoils the whole proof.
      EXPECT_FALSE(CheckRecord(record + "0z,", found, find, moves));
      EXPECT_FALSE(found);
    }
  }
}

TEST(CribProof, FindsAPerfectCrib) {
  TPerfectDeal deal;
  ASSERT_TRUE(FindPerfectDeal(2, true, deal));
  const std::string record = PerfectRecord(2, deal, false, 0);
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(record, found, find, moves));
  ASSERT_TRUE(found) << record;
  EXPECT_TRUE(find.IsCrib);
  EXPECT_EQ(find.ShowIndex, 2);
  EXPECT_EQ(find.ShowSeat, deal.Seat);
  // The crib's cards in the order they arrived: the first seat's two, then
  // the second's.
  TCribGame g;
  g.NewGame(2, false, 121, deal.Seed);
  EXPECT_EQ(find.Hand[0], g.Hands[0][deal.Discards[0][0]]);
  EXPECT_EQ(find.Hand[3], g.Hands[1][deal.Discards[1][1]]);
}

// A game to 61 whose dealer counts a 29 that takes him out: the automatic
// count ends the game at once. The proof is still found.
TEST(CribProof, FindsAPerfectHandThatWinsTheGame) {
  const std::string record = testing::WinningPerfectRecord;
  TCribGame g;
  int applied = 0;
  ASSERT_TRUE(ReplayRecord(record, g, applied));
  ASSERT_EQ(g.Phase, phOver);
  ASSERT_EQ(g.LastScoreReason, "the hand");
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  ASSERT_TRUE(CheckRecord(record, found, find, moves));
  EXPECT_EQ(moves, applied);
  ASSERT_TRUE(found);
  EXPECT_EQ(find.HandNo, 5);
  EXPECT_EQ(find.ShowIndex, 1);  // the dealer's own hand
  EXPECT_EQ(find.ShowSeat, g.Dealer);
  EXPECT_EQ(find.ShowSeat, g.Winner);
  EXPECT_FALSE(find.IsCrib);
}

}  // namespace
}  // namespace pegloft
