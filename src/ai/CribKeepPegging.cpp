/*
 * Sorts kept fours into classes, totals what each class pegged, and turns the totals into a shift
 * from the average of the same seat. Counting and lookup use the same index, with the dealer's
 * keeps in the second half of the array, so the two must change together.
 */
#include "ai/CribKeepPegging.h"

namespace pegloft {

namespace {

// A class seen in few deals pegs like this many average deals more: its
// shift shrinks towards none instead of following a handful of deals.
constexpr double PriorDeals = 100;

int Capped(int n, int cap) { return n < cap ? n : cap; }

const TKeepPegCount& At(const TKeepPegCounts& counts, bool dealer, int cls) {
  return counts[(dealer ? KeepClassCount : 0) + cls];
}

}  // namespace

int KeepClass(const THand4& keep) {
  int tens = 0, low = 0, pair = 0, five = 0;
  for (int a = 0; a < 4; ++a) {
    const int pips = CardPips(keep[a]);
    tens += pips == 10;
    low += pips <= 4;
    five |= pips == 5;
    for (int b = a + 1; b < 4; ++b) pair |= CardRank(keep[a]) == CardRank(keep[b]);
  }
  // A mixed-radix index: 5 5 J Q has two tens, no low card, a pair and a 5, so ((2 * 3 + 0) * 2 +
  // 1) * 2 + 1 = 27. The formula tops out at 47, inside KeepClassCount.
  return ((Capped(tens, 3) * 3 + Capped(low, 2)) * 2 + pair) * 2 + five;
}

void CountKeep(TKeepPegCounts& counts, bool dealer, const THand4& keep, int own, int other) {
  TKeepPegCount& c = counts[(dealer ? KeepClassCount : 0) + KeepClass(keep)];
  ++c.Deals;
  c.Own += own;
  c.Other += other;
}

void AddKeepCounts(TKeepPegCounts& into, const TKeepPegCounts& from) {
  for (size_t k = 0; k < into.size(); ++k) {
    into[k].Deals += from[k].Deals;
    into[k].Own += from[k].Own;
    into[k].Other += from[k].Other;
  }
}

TPegShift KeepPegShift(const TKeepPegCounts& counts, bool dealer, const THand4& keep) {
  TKeepPegCount all;
  for (int cls = 0; cls < KeepClassCount; ++cls) {
    const TKeepPegCount& c = At(counts, dealer, cls);
    all.Deals += c.Deals;
    all.Own += c.Own;
    all.Other += c.Other;
  }
  // No deals for this seat means no shift, and no division by zero below.
  if (all.Deals == 0) return {};
  const TKeepPegCount& mine = At(counts, dealer, KeepClass(keep));
  const double deals = static_cast<double>(all.Deals);
  const double own = all.Own / deals, other = all.Other / deals;
  const double weight = static_cast<double>(mine.Deals) + PriorDeals;
  // If the average is 2 points and a class pegged 300 in 100 deals, (300 + 100 * 2) / 200 - 2 =
  // 0.5, half the raw difference. A class without deals gives 0.
  return {(static_cast<double>(mine.Own) + PriorDeals * own) / weight - own,
          (static_cast<double>(mine.Other) + PriorDeals * other) / weight - other};
}

}  // namespace pegloft
