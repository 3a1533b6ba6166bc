// The Expert's discard. Far from the end: the best net expectation, worked
// out exactly. Near it, in two-player games: the discard with the best chance
// of winning, from the whole spread of its hand and crib points, his heels,
// the pegging to come (moved by what its keep pegs) and the chances after
// this deal.
#include <algorithm>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "ai/CribDiscard.h"
#include "ai/CribDiscardSpread.h"
#include "ai/CribExpert.h"

namespace pegloft {

namespace {

// Chances of the searching seat for each outcome of the show, with the
// play's points of each side moved by whole points (a keep that pegs more
// or less than the average deal), worked out once per decision and shared
// by the discards.
class TShiftedShow {
 public:
  TShiftedShow(const TWinChances& chances, int dealerScore, int poneScore, bool dealer,
               int dealerShift, int poneShift)
      : c_(chances),
        d_(dealerScore),
        p_(poneScore),
        dealer_(dealer),
        dealerShift_(dealerShift),
        poneShift_(poneShift) {
    cache_.assign(2 * ShowCap * (dealer ? DealerShowCap : ShowCap), -1);
  }

  // The seat's chance of winning when the cut is (or is not) a Jack and its
  // own hand and the crib make these points.
  double Chance(int heels, int hand, int crib) {
    const int key =
        dealer_ ? heels * DealerShowCap + hand + crib : (heels * ShowCap + hand) * ShowCap + crib;
    double& v = cache_[key];
    if (v < 0) v = dealer_ ? AsDealer(heels, hand + crib) : AsPone(heels, hand, crib);
    return v;
  }

 private:
  // The race in the play, then every way the play can end with nobody out,
  // each judged by after(points the dealer pegged, points the pone pegged).
  // A side whose points are moved up needs that much less to peg out.
  template <typename F>
  double ThroughThePlay(int d, bool dealerRace, F after) const {
    const int T = c_.Target();
    const int dealerNeed = T - d - dealerShift_, poneNeed = T - p_ - poneShift_;
    double v = dealerRace ? c_.Deals().DealerFirst(dealerNeed, poneNeed)
                          : c_.Deals().PoneFirst(dealerNeed, poneNeed);
    for (const TDealShares::TPegCell& peg : c_.Deals().Pegging) {
      const int a = std::max(0, peg.Dealer + dealerShift_);
      const int b = std::max(0, peg.Pone + poneShift_);
      if (d + a < T && p_ + b < T) v += peg.Chance * after(a, b);
    }
    return v;
  }
  // The dealer holds the hand and the crib: their sum is all that matters.
  double AsDealer(int heels, int show) const {
    const int d = d_ + 2 * heels;
    if (d >= c_.Target()) return 1;
    return ThroughThePlay(d, true,
                          [&](int a, int b) { return c_.DealerShowKnown(p_ + b, d + a + show); });
  }
  // The pone counts its hand first; the dealer's hand comes between it and
  // the crib.
  double AsPone(int heels, int hand, int crib) const {
    const int d = d_ + 2 * heels;
    if (d >= c_.Target()) return 0;
    return ThroughThePlay(
        d, false, [&](int a, int b) { return c_.PoneShowKnown(p_ + b + hand, d + a + crib); });
  }

  const TWinChances& c_;
  int d_, p_;
  bool dealer_;
  int dealerShift_, poneShift_;
  std::vector<double> cache_;
};

// The shown chances for every whole shift a decision needs, made on first use.
class TShowChances {
 public:
  TShowChances(const TWinChances& chances, int dealerScore, int poneScore, bool dealer)
      : c_(chances), d_(dealerScore), p_(poneScore), dealer_(dealer) {}

  TShiftedShow& Shifted(int dealerShift, int poneShift) {
    const auto key = std::make_pair(dealerShift, poneShift);
    auto it = shifted_.find(key);
    if (it == shifted_.end())
      it = shifted_.try_emplace(key, c_, d_, p_, dealer_, dealerShift, poneShift).first;
    return it->second;
  }
  bool Dealer() const { return dealer_; }

