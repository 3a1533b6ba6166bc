#include "ai/CribDiscardSpread.h"

#include <vector>

#include "rules/CribScore.h"

namespace pegloft {

namespace {

constexpr int JackRank = 10;

bool ValidDiscard(const int* cards, int held, int players, int i, int j) {
  if (players < 2 || players > 4 || held != (players == 2 ? 6 : 5)) return false;
  std::array<bool, 52> seen{};
  for (int k = 0; k < held; ++k) {
    if (!ValidCard(cards[k]) || seen[cards[k]]) return false;
    seen[cards[k]] = true;
  }
  if (i < 0 || i >= held) return false;
  if (players == 2) return j >= 0 && j < held && j != i;
  return j == -1;
}

// The crib for one starter: `fill` cards from those still free. Ranks alone
// decide fifteens, pairs and runs, so each multiset of ranks is scored once
// and counted for every card set it stands for; only where a flush or his
// nobs could come in are the card sets scored one by one.
struct TCribFill {
  THand4 Crib{};
  int Given = 0;
  int Fill = 0;
  int Starter = NoCard;
  std::array<std::vector<int>, 13> Free;  // free cards by rank
  bool FlushPossible = false;
  int NobsSuitJack = NoCard;  // the Jack that would score his nobs, if free
  int BaseBonus = 0;          // his nobs from a given Jack
  std::array<int, 3> Ranks{};

  template <typename F>
  void EachRankDraw(int depth, int from, int64_t ways, F&& f) {
    if (depth == Fill) {
      f(ways);
      return;
    }
    for (int r = from; r < 13; ++r) {
      int same = 0;
      for (int m = 0; m < depth; ++m) same += Ranks[m] == r;
      const int free = static_cast<int>(Free[r].size());
      if (same >= free) continue;
      Ranks[depth] = r;
      EachRankDraw(depth + 1, r, ways * (free - same) / (same + 1), f);
    }
  }

  bool NeedsCards() const {
    if (FlushPossible) return true;
    if (NobsSuitJack == NoCard) return false;
    for (int m = 0; m < Fill; ++m)
      if (Ranks[m] == JackRank) return true;
    return false;
  }

  // Every card set with the drawn ranks, each scored in full.
  template <typename F>
  void EachCardSet(int depth, int from, F&& f) {
    if (depth == Fill) {
      f(ScoreHand(Crib, Starter, true).Total);
      return;
    }
    const auto& cards = Free[Ranks[depth]];
    const int start = depth > 0 && Ranks[depth - 1] == Ranks[depth] ? from : 0;
    for (int k = start; k < static_cast<int>(cards.size()); ++k) {
      Crib[Given + depth] = cards[k];
      EachCardSet(depth + 1, k + 1, f);
    }
  }
};

}  // namespace

bool SpreadDiscard(const int* cards, int held, int players, int i, int j, TDiscardSpread& spread) {
  spread = TDiscardSpread{};
  if (!ValidDiscard(cards, held, players, i, j)) return false;
  std::array<bool, 52> mine{};
  for (int k = 0; k < held; ++k) mine[cards[k]] = true;
  THand4 kept{};
  for (int k = 0, n = 0; k < held; ++k)
    if (k != i && k != j) kept[n++] = cards[k];

  TCribFill fill;
  fill.Given = j >= 0 ? 2 : 1;
  fill.Fill = 4 - fill.Given;
  fill.Crib[0] = cards[i];
  if (j >= 0) fill.Crib[1] = cards[j];
  const int givenSuit = CardSuit(cards[i]);
  const bool givenSuited = j < 0 || CardSuit(cards[j]) == givenSuit;

  for (int s = 0; s < 52; ++s) {
    if (mine[s]) continue;
    const int hand = ScoreHand(kept, s, false).Total;
    const int heels = CardRank(s) == JackRank;
    auto& row = spread.Ways[heels][hand];
    for (auto& free : fill.Free) free.clear();
    for (int c = 0; c < 52; ++c)
      if (!mine[c] && c != s) fill.Free[CardRank(c)].push_back(c);
    fill.Starter = s;
    const int suit = CardSuit(s);
    fill.FlushPossible = givenSuited && givenSuit == suit;
    const int jack = MakeCard(JackRank, suit);
    fill.BaseBonus = 0;
    for (int g = 0; g < fill.Given; ++g) fill.BaseBonus += fill.Crib[g] == jack;
    fill.NobsSuitJack = !mine[jack] && jack != s ? jack : NoCard;

    std::array<int, 5> ranks{};
    for (int g = 0; g < fill.Given; ++g) ranks[g] = CardRank(fill.Crib[g]);
    ranks[4] = CardRank(s);
    fill.EachRankDraw(0, 0, 1, [&](int64_t ways) {
      spread.Cases += ways;
      if (fill.NeedsCards()) {
        fill.EachCardSet(0, 0, [&](int crib) { ++row[crib]; });
        return;
      }
      for (int m = 0; m < fill.Fill; ++m) ranks[fill.Given + m] = fill.Ranks[m];
      row[RankPoints(ranks[0], ranks[1], ranks[2], ranks[3], ranks[4]) + fill.BaseBonus] += ways;
    });
  }
  return true;
}

}  // namespace pegloft
