/*
 * Plays seeded two-player games with the Expert in both seats and gathers deal counts, keep counts
 * and, when win chances are given, how their predictions compare with the winners. Moves pass
 * through a TDealTrace, which collects the pegging and books the deal once the play reaches the
 * show. A deal cut short by the end of the game is finished on a copy so that it can still be
 * booked. Threads fill separate results, merged after the join.
 */
#include "SelfPlay.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

#include "ai/CribAI.h"

namespace pegloft {

namespace {

// Far past any score: a deal finished on a copy never ends the game.
constexpr int PlayOnTarget = 1000000;
constexpr int MaxMovesPerGame = 20000;

// The Expert's move with the given model; the cut and the show as every
// computer player makes them.
bool ExpertMove(const TCribGame& game, TRng& rng, const TExpertModel& model, int& seat,
                TCribMove& move) {
  // Seat and move are outputs, valid only when this returns true. The model steers discards and
  // pegging; other phases go to ChooseMove without it.
  seat = game.WhoseTurn();
  if (game.Phase == phDiscard) {
    move = TCribMove{mkDiscard, -1, -1};
    ExpertDiscard(game, seat, model, move.A, move.B);
    return move.A >= 0;
  }
  if (game.Phase == phPlay) {
    move = TCribMove{mkPlay, ExpertPlay(game, seat, rng, model), -1};
    return move.A >= 0;
  }
  return ChooseMove(game, rng, skExpert, seat, move);
}

// One deal as it goes: his heels, then each pegging score in order.
struct TDealTrace {
  std::vector<TPegEvent> Pegging;
  bool Counted = false;

