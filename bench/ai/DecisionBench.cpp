// Every single decision timed on its own, over the positions of real games,
// for the percentiles a player notices: the Expert beside Sharp on the same
// positions, discards and plays apart.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "Arena.h"
#include "ai/CribAI.h"

namespace pegloft {
namespace {

// The positions where a seat had to discard or to choose among two or more
// cards, from seeded games of the Expert against Sharp, to 121, so that the
// ends of games are among them: two players, three, or four in two teams.
struct TPositions {
  std::vector<TCribGame> Discards, Plays;
};

const TPositions& Positions(int players) {
  static const auto make = [](int n) {
    TPositions p;
    TRng rng;
    SetSeed(rng, 99);
    for (int g = 0; g < 60; ++g) {
      TCribGame game;
      game.NewGame(n, n == 4, 121, 3100 + g);
      for (int moves = 0; !game.IsOver() && moves < 5000; ++moves) {
        const int seat = game.WhoseTurn();
        if (game.Phase == phDiscard) p.Discards.push_back(game);
        if (game.Phase == phPlay) {
          int legal = 0;
          for (int k = 0; k < game.HandCount[seat]; ++k) legal += game.CanPlayCard(seat, k);
          if (legal > 1) p.Plays.push_back(game);
        }
        if (!MakeMove(game, rng, (seat + g) % 2 == 0 ? skExpert : skSharp)) break;
      }
    }
    return p;
  };
  static const TPositions two = make(2), three = make(3), four = make(4);
  return players == 2 ? two : players == 3 ? three : four;
}

double Percentile(std::vector<double> times, double q) {
  std::sort(times.begin(), times.end());
  return times[std::min(times.size() - 1, static_cast<size_t>(q * times.size()))];
}

void BM_DecisionTime(benchmark::State& state) {
  const auto skill = static_cast<TSkill>(state.range(0));
  const bool discard = state.range(1) == 0;
  const int players = static_cast<int>(state.range(2));
  const TPositions& positions = Positions(players);
  const std::vector<TCribGame>& games = discard ? positions.Discards : positions.Plays;
  std::vector<double> ms;
  TRng rng;
  SetSeed(rng, 4242);
  for (auto _ : state) {
    ms.clear();
    for (const TCribGame& game : games) {
      const int seat = game.WhoseTurn();
      int i = 0, j = 0;
      const auto start = std::chrono::steady_clock::now();
      if (discard)
        ChooseDiscard(game, seat, rng, skill, i, j);
      else
        i = ChoosePlay(game, seat, rng, skill);
      benchmark::DoNotOptimize(i);
      ms.push_back(
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count());
    }
  }
  state.counters["decisions"] = static_cast<double>(ms.size());
  state.counters["p50_ms"] = Percentile(ms, 0.50);
  state.counters["p99_ms"] = Percentile(ms, 0.99);
  state.counters["max_ms"] = Percentile(ms, 1.0);
  state.SetLabel(std::string(SkillName(skill)) + (discard ? ", discards" : ", plays") + ", " +
                 std::to_string(players) + (players == 4 ? " players in teams" : " players"));
}
BENCHMARK(BM_DecisionTime)
    ->ArgsProduct({{skSharp, skExpert}, {0, 1}, {2, 3, 4}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pegloft
