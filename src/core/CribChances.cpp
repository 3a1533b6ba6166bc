// Learning mode's chances: each side's chance of winning as the game goes,
// read from the win-chance table at the moment of the deal the game is in.
#include <algorithm>
#include <cmath>

#include "ai/CribExpert.h"
#include "core/CribController.h"

namespace pegloft {

namespace {

// The dealer's chance during the show: which counts are done decides the
// moment. A count is done once its points are on the board (at once without
// muggins, at the claim with it).
double DealerChanceInShow(const TCribGame& g, const TWinChances& c) {
  const int d = g.Scores[g.Dealer];
  const int p = g.Scores[1 - g.Dealer];
  const int done = g.ShowIndex + (g.Claimed >= 0 ? 1 : 0);
  switch (done) {
    case 0:
      return c.ShowStart(d, p);
    case 1:
      return c.DealerNext(d, p);
    case 2:
      return c.CribNext(d, p);
    default:
      return 1 - c.DealStart(p, d);  // the deal passes to the pone
  }
}

}  // namespace

double TCribController::WinChanceOf(int side) const {
  const TCribGame& g = *Game;
  const TWinChances* chances = ShippedExpertModel().ChancesFor(g);
  if (chances == nullptr || side < 0 || side > 1) return -1;
  if (g.IsOver()) return g.Winner == side ? 1 : 0;
  const int d = g.Scores[g.Dealer];
  const int p = g.Scores[1 - g.Dealer];
  double dealer = 0;
  switch (g.Phase) {
    case phDiscard:
    case phCut:
      dealer = chances->DealStart(d, p);
      break;
    case phPlay: {
      // Part of the play's points are on the board: the chance before the
      // play and the one after it, weighed by the cards still to be played.
      const double left = (g.HandCount[0] + g.HandCount[1]) / 8.0;
      dealer = left * chances->PlayStart(d, p) + (1 - left) * chances->ShowStart(d, p);
      break;
    }
    case phShow:
      dealer = DealerChanceInShow(g, *chances);
      break;
    case phOver:
      break;
  }
  return side == g.Dealer ? dealer : 1 - dealer;
}

std::string TCribController::ChanceText(int side) const {
  if (!ConfigLearning || Mode != mdPlaying) return "";
  const double chance = WinChanceOf(side);
  if (chance < 0) return "";
  // Nothing is certain until the game is over: 1 to 99 while it runs.
  const long percent = std::clamp(std::lround(chance * 100), 1L, 99L);
  return std::to_string(percent) + " %";
}

}  // namespace pegloft
