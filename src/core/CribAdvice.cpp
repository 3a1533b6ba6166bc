// Learning mode's word on the local player's discard: the best one by the
// exact analysis, and the player's own when it was worth less.
#include <cmath>
#include <cstdio>

#include "ai/CribDiscard.h"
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
  AddLog(line);
}

}  // namespace pegloft
