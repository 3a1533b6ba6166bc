/*
 * Turns counts of what deals score into the dealer's chance of winning from a pair of scores.
 * TDealShares makes the counts into shares of all deals, and TDealSteps holds the formula for each
 * moment of a deal, which reads the table of a later moment. SolveWinTable runs them from the
 * highest scores down to get the chances at the start of a deal. TWinChances takes such a table,
 * fills the moments within the deal backwards from it, and then answers from stored tables. The
 * deal changes hands, so reading the next deal's table swaps the two scores.
 */
#include "ai/CribWinChance.h"

#include <algorithm>
#include <cmath>

namespace pegloft {

namespace {

// With no deals counted the shares are all 0, which avoids a division by zero.
template <size_t N>
std::vector<double> Shares(const std::array<int64_t, N>& counts, int64_t total) {
  std::vector<double> out(N);
  for (size_t k = 0; k < N; ++k) out[k] = total > 0 ? static_cast<double>(counts[k]) / total : 0;
  return out;
}

std::vector<double> GridShares(const TPegGrid& grid, int64_t total) {
  std::vector<double> out(PegCap * PegCap);
  for (int a = 0; a < PegCap; ++a)
    for (int b = 0; b < PegCap; ++b)
      out[a * PegCap + b] = total > 0 ? static_cast<double>(grid[a][b]) / total : 0;
  return out;
}

// One step of a deal at a time. Every table is the dealer's chance, indexed
// dealer * target + pone, both below the target.
struct TDealSteps {
  int T;
  const TDealShares& S;

  int At(int d, int p) const { return d * T + p; }

