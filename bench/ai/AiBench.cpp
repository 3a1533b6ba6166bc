// Decision times of the computer players and the arena's game rate.
#include <benchmark/benchmark.h>

#include <vector>

#include "Arena.h"
#include "ai/CribAI.h"

namespace pegloft {
namespace {

// A spread of real deals, so no single lucky hand sets the figure.
std::vector<TCribGame> Deals(int players) {
  std::vector<TCribGame> deals(32);
  for (size_t k = 0; k < deals.size(); ++k) deals[k].NewGame(players, false, 121, 1000 + 7 * k);
  return deals;
}

void BM_ChooseDiscard(benchmark::State& state) {
  const auto skill = static_cast<TSkill>(state.range(0));
  const int players = state.range(1) == 6 ? 2 : 3;
  const std::vector<TCribGame> deals = Deals(players);
  TRng rng;
  SetSeed(rng, 4242);
  size_t k = 0;
  for (auto _ : state) {
    int i = 0, j = 0;
    ChooseDiscard(deals[k++ % deals.size()], 0, rng, skill, i, j);
    benchmark::DoNotOptimize(i);
    benchmark::DoNotOptimize(j);
  }
  state.SetLabel(std::string(SkillName(skill)) + (players == 2 ? ", six cards" : ", five cards"));
}
BENCHMARK(BM_ChooseDiscard)
    ->ArgsProduct({{skEasy, skNormal, skPegger, skGreedy, skDefender, skSharp}, {6, 5}})
    ->Unit(benchmark::kMicrosecond);

// Four cards in hand on a count built from the given plays.
TCribGame PlayPosition(int count) {
  TCribGame game;
  game.Players = 2;
  game.Phase = phPlay;
  game.Dealer = 1;
  game.Turn = 0;
  const int hand[4] = {0, 16, 32, 49};  // A clubs, 4 diamonds, 7 hearts, Jack of spades
  for (int k = 0; k < 4; ++k) game.Hands[0][k] = hand[k];
  game.HandCount[0] = 4;
  // Count cards: Kings, then a Five to reach odd totals.
  const int plays[4][3] = {{-1, -1, -1}, {38, -1, -1}, {38, 4, -1}, {38, 12, 17}};
  const int index = count == 0 ? 0 : count == 10 ? 1 : count == 15 ? 2 : 3;
  for (const int c : plays[index])
    if (c >= 0) {
      game.PlayCards[game.PlayLen++] = c;
      game.PlayCount += CardPips(c);
    }
  game.Starter = 22;
  return game;
}

void BM_ChoosePlay(benchmark::State& state) {
  const auto skill = static_cast<TSkill>(state.range(0));
  const TCribGame game = PlayPosition(static_cast<int>(state.range(1)));
  TRng rng;
  SetSeed(rng, 4242);
  for (auto _ : state) benchmark::DoNotOptimize(ChoosePlay(game, 0, rng, skill));
  state.SetLabel(std::string(SkillName(skill)) + ", count " + std::to_string(game.PlayCount));
}
BENCHMARK(BM_ChoosePlay)
    ->ArgsProduct({{skEasy, skNormal, skPegger, skGreedy, skDefender, skSharp}, {0, 10, 15, 25}})
    ->Unit(benchmark::kMicrosecond);

// Whole two-player games on one thread: the figure the arena prints.
void BM_ArenaGames(benchmark::State& state) {
  TArenaConfig config;
  config.Games = 200;
  config.Skills = {static_cast<TSkill>(state.range(0)), static_cast<TSkill>(state.range(0))};
  int seed = 1;
  for (auto _ : state) {
    config.Seed = seed++;
    benchmark::DoNotOptimize(RunArena(config).Games);
  }
  state.SetItemsProcessed(state.iterations() * config.Games);
  state.SetLabel(std::string(SkillName(config.Skills[0])) + " against itself, games");
}
BENCHMARK(BM_ArenaGames)->Arg(skNormal)->Arg(skSharp)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace pegloft

BENCHMARK_MAIN();
