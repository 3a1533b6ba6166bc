// Speed of the exact discard analysis, six cards (two players) and five
// (three or four), beside a plain enumeration that scores every starter and
// every completion of the crib one by one, and beside ScoreHand's time per
// hand in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <vector>

#include "ai/CribDiscard.h"
#include "rules/Crib.h"

namespace {

using namespace pegloft;

// Seat 0's cards of a spread of real deals, so no single hand sets the figure.
std::vector<std::array<int, 6>> Hands(int players) {
  std::vector<std::array<int, 6>> hands;
  for (int k = 0; k < 32; ++k) {
    TCribGame g;
    g.NewGame(players, false, 121, 5000 + 11 * k);
    hands.push_back(g.Hands[0]);
  }
  return hands;
}

void BM_AnalyseDiscard(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  const int players = held == 6 ? 2 : 3;
  const std::vector<std::array<int, 6>> hands = Hands(players);
  size_t k = 0;
  for (auto _ : state) {
    TDiscardAnalysis a;
    const bool ownCrib = k % 2 == 0;
    AnalyseDiscard(hands[k++ % hands.size()].data(), held, players, ownCrib, a);
    benchmark::DoNotOptimize(a.Options[0].NetSum);
  }
  state.SetLabel(held == 6 ? "six cards, exact" : "five cards, exact");
}
BENCHMARK(BM_AnalyseDiscard)->Arg(6)->Arg(5)->Unit(benchmark::kMicrosecond);

// The plain way to the same sums: every discard, every starter, every set of
// cards the others could add, each crib scored on its own.
int64_t EnumerateEveryCrib(const std::array<int, 6>& hand, int held) {
  std::vector<int> unseen;
  for (int c = 0; c < 52; ++c) {
    bool mine = false;
    for (int k = 0; k < held; ++k) mine |= hand[k] == c;
    if (!mine) unseen.push_back(c);
  }
  const int n = static_cast<int>(unseen.size());
  const int given = held == 6 ? 2 : 1;
  int64_t sum = 0;
  THandScore s;
  for (int i = 0; i < held; ++i)
    for (int j = given == 2 ? i + 1 : held; j < (given == 2 ? held : held + 1); ++j) {
      THand4 crib{hand[i], given == 2 ? hand[j] : NoCard, NoCard, NoCard};
      for (int st = 0; st < n; ++st)
        for (int x = 0; x < n; ++x)
          for (int y = x + 1; y < n; ++y) {
            if (x == st || y == st) continue;
            crib[given] = unseen[x];
            crib[given + 1] = unseen[y];
            if (given == 2) {
              ScoreHand(crib, unseen[st], true, s);
              sum += s.Total;
              continue;
            }
            for (int z = y + 1; z < n; ++z) {
              if (z == st) continue;
              crib[3] = unseen[z];
              ScoreHand(crib, unseen[st], true, s);
              sum += s.Total;
            }
          }
    }
  return sum;
}

void BM_AnalyseDiscardByEnumeration(benchmark::State& state) {
  const int held = static_cast<int>(state.range(0));
  const std::vector<std::array<int, 6>> hands = Hands(held == 6 ? 2 : 3);
  size_t k = 0;
  for (auto _ : state)
    benchmark::DoNotOptimize(EnumerateEveryCrib(hands[k++ % hands.size()], held));
  state.SetLabel(held == 6 ? "six cards, every crib scored (crib part only)"
                           : "five cards, every crib scored (crib part only)");
}
BENCHMARK(BM_AnalyseDiscardByEnumeration)->Arg(6)->Arg(5)->Unit(benchmark::kMillisecond);

// ScoreHand on random hands, one call per hand, as the analysis and the
// players call it; the direct count beside it.
void BM_ScoreHandPerHand(benchmark::State& state) {
  const bool direct = state.range(0) != 0;
  std::vector<std::array<int, 5>> hands;
  TRng rng;
  SetSeed(rng, 8);
  for (int k = 0; k < 4096; ++k) {
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    for (int i = 0; i < 5; ++i) std::swap(deck[i], deck[i + Next(rng, 52 - i)]);
    hands.push_back({deck[0], deck[1], deck[2], deck[3], deck[4]});
  }
  THandScore s;
  int64_t sum = 0;
  for (auto _ : state) {
    for (const auto& h : hands) {
      const THand4 hand{h[0], h[1], h[2], h[3]};
      if (direct)
        ScoreHandDirect(hand, h[4], false, s);
      else
        ScoreHand(hand, h[4], false, s);
      sum += s.Total;
    }
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_hand"] = benchmark::Counter(
      static_cast<double>(hands.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(direct ? "direct count" : "table");
}
BENCHMARK(BM_ScoreHandPerHand)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
