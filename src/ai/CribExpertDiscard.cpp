// The Expert's discard. Far from the end: the best net expectation, worked
// out exactly. Near it, in two-player games: the discard with the best chance
// of winning, from the whole spread of its hand and crib points, his heels,
// the pegging to come and the chances after this deal.
#include <cmath>
#include <vector>

#include "ai/CribDiscard.h"
#include "ai/CribDiscardSpread.h"
#include "ai/CribExpert.h"

namespace pegloft {

namespace {

// Chances of the searching seat for each outcome of the show, worked out
// once per decision and shared by the fifteen discards.
class TShowChances {
 public:
  TShowChances(const TWinChances& chances, int dealerScore, int poneScore, bool dealer)
      : c_(chances), d_(dealerScore), p_(poneScore), dealer_(dealer) {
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
  template <typename F>
  double ThroughThePlay(int d, double race, F after) const {
    double v = race;
    for (const TDealShares::TPegCell& peg : c_.Deals().Pegging)
      if (d + peg.Dealer < c_.Target() && p_ + peg.Pone < c_.Target())
        v += peg.Chance * after(peg.Dealer, peg.Pone);
    return v;
  }
  // The dealer holds the hand and the crib: their sum is all that matters.
  double AsDealer(int heels, int show) const {
    const int T = c_.Target();
    const int d = d_ + 2 * heels;
    if (d >= T) return 1;
    return ThroughThePlay(d, c_.Deals().DealerFirst(T - d, T - p_),
                          [&](int a, int b) { return c_.DealerShowKnown(p_ + b, d + a + show); });
  }
  // The pone counts its hand first; the dealer's hand comes between it and
  // the crib.
  double AsPone(int heels, int hand, int crib) const {
    const int T = c_.Target();
    const int d = d_ + 2 * heels;
    if (d >= T) return 0;
    return ThroughThePlay(d, c_.Deals().PoneFirst(T - d, T - p_), [&](int a, int b) {
      return c_.PoneShowKnown(p_ + b + hand, d + a + crib);
    });
  }

  const TWinChances& c_;
  int d_, p_;
  bool dealer_;
  std::vector<double> cache_;
};

double WinChance(const TDiscardSpread& spread, TShowChances& show) {
  double sum = 0;
  for (int heels = 0; heels < 2; ++heels)
    for (int hand = 0; hand < ShowCap; ++hand)
      for (int crib = 0; crib < ShowCap; ++crib) {
        const int64_t ways = spread.Ways[heels][hand][crib];
        if (ways > 0) sum += static_cast<double>(ways) * show.Chance(heels, hand, crib);
      }
  return sum / static_cast<double>(spread.Cases);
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
                                      int poneScore, bool dealer, const TWinChances& chances) {
  std::array<double, 15> out{};
  TShowChances show(chances, dealerScore, poneScore, dealer);
  const int* cards = analysis.Cards.data();
  for (int k = 0; k < analysis.Count; ++k) {
    int a, b;
    GivenIndices(analysis, k, a, b);
    TDiscardSpread spread;
    out[k] = SpreadDiscard(cards, analysis.Held, analysis.Players, a, b, spread)
                 ? WinChance(spread, show)
                 : 0;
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
                       seat == game.Dealer, *chances);
    for (int k = 1; k < analysis.Count; ++k)
      if (chance[k] > chance[best]) best = k;
  }
  GivenIndices(analysis, best, i, j);
}

}  // namespace pegloft
