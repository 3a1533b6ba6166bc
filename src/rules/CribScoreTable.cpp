#include "rules/CribScoreTable.h"

#include "rules/CribScore.h"

namespace pegloft::scoretable {

namespace {

constexpr bool KeysAreDistinct() {
  std::array<bool, KeyCount> used{};
  int rows = 0;
  for (int a = 0; a < Ranks; ++a)
    for (int b = a; b < Ranks; ++b)
      for (int c = b; c < Ranks; ++c)
        for (int d = c; d < Ranks; ++d) {
          const int key = RankCodes[a] + RankCodes[b] + RankCodes[c] + RankCodes[d];
          if (used[key]) return false;
          used[key] = true;
          ++rows;
        }
  return rows == RowCount;
}
static_assert(KeysAreDistinct(), "two rank multisets would share a row");

constexpr uint32_t Pack(const THandScore& s) {
  return static_cast<uint32_t>(s.Fifteens) | static_cast<uint32_t>(s.Pairs) << 8 |
         static_cast<uint32_t>(s.Runs) << 16 |
         static_cast<uint32_t>(s.Fifteens + s.Pairs + s.Runs) << 24;
}

}  // namespace

TTables::TTables() : RowOf{}, Points{} {
  int row = 0;
  for (int a = 0; a < Ranks; ++a)
    for (int b = a; b < Ranks; ++b)
      for (int c = b; c < Ranks; ++c)
        for (int d = c; d < Ranks; ++d) {
          RowOf[RankCodes[a] + RankCodes[b] + RankCodes[c] + RankCodes[d]] =
              static_cast<uint16_t>(row * Ranks);
          // Four suits for four slots keep the hand's cards apart; the
          // starter may repeat one of them, which the rank counts allow.
          const THand4 hand{MakeCard(a, 0), MakeCard(b, 1), MakeCard(c, 2), MakeCard(d, 3)};
          THandScore s;
          for (int r = 0; r < Ranks; ++r) {
            ScoreHandDirect(hand, MakeCard(r, 0), false, s);
            Points[row * Ranks + r] = Pack(s);
          }
          ++row;
        }
}

// 101 is the first priority a program may use; nothing else here asks for
// one, so the table is complete before any other constructor could score.
__attribute__((init_priority(101))) const TTables Tables;

}  // namespace pegloft::scoretable

namespace pegloft {

int RankPoints(int r0, int r1, int r2, int r3, int r4) {
  const auto valid = [](int r) { return r >= 0 && r < scoretable::Ranks; };
  if (!valid(r0) || !valid(r1) || !valid(r2) || !valid(r3) || !valid(r4)) return 0;
  // The first thirteen cards are the clubs: card r has rank r.
  const auto& keys = scoretable::CardKeys;
  const uint32_t entry =
      scoretable::RankEntry(keys[r0], keys[r1], keys[r2], keys[r3], static_cast<uint32_t>(r4));
  return static_cast<int>(entry >> 24);
}

}  // namespace pegloft
