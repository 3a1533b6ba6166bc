// Whole multi-deal games pinned move by move: the state hash after every
// move was computed once from this engine (which agrees with an independent
// replay) and written down here. Online play compares this hash with the
// server's after every move, so any change in who deals, who is due or what
// is scored shows up as a different trace.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "RulesTestUtil.h"

namespace pegloft {
namespace {

struct TTrace {
  int Moves = 0;
  // FNV-1a over the state hash after every move, in order.
  std::uint64_t Digest = 14695981039346656037ull;
  // The state hash right after each new deal (the move that dealt it), so a
  // difference is easy to place.
  std::vector<int> DealHashes;
  std::vector<int> Dealers;  // the dealer of each deal
  std::array<int, 4> Scores{};
  bool operator==(const TTrace&) const = default;
};

void PrintTo(const TTrace& t, std::ostream* os) {
  *os << "{" << t.Moves << ", " << t.Digest << "ull, {";
  for (const int h : t.DealHashes) *os << h << ", ";
  *os << "}, {";
  for (const int d : t.Dealers) *os << d << ", ";
  *os << "}, {" << t.Scores[0] << ", " << t.Scores[1] << ", " << t.Scores[2] << ", " << t.Scores[3]
      << "}}";
}

// A seeded random game (short claims, muggins and letting go included).
TTrace Play(int players, bool teams, int target, bool muggins, int seed) {
  TCribGame g;
  g.NewGame(players, teams, target, seed);
  g.Muggins = muggins;
  TRng rng;
  SetSeed(rng, seed ^ 0x5a5a);
  TTrace t;
  t.Dealers.push_back(g.Dealer);
  int seat = 0;
  TCribMove move;
  while (t.Moves < 100000 && testing::RandomMove(g, rng, seat, move)) {
    const int hand = g.HandNo;
    if (!g.ApplyMove(seat, move)) break;
    ++t.Moves;
    const auto h = static_cast<std::uint32_t>(g.StateHash());
    for (int b = 0; b < 4; ++b) t.Digest = (t.Digest ^ ((h >> (8 * b)) & 0xff)) * 1099511628211ull;
    if (g.HandNo != hand) {
      t.DealHashes.push_back(g.StateHash());
      t.Dealers.push_back(g.Dealer);
    }
  }
  EXPECT_TRUE(g.IsOver()) << "seed " << seed;
  t.Scores = g.Scores;
  return t;
}

TEST(EngineTrace, WholeGamesFollowTheirPinnedHashes) {
  const struct {
    const char* Name;
    int Players;
    bool Teams;
    int Target;
    bool Muggins;
    int Seed;
    TTrace Want;
  } cases[] = {
      {"two players to 121",
       2,
       false,
       121,
       false,
       77,
       {165,
        9323013281129132294ull,
        {1513348337, 791710560, 1456666112, 1694473600, 420825187, 636376431, 2145025589,
         1616388213, 230442983, 1201173136, 287569203},
        {1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 0},
        {79, 121, 0, 0}}},
      {"two players to 61, muggins",
       2,
       false,
       61,
       true,
       4242,
       {123,
        7810361589341738010ull,
        {1658411059, 2136627703, 1892330800, 1208619397, 1178061339, 594904838},
        {1, 0, 1, 0, 1, 0, 1},
        {47, 61, 0, 0}}},
      {"three players, muggins",
       3,
       false,
       121,
       true,
       11656,
       {333,
        6231454514152917155ull,
        {287776054, 439911322, 690220207, 139781246, 2109336980, 411150298, 556029950, 439146695,
         59186267, 1896442606, 1114681774, 2104938043},
        {1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1},
        {121, 80, 103, 0}}},
      {"four players",
       4,
       false,
       121,
       false,
       2024,
       {360,
        10223685306111121902ull,
        {386310445, 84885810, 895193237, 1304951400, 541218120, 1381436196, 1701083272, 359514047,
         1637850909, 1839378876, 1686894443, 1417363572, 1909614249},
        {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0, 1},
        {85, 100, 115, 121}}},
      {"two teams, muggins",
       4,
       true,
       121,
       true,
       31337,
       {247,
        18052968515433878666ull,
        {1017477257, 1450533557, 390506298, 324971267, 132810859, 120158150, 1411164321},
        {1, 2, 3, 0, 1, 2, 3, 0},
        {121, 111, 0, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const TTrace got = Play(c.Players, c.Teams, c.Target, c.Muggins, c.Seed);
    EXPECT_GT(got.DealHashes.size(), 2u);  // several deals, so the dealer turned
    EXPECT_EQ(got, c.Want);
  }
}

}  // namespace
}  // namespace pegloft
