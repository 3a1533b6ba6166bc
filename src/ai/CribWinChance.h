// The chance of winning a two-player game from any pair of scores, worked out
// by dynamic programming over the positions from what deals score
// (TDealCounts). Every chance is the dealer's, with the scores as they stand
// at that moment of the deal; a score at the target has won.
#pragma once

#include <cstdint>
#include <vector>

#include "ai/CribDealCounts.h"

namespace pegloft {

// What deals score, as chances.
struct TDealShares {
  struct TPegCell {
    int Dealer, Pone;  // points pegged
    double Chance;
  };
  double Heels = 0;
  std::vector<TPegCell> Pegging;  // every outcome of the play that happens at all
  std::vector<double> PoneHand, DealerHand, Crib, DealerShow;

  explicit TDealShares(const TDealCounts& counts);
  // Chance that the side reaches its need in the play before the other
  // reaches its own; needs of PegCap or more are out of reach.
  double DealerFirst(int dealerNeed, int poneNeed) const;
  double PoneFirst(int dealerNeed, int poneNeed) const;

 private:
  std::vector<double> dealerFirst_, poneFirst_;
  std::vector<double> dealerAlone_, poneAlone_;  // the other side cannot reach its need
};

// The dealer's chance at the start of every deal: index dealer * target + pone.
std::vector<double> SolveWinTable(const TDealCounts& counts, int target);

// Chances stored as whole numbers out of WinScale, and back.
constexpr int WinScale = 65535;
std::vector<uint16_t> QuantizeWinTable(const std::vector<double>& table);
std::vector<double> ExpandWinTable(const uint16_t* table, int target);

class TWinChances {
 public:
  // dealStart: the dealer's chance at the start of every deal, as
  // SolveWinTable gives it (or as shipped); the chances within a deal follow
  // from it and the counts.
  TWinChances(const TDealCounts& counts, int target, std::vector<double> dealStart);

  int Target() const { return target_; }

  // The moments of a deal, in order.
  double DealStart(int dealer, int pone) const;   // before the cut
  double PlayStart(int dealer, int pone) const;   // his heels counted, the play to come
  double ShowStart(int dealer, int pone) const;   // the play over, the pone's hand next
  double DealerNext(int dealer, int pone) const;  // the dealer's hand and crib next
  double CribNext(int dealer, int pone) const;    // only the crib left

  // The dealer's chance once the play is over, when the dealer's own hand
  // and crib are known to make dealerAfter and the pone's hand is not known.
  double DealerShowKnown(int pone, int dealerAfter) const;
  // The pone's chance when the pone's hand has made poneAfter (below the
  // target) and the dealer stands at dealerAt with the crib counted, the
  // dealer's hand still to come.
  double PoneShowKnown(int poneAfter, int dealerAt) const;

  // What a deal scores.
  const TDealShares& Deals() const { return deals_; }

 private:
  int Index(int dealer, int pone) const { return dealer * target_ + pone; }
  // A chance for scores that may have reached the target.
  double Lookup(const std::vector<double>& table, int dealer, int pone) const;

  int target_;
  TDealShares deals_;
  std::vector<double> dealStart_, playStart_, showStart_, dealerNext_, cribNext_;
  std::vector<double> dealerShowKnown_, poneShowKnown_;
};

}  // namespace pegloft
