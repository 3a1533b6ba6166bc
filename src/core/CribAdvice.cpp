// Learning mode's word on the local player's discard: the best one by the
// exact analysis, the player's own when it was worth less, and near the end
// of a two-player game the one that wins most often when that is another.
#include <cmath>
#include <cstdio>

#include "ai/CribDiscard.h"
#include "ai/CribExpert.h"
#include "core/CribController.h"

namespace pegloft {

namespace {

// One decimal, and never "-0.0" for a value that rounds to nothing.
std::string Points(double value) {
  const double tenths = std::nearbyint(value * 10);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", tenths == 0 ? 0.0 : tenths / 10);
  return buffer;
}

std::string GivenCards(const TDiscardValue& v) {
  std::string s = "the " + CardName(v.Given[0]);
  if (v.Given[1] != NoCard) s += " and the " + CardName(v.Given[1]);
  return s;
}

int Percent(double chance) { return static_cast<int>(std::lround(chance * 100)); }

// Near the end the most points and the best chance of winning can part:
// says so when they do, or nothing. a is sorted best net first.
std::string ChanceAdvice(const TCribGame& g, int seat, const TDiscardAnalysis& a) {
  const TExpertModel& model = ShippedExpertModel();
  const TWinChances* chances = model.ChancesFor(g);
  if (chances == nullptr || !NearTheEnd(g)) return "";
  const std::array<double, 15> chance = DiscardChances(
      a, g.Scores[g.Dealer], g.Scores[1 - g.Dealer], seat == g.Dealer, *chances, model.KeepPegging);
  int best = 0;
  for (int k = 1; k < a.Count; ++k)
    if (chance[k] > chance[best]) best = k;
  if (Percent(chance[best]) <= Percent(chance[0])) return "";
  return " This close to the end, winning matters more than points: giving " +
         GivenCards(a.Options[best]) + " wins " + std::to_string(Percent(chance[best])) +
         " % of games from here, the most points " + std::to_string(Percent(chance[0])) + " %.";
}

}  // namespace

void TCribController::NarrateDiscardAdvice(int seat, const std::array<int, 6>& held,
                                           const TCribMove& move) {
  if (!ConfigLearning) return;
  const TCribGame& g = *Game;
  const int count = 4 + g.DiscardCount();
  if (move.A < 0 || move.A >= count || move.B >= count) return;
  const bool ownCrib = g.SideOf(g.Dealer) == g.SideOf(seat);
  TDiscardAnalysis a;
  if (!AnalyseDiscard(held.data(), count, g.Players, ownCrib, a)) return;
  SortByNet(a);
  const int yours = FindDiscard(a, held[move.A], move.B >= 0 ? held[move.B] : NoCard);
  if (yours < 0) return;
  // A discard worth as much as the best is the best.
  const bool best = a.Options[yours].NetSum == a.Options[0].NetSum;
  const TDiscardValue& top = best ? a.Options[yours] : a.Options[0];
  const std::string crib = g.Dealer == seat ? "with your crib"
                           : ownCrib        ? "with " + Possessive(g.Dealer) + " crib"
                                            : "against " + Possessive(g.Dealer) + " crib";
  std::string line =
      "Best to give " + GivenCards(top) + ": " + Points(top.Net) + " points " + crib + ".";
  if (!best) line += " Your discard: " + Points(a.Options[yours].Net) + ".";
  AddLog(line + ChanceAdvice(g, seat, a));
}

}  // namespace pegloft