 private:
  const TWinChances& c_;
  int d_, p_;
  bool dealer_;
  std::map<std::pair<int, int>, TShiftedShow> shifted_;
};

double WinChance(const TDiscardSpread& spread, TShiftedShow& show) {
  double sum = 0;
  for (int heels = 0; heels < 2; ++heels)
    for (int hand = 0; hand < ShowCap; ++hand)
      for (int crib = 0; crib < ShowCap; ++crib) {
        const int64_t ways = spread.Ways[heels][hand][crib];
        if (ways > 0) sum += static_cast<double>(ways) * show.Chance(heels, hand, crib);
      }
  return sum / static_cast<double>(spread.Cases);
}

// A fractional shift of the play's points, as the two whole shifts around
// it weighted by nearness, for each side.
double WinChance(const TDiscardSpread& spread, TShowChances& show, const TPegShift& shift) {
  const double dealerShift = show.Dealer() ? shift.Own : shift.Other;
  const double poneShift = show.Dealer() ? shift.Other : shift.Own;
  const int d = static_cast<int>(std::floor(dealerShift));
  const int p = static_cast<int>(std::floor(poneShift));
  const double dw = dealerShift - d, pw = poneShift - p;
  double sum = 0;
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2; ++j) {
      const double weight = (i ? dw : 1 - dw) * (j ? pw : 1 - pw);
      if (weight > 0) sum += weight * WinChance(spread, show.Shifted(d + i, p + j));
    }
  return sum;
}

// The hand indices of the cards an option gives (b = -1 for one card).
void GivenIndices(const TDiscardAnalysis& analysis, int option, int& a, int& b) {
  const auto& given = analysis.Options[option].Given;
  a = b = -1;
  for (int c = 0; c < analysis.Held; ++c) {
    if (analysis.Cards[c] == given[0]) a = c;
    if (given[1] != NoCard && analysis.Cards[c] == given[1]) b = c;
  }
}

}  // namespace

std::array<double, 15> DiscardChances(const TDiscardAnalysis& analysis, int dealerScore,
                                      int poneScore, bool dealer, const TWinChances& chances,
                                      const TKeepPegCounts* keeps) {
  std::array<double, 15> out{};
  TShowChances show(chances, dealerScore, poneScore, dealer);
  const int* cards = analysis.Cards.data();
  for (int k = 0; k < analysis.Count; ++k) {
    int a, b;
    GivenIndices(analysis, k, a, b);
    TDiscardSpread spread;
    if (!SpreadDiscard(cards, analysis.Held, analysis.Players, a, b, spread)) continue;
    const TPegShift shift =
        keeps ? KeepPegShift(*keeps, dealer, analysis.Options[k].Kept) : TPegShift{};
    out[k] = WinChance(spread, show, shift);
  }
  return out;
}

void ExpertDiscard(const TCribGame& game, int seat, const TExpertModel& model, int& i, int& j) {
  i = -1;
  j = -1;
  if (seat < 0 || seat >= game.Players || game.HandCount[seat] != 4 + game.DiscardCount()) return;
  const int held = game.HandCount[seat];
  const int* cards = game.Hands[seat].data();
  const bool ownCrib = game.SideOf(game.Dealer) == game.SideOf(seat);
  TDiscardAnalysis analysis;
  if (!AnalyseDiscard(cards, held, game.Players, ownCrib, analysis)) return;
  // Options come in hand order (first index, then second), so the first of
  // equals is the one with the lower indices.
  int best = 0;
  const TWinChances* chances = NearTheEnd(game) ? model.ChancesFor(game) : nullptr;
  if (chances == nullptr) {
    for (int k = 1; k < analysis.Count; ++k)
      if (analysis.Options[k].NetSum > analysis.Options[best].NetSum) best = k;
  } else {
    const std::array<double, 15> chance =
        DiscardChances(analysis, game.Scores[game.Dealer], game.Scores[1 - game.Dealer],
                       seat == game.Dealer, *chances, model.KeepPegging);
    for (int k = 1; k < analysis.Count; ++k)
      if (chance[k] > chance[best]) best = k;
  }
  GivenIndices(analysis, best, i, j);
}

}  // namespace pegloft
