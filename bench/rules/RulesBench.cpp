// Speed of the rules: every hand-and-starter combination scored as a hand
// and as a crib (with the score distribution), pegging points, and the
// replay check of the longest record accepted.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "rules/CribProof.h"

namespace {

using namespace pegloft;

constexpr int64_t AllHands = 12994800;  // C(52,4) hands x 48 starters

using TScorer = void (*)(const THand4&, int, bool, THandScore&);

// Scores every four-card hand with every starter from the other 48 cards.
// Returns the number of hands; dist[t] counts the hands worth t.
template <TScorer Score = static_cast<TScorer>(ScoreHand), typename Visit>
int64_t ForEveryHand(bool isCrib, Visit visit) {
  int64_t n = 0;
  THand4 h;
  THandScore s;
  for (h[0] = 0; h[0] < 52; ++h[0])
    for (h[1] = h[0] + 1; h[1] < 52; ++h[1])
      for (h[2] = h[1] + 1; h[2] < 52; ++h[2])
        for (h[3] = h[2] + 1; h[3] < 52; ++h[3])
          for (int st = 0; st < 52; ++st) {
            if (st == h[0] || st == h[1] || st == h[2] || st == h[3]) continue;
            Score(h, st, isCrib, s);
            visit(s.Total);
            ++n;
          }
  return n;
}

// The harness alone: the same loops and sum around a call that scores
// nothing, to show how much of each figure is the loop's.
[[gnu::noinline]] void ScoreNothing(const THand4& hand, int starter, bool, THandScore& score) {
  score.Total = hand[0] + starter;
}

// Arg 0: hand or crib. Arg 1: 0 the table scorer (ScoreHand), 1 the direct
// count it is built from (ScoreHandDirect, the scorer before the table: the
// reference for the ratio), 2 the loop alone.
void BM_ScoreEveryHand(benchmark::State& state) {
  const bool isCrib = state.range(0) != 0;
  const int64_t scorer = state.range(1);
  int64_t sum = 0;
  const auto add = [&sum](int total) { sum += total; };
  for (auto _ : state) {
    const int64_t n = scorer == 0   ? ForEveryHand(isCrib, add)
                      : scorer == 1 ? ForEveryHand<ScoreHandDirect>(isCrib, add)
                                    : ForEveryHand<ScoreNothing>(isCrib, add);
    benchmark::DoNotOptimize(sum);
    if (n != AllHands) state.SkipWithError("wrong number of hands");
  }
  state.counters["per_hand"] = benchmark::Counter(
      static_cast<double>(AllHands),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  static const char* const Names[3] = {", table", ", direct", ", loop only"};
  state.SetLabel(std::string(isCrib ? "crib" : "hand") + Names[scorer]);
}
BENCHMARK(BM_ScoreEveryHand)
    ->ArgsProduct({{0, 1}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Building ScoreHand's table, which the first call of a process does once.
void BM_BuildScoreTable(benchmark::State& state) {
  for (auto _ : state) {
    auto tables = std::make_unique<scoretable::TTables>();
    benchmark::DoNotOptimize(tables->Points.data());
  }
  state.SetLabel(std::to_string(sizeof(scoretable::TTables)) + " bytes");
}
BENCHMARK(BM_BuildScoreTable)->Unit(benchmark::kMicrosecond);

// Counts of every pegging sequence that a real count can hold, built by a
// seeded random walk; PlayPoints is asked for each new card.
struct TPegSequence {
  std::array<int, 13> Cards{};
  int Len = 0;
  std::array<int, 13> Counts{};
};

std::vector<TPegSequence> PegSequences() {
  std::vector<TPegSequence> out;
  TRng rng;
  SetSeed(rng, 777);
  while (out.size() < 4096) {
    TPegSequence q;
    bool used[52] = {};
    int count = 0;
    while (q.Len < 13) {
      const int card = Next(rng, 4) * 13 + (Next(rng, 2) ? Next(rng, 6) : Next(rng, 13));
      if (used[card] || count + CardPips(card) > 31) break;
      used[card] = true;
      count += CardPips(card);
      q.Cards[q.Len] = card;
      q.Counts[q.Len++] = count;
    }
    out.push_back(q);
  }
  return out;
}

void BM_PlayPoints(benchmark::State& state) {
  const std::vector<TPegSequence> seqs = PegSequences();
  int64_t calls = 0;
  for (const TPegSequence& q : seqs) calls += q.Len;
  int sum = 0;
  for (auto _ : state) {
    for (const TPegSequence& q : seqs)
      for (int n = 1; n <= q.Len; ++n) sum += PlayPoints(q.Cards.data(), n, q.Counts[n - 1]);
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_call"] =
      benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlayPoints);

// The points all seats scored together from one state of a game to a later one.
int Gained(const TCribGame& before, const TCribGame& after) {
  int points = 0;
  for (int side = 0; side < 4; ++side) points += after.Scores[side] - before.Scores[side];
  return points;
}

// The points all seats score together in the play if seat plays card k.
int PointsIfPlayed(const TCribGame& g, int seat, int k) {
  TCribGame t = g;
  t.PlayCard(seat, k);
  return Gained(g, t);
}

// Four seats working together to make the game last: they discard their
// highest card (low cards fill a count, so fewer counts end in a go), never
// cut a Jack, play the card that gives the fewest points to themselves and
// the next seat, claim nothing in the show and let every short claim go.
// Such games run to about 2500-3200 moves; one game never reaches the 4000
// moves a record may hold, so the longest of a few seeds is padded with
// empty pieces up to the 4000-piece limit.
int StallingGame(int seed, TCribGame& g) {
  g.NewGame(4, false, 121, seed);
  g.Muggins = true;
  TRng rng;
  SetSeed(rng, seed);
  int made = 0;
  while (!g.IsOver()) {
    const int seat = g.WhoseTurn();
    TCribMove m{mkContinue, 0, -1};
    if (g.Phase == phDiscard) {
      int high = 0;
      for (int k = 1; k < g.HandCount[seat]; ++k)
        if (CardPips(g.Hands[seat][k]) > CardPips(g.Hands[seat][high])) high = k;
      m = TCribMove{mkDiscard, high, -1};
    } else if (g.Phase == phCut) {
      int k = 0;
      do k = Next(rng, g.CardsLeft());
      while (CardRank(g.Deck[g.DeckPos + k]) == 10);
      m = TCribMove{mkCut, k, -1};
    } else if (g.Phase == phPlay) {
      int best = -1, bestCost = 1 << 20;
      for (int k = 0; k < g.HandCount[seat]; ++k) {
        if (!g.CanPlayCard(seat, k)) continue;
        TCribGame t = g;
        t.PlayCard(seat, k);
        int cost = 10 * Gained(g, t);
        if (t.Phase == phPlay) {
          int reply = 0;
          for (int q = 0, first = 1; q < t.HandCount[t.Turn]; ++q)
            if (t.CanPlayCard(t.Turn, q)) {
              const int p = PointsIfPlayed(t, t.Turn, q);
              reply = first ? p : std::min(reply, p);
              first = 0;
            }
          cost += reply;
        }
        if (cost < bestCost) best = k, bestCost = cost;
      }
      m = TCribMove{mkPlay, best, -1};
    } else if (g.Claimed < 0) {
      m = TCribMove{mkClaim, 0, -1};
    }
    if (!g.ApplyMove(seat, m)) break;
    ++made;
  }
  return made;
}

std::string LongRecord() {
  std::string longest;
  int most = 0;
  for (int seed = 1; seed <= 100; ++seed) {
    TCribGame g;
    const int made = StallingGame(seed, g);
    if (made > most) most = made, longest = g.RecordText();
  }
  const auto pieces = std::count(longest.begin(), longest.end(), ',') + 1;
  longest.append(std::max<std::ptrdiff_t>(0, MaxRecordPieces - pieces), ',');
  return longest;
}

void BM_CheckLongestRecord(benchmark::State& state) {
  const std::string record = LongRecord();
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  std::vector<std::string_view> pieces;
  if (!CheckRecord(record, found, find, moves) ||
      SplitText(record, ',', pieces, MaxRecordPieces + 1) != MaxRecordPieces) {
    state.SkipWithError("could not build a valid record of 4000 pieces");
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(CheckRecord(record, found, find, moves));
  state.counters["moves"] = moves;
  state.counters["per_move"] = benchmark::Counter(
      moves, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::to_string(record.size()) + " chars");
}
BENCHMARK(BM_CheckLongestRecord)->Unit(benchmark::kMicrosecond);

void BM_ExplainHand(benchmark::State& state) {
  TRng rng;
  SetSeed(rng, 5);
  std::vector<std::array<int, 5>> hands;
  for (int k = 0; k < 1024; ++k) {
    std::array<int, 52> deck;
    for (int i = 0; i < 52; ++i) deck[i] = i;
    for (int i = 0; i < 5; ++i) std::swap(deck[i], deck[i + Next(rng, 52 - i)]);
    hands.push_back({deck[0], deck[1], deck[2], deck[3], deck[4]});
  }
  THandExplain e;
  for (auto _ : state)
    for (const auto& h : hands) {
      ExplainHand(THand4{h[0], h[1], h[2], h[3]}, h[4], false, e);
      benchmark::DoNotOptimize(e.Total);
    }
  state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ExplainHand);

void PrintDistribution() {
  for (const bool isCrib : {false, true}) {
    std::array<int64_t, 30> dist{};
    int64_t sum = 0;
    const int64_t n = ForEveryHand(isCrib, [&](int total) {
      ++dist[total];
      sum += total;
    });
    std::printf("%s scores over %lld hands (mean %.4f):\n", isCrib ? "Crib" : "Hand",
                static_cast<long long>(n), static_cast<double>(sum) / static_cast<double>(n));
    for (int t = 0; t < 30; ++t)
      std::printf("  %2d %9lld%s", t, static_cast<long long>(dist[t]), t % 5 == 4 ? "\n" : "");
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  PrintDistribution();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
