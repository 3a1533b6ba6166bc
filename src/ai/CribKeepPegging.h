// What a kept four pegs, by a few of its features: its tens (ten-counting
// cards), its low cards (Ace to 4), a pair and a 5. Self-play counts every
// deal's pegging by the class of each side's keep and whether it dealt; the
// Expert's discard shifts the pegging of an average deal by what its keep's
// class pegs beyond the average.
#pragma once

#include <array>
#include <cstdint>

#include "rules/CribScore.h"

namespace pegloft {

// Tens 0..3 (3 or 4), low cards 0..2 (2 or more), a pair, a 5.
constexpr int KeepClassCount = 4 * 3 * 2 * 2;
int KeepClass(const THand4& keep);

struct TKeepPegCount {
  int64_t Deals = 0;
  int64_t Own = 0;    // points the keep's side pegged
  int64_t Other = 0;  // points the other side pegged
};

// Index dealt * KeepClassCount + class; dealt: 1 for the dealer's keep.
using TKeepPegCounts = std::array<TKeepPegCount, 2 * KeepClassCount>;

void CountKeep(TKeepPegCounts& counts, bool dealer, const THand4& keep, int own, int other);
void AddKeepCounts(TKeepPegCounts& into, const TKeepPegCounts& from);

// Points a keep's class pegs in a deal beyond the average keep of its seat
// (dealer or pone), for its own side and the other.
struct TPegShift {
  double Own = 0;
  double Other = 0;
};
TPegShift KeepPegShift(const TKeepPegCounts& counts, bool dealer, const THand4& keep);

}  // namespace pegloft
