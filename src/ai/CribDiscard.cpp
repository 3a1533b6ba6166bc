#include "ai/CribDiscard.h"

#include <algorithm>
#include <limits>

namespace pegloft {

namespace {

constexpr int Ranks = 13;
constexpr int JackRank = 10;

int64_t Choose(int n, int k) {
  if (k < 0 || k > n) return 0;
  int64_t c = 1;
  for (int i = 1; i <= k; ++i) c = c * (n - k + i) / i;  // exact at every step
  return c;
}

// The cards the player cannot see, counted by rank and by suit.
struct TUnseen {
  std::array<int, 52> Cards{};
  int Count = 0;
  std::array<int, Ranks> OfRank{};
  std::array<int, 4> OfSuit{};
  std::array<bool, 52> Has{};
};

TUnseen Unseen(const int* cards, int held) {
  std::array<bool, 52> mine{};
  for (int k = 0; k < held; ++k) mine[cards[k]] = true;
  TUnseen u;
  for (int c = 0; c < 52; ++c) {
    if (mine[c]) continue;
    u.Cards[u.Count++] = c;
    ++u.OfRank[CardRank(c)];
    ++u.OfSuit[CardSuit(c)];
    u.Has[c] = true;
  }
  return u;
}

// A multiset of ranks the unseen cards can make, with the number of card
// sets that have exactly those ranks.
struct TRankDraw {
  std::array<int, 4> Ranks{};
  int64_t Ways = 0;
};

// Every multiset of `size` ranks (1 to 4), each rank no more often than it
// has unseen cards, in increasing rank order.
int RankDraws(const TUnseen& u, int size, std::array<TRankDraw, 1820>& draws) {
  if (size < 1 || size > 4) return 0;
  int count = 0;
  std::array<int, 4> ranks{};  // non-decreasing, turned like an odometer
  while (true) {
    int64_t ways = 1;
    for (int i = 0; i < size;) {
      int j = i;
      while (j < size && ranks[j] == ranks[i]) ++j;
      ways *= Choose(u.OfRank[ranks[i]], j - i);
      i = j;
    }
    if (ways > 0) draws[count++] = {ranks, ways};
    int k = size - 1;
    while (k >= 0 && ranks[k] == Ranks - 1) --k;
    if (k < 0) return count;
    ++ranks[k];
    for (int m = k + 1; m < size; ++m) ranks[m] = ranks[k];
  }
}

// The kept hand over every starter: the sum of its show, its least and most.
void ScoreKept(TDiscardValue& v, const TUnseen& u) {
  v.HandMin = std::numeric_limits<int>::max();
  v.HandMax = 0;
  THandScore s;
  for (int k = 0; k < u.Count; ++k) {
    ScoreHand(v.Kept, u.Cards[k], false, s);
    v.HandSum += s.Total;
    v.HandMin = std::min(v.HandMin, s.Total);
    v.HandMax = std::max(v.HandMax, s.Total);
  }
}

// The crib's show summed over every starter s and every set X of `fill`
// cards from the unseen cards other than s. The shares of the show add up,
// so each is summed on its own:
// - fifteens, pairs and runs see only ranks: every multiset M of fill + 1
//   unseen ranks stands for its Ways card sets, each of which is fill + 1
//   (starter, X) pairs;
// - a flush of five needs the given cards, X and s all of one suit;
// - nobs needs a Jack in the crib whose suit the starter has.
int64_t CribSum(const TDiscardValue& v, int given, const TUnseen& u, int fill,
                const std::array<TRankDraw, 1820>& draws, int drawCount) {
  const int n = fill + 1;
  std::array<int, 5> ranks{};
  for (int g = 0; g < given; ++g) ranks[g] = CardRank(v.Given[g]);
  int64_t rankSum = 0;
  for (int d = 0; d < drawCount; ++d) {
    for (int i = 0; i < n; ++i) ranks[given + i] = draws[d].Ranks[i];
    rankSum += draws[d].Ways * RankPoints(ranks[0], ranks[1], ranks[2], ranks[3], ranks[4]);
  }
  int64_t sum = rankSum * n;

  const int suit = CardSuit(v.Given[0]);
  if (given == 1 || CardSuit(v.Given[1]) == suit) sum += 5 * n * Choose(u.OfSuit[suit], n);

  for (int t = 0; t < 4; ++t) {
    const int jack = MakeCard(JackRank, t);
    if (jack == v.Given[0] || (given == 2 && jack == v.Given[1])) {
      sum += u.OfSuit[t] * Choose(u.Count - 1, fill);  // any starter of its suit
    } else if (u.Has[jack]) {
      // The Jack among X, the starter another card of its suit.
      sum += (u.OfSuit[t] - 1) * Choose(u.Count - 2, fill - 1);
    }
  }
  return sum;
}

bool ValidHand(const int* cards, int held, int players) {
  if (players < 2 || players > 4 || held != (players == 2 ? 6 : 5)) return false;
  std::array<bool, 52> seen{};
  for (int k = 0; k < held; ++k) {
    if (!ValidCard(cards[k]) || seen[cards[k]]) return false;
    seen[cards[k]] = true;
  }
  return true;
}

}  // namespace

bool AnalyseDiscard(const int* cards, int held, int players, bool ownCrib,
                    TDiscardAnalysis& analysis) {
  analysis = TDiscardAnalysis{};
  if (!ValidHand(cards, held, players)) return false;
  analysis.Players = players;
  analysis.OwnCrib = ownCrib;
  analysis.Held = held;
  std::copy(cards, cards + held, analysis.Cards.begin());

  const TUnseen u = Unseen(cards, held);
  const int given = held - 4;
  const int fill = 4 - given;  // crib cards the others (and the deck) add
  analysis.HandCases = u.Count;
  analysis.CribCases = u.Count * Choose(u.Count - 1, fill);
  analysis.Denominator = analysis.CribCases;  // a multiple of HandCases
  const int64_t handScale = analysis.Denominator / analysis.HandCases;

  std::array<TRankDraw, 1820> draws;
  const int drawCount = RankDraws(u, fill + 1, draws);

  auto add = [&](int i, int j) {
    TDiscardValue& v = analysis.Options[analysis.Count++];
    v.Given = {cards[i], j >= 0 ? cards[j] : NoCard};
    for (int k = 0, kept = 0; k < held; ++k)
      if (k != i && k != j) v.Kept[kept++] = cards[k];
    ScoreKept(v, u);
    v.CribSum = CribSum(v, given, u, fill, draws, drawCount);
    v.NetSum = v.HandSum * handScale + (ownCrib ? v.CribSum : -v.CribSum);
    v.Hand = static_cast<double>(v.HandSum) / analysis.HandCases;
    v.Crib = static_cast<double>(v.CribSum) / analysis.CribCases;
    v.Net = static_cast<double>(v.NetSum) / analysis.Denominator;
  };
  for (int i = 0; i < held; ++i) {
    if (given == 1) add(i, -1);
    for (int j = i + 1; given == 2 && j < held; ++j) add(i, j);
  }
  return true;
}

void SortByNet(TDiscardAnalysis& analysis) {
  std::stable_sort(
      analysis.Options.begin(), analysis.Options.begin() + analysis.Count,
      [](const TDiscardValue& a, const TDiscardValue& b) { return a.NetSum > b.NetSum; });
}

int FindDiscard(const TDiscardAnalysis& analysis, int a, int b) {
  for (int k = 0; k < analysis.Count; ++k) {
    const auto& g = analysis.Options[k].Given;
    if ((g[0] == a && g[1] == b) || (g[0] == b && g[1] == a)) return k;
  }
  return -1;
}

}  // namespace pegloft
