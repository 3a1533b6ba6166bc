// The Expert's play: every card it may play is tried against many imagined
// deals of the cards it cannot see, the rest of each play searched to its end
// with every hand open, and the card with the best average is played.
#include <algorithm>
#include <vector>

#include "ai/CribExpert.h"
#include "ai/CribOpponentHands.h"
#include "ai/CribPegSearch.h"
#include "ai/CribSeatView.h"

namespace pegloft {

namespace {

// Imagined deals per decision. Two players: the opponent's possible hands
// are enumerated by ranks and, when there are more, sampled by weight.
constexpr int MaxWorlds = 160;
// Three or four players: random deals, and a shorter look-ahead.
constexpr int MultiWorlds = 24;
constexpr int MultiPlies = 6;
// More plies than any play has: the search goes to its end.
constexpr int WholePlay = 64;

// The searching side's chance of winning, two players, once the play is
// over with both hands known and the crib to come.
struct TChanceJudge {
  const TWinChances* Chances = nullptr;
  int Side = 0;
  int DealerSide = 0;
  int Dealer = 0, Pone = 0;          // scores when the search began
  int DealerShow = 0, PoneShow = 0;  // the hands in this imagined deal
  double Leaf(const TPegPosition& pos) const {
    const int d = Dealer + pos.Gain[DealerSide];
    const int p = Pone + pos.Gain[1 - DealerSide];
    double v;
    if (p + PoneShow >= Chances->Target())
      v = 0;
    else if (d + DealerShow >= Chances->Target())
      v = 1;
    else
      v = Chances->CribNext(d + DealerShow, p + PoneShow);
    return Side == DealerSide ? v : 1 - v;
  }
  double Won(int side) const { return side == Side ? 1.0 : 0.0; }
};

void SetHand(TPegPosition& pos, int seat, const int* ranks, int n) {
  for (int k = 0; k < n; ++k) pos.Hand[seat][k] = MakeCard(ranks[k], 0);
  pos.Count[seat] = n;
}

int ShowOfRanks(const std::array<int, 4>& ranks, int starterRank) {
  return RankPoints(ranks[0], ranks[1], ranks[2], ranks[3], starterRank);
}

// Adds each root choice's value in one imagined deal, times its weight.
template <typename J>
void AddWorld(const TPegPosition& pos, const std::array<int, 4>& choices, int n, int side,
              const J& judge, int plies, double weight, std::array<double, 4>& sums) {
  for (int k = 0; k < n; ++k) {
    TPegPosition next = pos;
    PegPlay(next, choices[k]);
    sums[k] += weight * PegSearch(next, side, judge, plies - 1);
  }
}

// Two players: the opponent's hands enumerated or sampled.
void SearchTwo(const TCribGame& game, int seat, const TSeatView& view, const TExpertModel& model,
               const std::array<int, 4>& choices, int n, std::array<double, 4>& sums) {
  const int opp = 1 - seat;
  const int k = game.HandCount[opp];
  const std::vector<TRankHand> worlds =
      SampleHands(OpponentHands(view.Unseen, k, view.PlayedRanks[opp]), MaxWorlds);
  TPegPosition pos = PegPositionOf(game);
  std::array<int, 4> mine{};
  for (int c = 0; c < game.HandCount[seat]; ++c) mine[c] = CardRank(game.Hands[seat][c]);
  SetHand(pos, seat, mine.data(), game.HandCount[seat]);

  const TWinChances* chances = NearTheEnd(game) ? model.ChancesFor(game) : nullptr;
  TChanceJudge chance;
  const int starterRank = CardRank(game.Starter);
  if (chances) {
    chance.Chances = chances;
    chance.Side = seat;
    chance.DealerSide = game.Dealer;
    chance.Dealer = game.Scores[game.Dealer];
    chance.Pone = game.Scores[1 - game.Dealer];
    const int myShow = ScoreHand(game.Kept[seat], game.Starter, false).Total;
    (seat == game.Dealer ? chance.DealerShow : chance.PoneShow) = myShow;
  }
  const TPegPointsJudge points{seat, 2};
  for (const TRankHand& w : worlds) {
    SetHand(pos, opp, w.Ranks.data(), k);
    if (chances) {
      std::array<int, 4> keep{};
      int m = 0;
      for (int r = 0; r < 13; ++r)
        for (int c = 0; c < view.PlayedRanks[opp][r] && m < 4; ++c) keep[m++] = r;
      for (int c = 0; c < k && m < 4; ++c) keep[m++] = w.Ranks[c];
      (opp == game.Dealer ? chance.DealerShow : chance.PoneShow) = ShowOfRanks(keep, starterRank);
      AddWorld(pos, choices, n, seat, chance, WholePlay, w.Weight, sums);
    } else {
      AddWorld(pos, choices, n, seat, points, WholePlay, w.Weight, sums);
    }
  }
}

// Three or four players: the other hands dealt at random from the unseen
// cards, each player's known plays set aside.
void SearchMany(const TCribGame& game, int seat, const TSeatView& view, TRng& rng,
                const std::array<int, 4>& choices, int n, std::array<double, 4>& sums) {
  TPegPosition pos = PegPositionOf(game);
  std::array<int, 4> mine{};
  for (int c = 0; c < game.HandCount[seat]; ++c) mine[c] = CardRank(game.Hands[seat][c]);
  SetHand(pos, seat, mine.data(), game.HandCount[seat]);
  std::vector<int> pool;
  for (int r = 0; r < 13; ++r)
    for (int c = 0; c < view.Unseen[r]; ++c) pool.push_back(r);
  const TPegPointsJudge judge{game.SideOf(seat), game.SideCount()};
  for (int w = 0; w < MultiWorlds; ++w) {
    int next = 0;
    for (int s = 0; s < game.Players; ++s) {
      if (s == seat) continue;
      std::array<int, 4> ranks{};
      for (int c = 0; c < game.HandCount[s] && next < static_cast<int>(pool.size()); ++c) {
        const int pick = next + Next(rng, static_cast<int>(pool.size()) - next);
        std::swap(pool[next], pool[pick]);
        ranks[c] = pool[next++];
      }
      SetHand(pos, s, ranks.data(), game.HandCount[s]);
    }
    AddWorld(pos, choices, n, judge.Side, judge, MultiPlies, 1.0, sums);
  }
}

}  // namespace

int ExpertPlay(const TCribGame& game, int seat, TRng& rng, const TExpertModel& model) {
  if (seat < 0 || seat >= game.Players || game.Phase != phPlay) return -1;
  // One choice per playable rank, in hand order: same ranks peg alike.
  std::array<int, 4> choices{};
  std::array<int, 4> index{};
  int n = 0;
  for (int k = 0; k < game.HandCount[seat] && n < 4; ++k) {
    const int rank = CardRank(game.Hands[seat][k]);
    if (!game.CanPlayCard(seat, k)) continue;
    if (std::find(choices.begin(), choices.begin() + n, rank) != choices.begin() + n) continue;
    choices[n] = rank;
    index[n++] = k;
  }
  if (n <= 1) return n == 1 ? index[0] : -1;
  const TSeatView view = SeeDeal(game, seat);
  std::array<double, 4> sums{};
  if (game.Players == 2)
    SearchTwo(game, seat, view, model, choices, n, sums);
  else
    SearchMany(game, seat, view, rng, choices, n, sums);
  int best = 0;
  for (int k = 1; k < n; ++k)
    if (sums[k] > sums[best]) best = k;
  return index[best];
}

}  // namespace pegloft