  void Reset() {
    Pegging.clear();
    Counted = false;
  }
  // Takes in one applied move: before is the game just before it.
  void Observe(const TCribGame& before, const TCribGame& after, int seat, TSelfPlayResult& out) {
    if (before.Phase == phPlay) {
      const int points = PeggedPoints(before, after, after.SideOf(seat));
      if (points > 0) Pegging.push_back({seat == after.Dealer, points});
    }
    // Runs after the push above, so the points of the last card played are included in the count.
    if (!Counted && before.Phase == phPlay && after.Phase == phShow) Count(after, out);
  }
  void Count(const TCribGame& g, TSelfPlayResult& out) {
    const int pone = g.NextSeat(g.Dealer);
    CountDeal(out.Counts, CardRank(g.Starter) == 10, Pegging,
              ScoreHand(g.Kept[pone], g.Starter, false).Total,
              ScoreHand(g.Kept[g.Dealer], g.Starter, false).Total,
              ScoreHand(g.Crib, g.Starter, true).Total);
    int dealer = 0, poneSide = 0;
    // Splits the pegging by side: dealer 2, pone 1, dealer 3 gives 5 and 1. Each keep is then
    // booked with its own side's points first.
    for (const TPegEvent& e : Pegging) (e.Dealer ? dealer : poneSide) += e.Points;
    CountKeep(out.Keeps, true, g.Kept[g.Dealer], dealer, poneSide);
    CountKeep(out.Keeps, false, g.Kept[pone], poneSide, dealer);
    Counted = true;
  }
};

// The game ended in this deal before its show: plays the deal on from the
// position before the last move, with a target nobody reaches.
bool FinishDeal(TCribGame copy, int seat, TCribMove move, TRng rng, TDealTrace& trace,
                TSelfPlayResult& out) {
  copy.Target = PlayOnTarget;
  // The first pass replays the move that ended the game, which PlayGame has not observed; later
  // moves come from the points-only model.
  for (int moves = 0; moves < MaxMovesPerGame; ++moves) {
    const TCribGame before = copy;
    if (!copy.ApplyMove(seat, move)) return false;
    trace.Observe(before, copy, seat, out);
    if (trace.Counted) return true;
    if (!ExpertMove(copy, rng, PointsOnlyModel(), seat, move)) return false;
  }
  return false;
}

// Bins are a tenth wide: 0.37 goes to bin 3, and 1.0 gives 10, which is clamped to 9.
int Bin(double chance) { return std::clamp(static_cast<int>(chance * 10), 0, 9); }

void PlayGame(const TSelfPlayConfig& config, int gameSeed, int aiSeed, const TExpertModel& model,
              const TWinChances* chances, TSelfPlayResult& out) {
  TCribGame game;
  game.NewGame(2, false, config.Target, gameSeed);
  TRng rng;
  SetSeed(rng, aiSeed);
  TDealTrace trace;
  int lastHand = 0;
  struct TPrediction {
    int Bin;
    double Chance;
    int Dealer;
  };
  std::vector<TPrediction> predictions;
  for (int moves = 0; !game.IsOver(); ++moves) {
    if (game.HandNo != lastHand) {
      lastHand = game.HandNo;
      trace.Reset();
      if (chances) {
        const double c = chances->DealStart(game.Scores[game.Dealer], game.Scores[1 - game.Dealer]);
        predictions.push_back({Bin(c), c, game.Dealer});
      }
    }
    int seat = 0;
    TCribMove move;
    // Any move may turn out to be the last, so the game and generator are copied each time for
    // FinishDeal to resume from.
    const TCribGame before = game;
    const TRng rngBefore = rng;
    if (moves > MaxMovesPerGame || !ExpertMove(game, rng, model, seat, move) ||
        !game.ApplyMove(seat, move)) {
      if (out.Failure.empty()) out.Failure = game.RecordText();
      return;
    }
    // A game that ends after its deal was counted needs nothing more here; otherwise the deal is
    // finished first.
    if (!game.IsOver()) {
      trace.Observe(before, game, seat, out);
    } else if (!trace.Counted && !FinishDeal(before, seat, move, rngBefore, trace, out)) {
      if (out.Failure.empty()) out.Failure = game.RecordText();
      return;
    }
  }
  ++out.Games;
  // Predictions wait until the winner is known. Chances 0.62 and 0.65 add 2 to Deals[6] and 1.27
  // to Predicted[6].
  for (const TPrediction& p : predictions) {
    ++out.Calibration.Deals[p.Bin];
    out.Calibration.DealerWins[p.Bin] += game.Winner == p.Dealer;
    out.Calibration.Predicted[p.Bin] += p.Chance;
  }
}

void Merge(TSelfPlayResult& into, const TSelfPlayResult& from) {
  AddCounts(into.Counts, from.Counts);
  AddKeepCounts(into.Keeps, from.Keeps);
  into.Games += from.Games;
  for (int b = 0; b < 10; ++b) {
    into.Calibration.Deals[b] += from.Calibration.Deals[b];
    into.Calibration.DealerWins[b] += from.Calibration.DealerWins[b];
    into.Calibration.Predicted[b] += from.Calibration.Predicted[b];
  }
  if (into.Failure.empty()) into.Failure = from.Failure;
}

}  // namespace

int PeggedPoints(const TCribGame& before, const TCribGame& after, int side) {
  // The move that ends the play may also bring in a hand's score. With 50 before, PrevScores 52
  // and Scores 60, the pegging is 2, not 10.
  const bool showCounted = after.Phase != phPlay && after.LastScoreReason == "the hand" &&
                           after.SideOf(after.LastScoreSeat) == side;
  return (showCounted ? after.PrevScores[side] : after.Scores[side]) - before.Scores[side];
}

TSelfPlayResult SelfPlay(const TSelfPlayConfig& config, const TExpertModel& model,
                         const TWinChances* chances) {
  struct TSeeds {
    int Game, Ai;
  };
  std::vector<TSeeds> seeds(config.Games);
  TRng master;
  SetSeed(master, config.Seed);
  for (TSeeds& s : seeds) s = {Next(master, 2000000000) + 1, Next(master, 2000000000) + 1};

  // Eight threads for three games become three; zero games still give one, so parts[0] exists.
  const int threads = std::max(1, std::min(config.Threads, config.Games));
  std::vector<TSelfPlayResult> parts(threads);
  std::atomic<int> next{0};
  auto work = [&](TSelfPlayResult& part) {
    // The atomic counter gives each game index to one thread, so no game is played twice.
    for (int g = next++; g < config.Games; g = next++)
      PlayGame(config, seeds[g].Game, seeds[g].Ai, model, chances, part);
  };
  std::vector<std::thread> pool;
  for (int t = 1; t < threads; ++t) pool.emplace_back(work, std::ref(parts[t]));
  work(parts[0]);
  for (std::thread& th : pool) th.join();
  for (int t = 1; t < threads; ++t) Merge(parts[0], parts[t]);
  return parts[0];
}

}  // namespace pegloft