  // The pone's hand counted: the dealer's hand and crib to come.
  double DealerNext(const std::vector<double>& deal, int d, int p) const {
    const std::vector<double>& show = S.DealerShow;
    double v = 0;
    // The pone deals next, so the scores swap places and the dealer's chance is 1 less the
    // table's. With T = 121, d = 118 and p = 100, a show of 3 wins outright, while a show of 2
    // reads 1 - deal[At(100, 120)].
    for (int s = 0; s < DealerShowCap; ++s)
      if (show[s] > 0) v += show[s] * (d + s >= T ? 1.0 : 1.0 - deal[At(p, d + s)]);
    return v;
  }
  // The play over: the pone's hand to come.
  double Show(const std::vector<double>& dealerNext, int d, int p) const {
    const std::vector<double>& hand = S.PoneHand;
    double v = 0;
    // Stops where the pone reaches the target: those hands win the game for the pone and add 0 to
    // the dealer's chance.
    for (int h = 0; h < ShowCap && p + h < T; ++h) v += hand[h] * dealerNext[At(d, p + h)];
    return v;
  }
  // His heels counted: the play to come.
  double Play(const std::vector<double>& show, int d, int p) const {
    // Outcomes in which a side gets home count here only, as the dealer's wins; the loop adds
    // those that leave both short. At d = 119 and T = 121 a cell with 2 dealer points is skipped
    // below.
    double v = S.DealerFirst(T - d, T - p);
    for (const TDealShares::TPegCell& cell : S.Pegging)
      if (d + cell.Dealer < T && p + cell.Pone < T)
        v += cell.Chance * show[At(d + cell.Dealer, p + cell.Pone)];
    return v;
  }
  // Before the cut.
  double Deal(const std::vector<double>& play, int d, int p) const {
    return S.Heels * (d + 2 >= T ? 1.0 : play[At(d + 2, p)]) + (1 - S.Heels) * play[At(d, p)];
  }
  // Only the crib to come.
  double CribNext(const std::vector<double>& deal, int d, int p) const {
    const std::vector<double>& crib = S.Crib;
    double v = 0;
    for (int c = 0; c < ShowCap; ++c) v += crib[c] * (d + c >= T ? 1.0 : 1.0 - deal[At(p, d + c)]);
    return v;
  }
};

}  // namespace

TDealShares::TDealShares(const TDealCounts& c)
    : Heels(c.Deals > 0 ? static_cast<double>(c.Heels) / c.Deals : 0),
      PoneHand(Shares(c.PoneHand, c.Deals)),
      DealerHand(Shares(c.DealerHand, c.Deals)),
      Crib(Shares(c.Crib, c.Deals)),
      DealerShow(Shares(c.DealerShow, c.Deals)),
      dealerFirst_(GridShares(c.DealerFirst, c.Deals)),
      poneFirst_(GridShares(c.PoneFirst, c.Deals)),
      dealerAlone_(PegCap, 0),
      poneAlone_(PegCap, 0) {
  const std::vector<double> grid = GridShares(c.Pegging, c.Deals);
  for (int a = 0; a < PegCap; ++a)
    for (int b = 0; b < PegCap; ++b) {
      const double chance = grid[a * PegCap + b];
      if (chance == 0) continue;
      Pegging.push_back({a, b, chance});
      // Each entry is the chance of pegging at least that need: a cell of 3 dealer points adds to
      // needs 1, 2 and 3. Entry 0 stays 0, which is why the lookups raise a need to 1.
      for (int need = 1; need <= a; ++need) dealerAlone_[need] += chance;
      for (int need = 1; need <= b; ++need) poneAlone_[need] += chance;
    }
}

double TDealShares::DealerFirst(int dealerNeed, int poneNeed) const {
  dealerNeed = std::max(dealerNeed, 1);
  if (dealerNeed >= PegCap) return 0;
  if (poneNeed >= PegCap) return dealerAlone_[dealerNeed];
  return dealerFirst_[dealerNeed * PegCap + std::max(poneNeed, 1)];
}

double TDealShares::PoneFirst(int dealerNeed, int poneNeed) const {
  poneNeed = std::max(poneNeed, 1);
  if (poneNeed >= PegCap) return 0;
  if (dealerNeed >= PegCap) return poneAlone_[poneNeed];
  return poneFirst_[std::max(dealerNeed, 1) * PegCap + poneNeed];
}

std::vector<double> SolveWinTable(const TDealCounts& counts, int target) {
  const TDealShares deals(counts);
  const TDealSteps steps{target, deals};
  const int T = target;
  const size_t cells = static_cast<size_t>(T) * T;
  std::vector<double> deal(cells), play(cells), show(cells), dealerNext(cells);
  // Every deal pegs at least one point, so each step needs only totals above
  // the one being worked out, or, from the show on, the same total's deals.
  for (int total = 2 * T - 2; total >= 0; --total) {
    // Keeps both scores below T: with T = 121 and total = 200, d runs from 80 to 120 and p from
    // 120 down to 80.
    const int lo = std::max(0, total - T + 1);
    const int hi = std::min(T - 1, total);
    for (int d = lo; d <= hi; ++d) play[steps.At(d, total - d)] = steps.Play(show, d, total - d);
    for (int d = lo; d <= hi; ++d) deal[steps.At(d, total - d)] = steps.Deal(play, d, total - d);
    // Reads deal at (p, d), which lies elsewhere on the same diagonal, so the loop above must have
    // finished the whole diagonal first.
    for (int d = lo; d <= hi; ++d)
      dealerNext[steps.At(d, total - d)] = steps.DealerNext(deal, d, total - d);
    for (int d = lo; d <= hi; ++d)
      show[steps.At(d, total - d)] = steps.Show(dealerNext, d, total - d);
  }
  return deal;
}

std::vector<uint16_t> QuantizeWinTable(const std::vector<double>& table) {
  std::vector<uint16_t> out(table.size());
  // The clamp keeps the rounded value within 0 to 65535, so the cast cannot wrap; 0.5 is stored as
  // 32768.
  for (size_t k = 0; k < table.size(); ++k)
    out[k] = static_cast<uint16_t>(std::lround(std::clamp(table[k], 0.0, 1.0) * WinScale));
  return out;
}

// The pointer carries no size: it must point to at least target * target entries, laid out for the
// same target.
std::vector<double> ExpandWinTable(const uint16_t* table, int target) {
  std::vector<double> out(static_cast<size_t>(target) * target);
  for (size_t k = 0; k < out.size(); ++k) out[k] = static_cast<double>(table[k]) / WinScale;
  return out;
}

TWinChances::TWinChances(const TDealCounts& counts, int target, std::vector<double> dealStart)
    : target_(target), deals_(counts), dealStart_(std::move(dealStart)) {
  const TDealSteps steps{target, deals_};
  const int T = target;
  const size_t cells = static_cast<size_t>(T) * T;
  dealStart_.resize(cells);
  playStart_.resize(cells);
  showStart_.resize(cells);
  dealerNext_.resize(cells);
  cribNext_.resize(cells);
  // dealStart_ is already complete, so plain loops do here, but the order of the tables matters:
  // Show reads dealerNext_, and Play reads showStart_.
  for (int d = 0; d < T; ++d)
    for (int p = 0; p < T; ++p) {
      dealerNext_[Index(d, p)] = steps.DealerNext(dealStart_, d, p);
      cribNext_[Index(d, p)] = steps.CribNext(dealStart_, d, p);
    }
  for (int d = 0; d < T; ++d)
    for (int p = 0; p < T; ++p) showStart_[Index(d, p)] = steps.Show(dealerNext_, d, p);
  for (int d = 0; d < T; ++d)
    for (int p = 0; p < T; ++p) playStart_[Index(d, p)] = steps.Play(showStart_, d, p);
  // Known shows, for the Expert: rows of scores below the target, columns
  // up to the target itself (a side that got there has won).
  dealerShowKnown_.assign(static_cast<size_t>(T) * (T + 1), 0);
  poneShowKnown_.assign(static_cast<size_t>(T) * (T + 1), 0);
  for (int p = 0; p < T; ++p)
    for (int y = 0; y <= T; ++y) {
      const std::vector<double>& hand = deals_.PoneHand;
      double v = 0;
      // The dealer's total is fixed at y, so only the pone's hand varies. At y = T the sum is the
      // chance that this hand falls short.
      for (int h = 0; h < ShowCap && p + h < T; ++h)
        v += hand[h] * (y >= T ? 1.0 : 1.0 - dealStart_[Index(p + h, y)]);
      dealerShowKnown_[p * (T + 1) + y] = v;
    }
  for (int m = 0; m < T; ++m)
    for (int y = 0; y < T; ++y) {
      const std::vector<double>& hand = deals_.DealerHand;
      double v = 0;
      // There is no 1 - here: the pone deals next, so dealStart_ already gives the pone's chance.
      // Column T stays 0, as the dealer has won there.
      for (int h = 0; h < ShowCap && y + h < T; ++h) v += hand[h] * dealStart_[Index(m, y + h)];
      poneShowKnown_[m * (T + 1) + y] = v;
    }
}

double TWinChances::Lookup(const std::vector<double>& table, int dealer, int pone) const {
  // The dealer's score is tested first, so if both are at the target the dealer counts as the
  // winner.
  if (dealer >= target_) return 1;
  if (pone >= target_) return 0;
  return table[Index(std::max(dealer, 0), std::max(pone, 0))];
}

double TWinChances::DealStart(int dealer, int pone) const {
  return Lookup(dealStart_, dealer, pone);
}
double TWinChances::PlayStart(int dealer, int pone) const {
  return Lookup(playStart_, dealer, pone);
}
double TWinChances::ShowStart(int dealer, int pone) const {
  return Lookup(showStart_, dealer, pone);
}
double TWinChances::DealerNext(int dealer, int pone) const {
  return Lookup(dealerNext_, dealer, pone);
}
double TWinChances::CribNext(int dealer, int pone) const { return Lookup(cribNext_, dealer, pone); }

double TWinChances::DealerShowKnown(int pone, int dealerAfter) const {
  // The pone's hand counts before the dealer's, so a pone at the target wins even when dealerAfter
  // gets there too.
  if (pone >= target_) return 0;
  return dealerShowKnown_[std::max(pone, 0) * (target_ + 1) + std::clamp(dealerAfter, 0, target_)];
}

double TWinChances::PoneShowKnown(int poneAfter, int dealerAt) const {
  if (poneAfter >= target_) return 1;
  return poneShowKnown_[std::max(poneAfter, 0) * (target_ + 1) + std::clamp(dealerAt, 0, target_)];
}

}  // namespace pegloft
