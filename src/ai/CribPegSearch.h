// The rest of the play, searched to its end with every hand known: the
// Expert's look-ahead in one imagined deal. Suits never score in the play, so
// a hand here is its ranks, and cards of one rank are one choice.
#pragma once

#include <array>
#include <limits>

#include "rules/Crib.h"
#include "rules/CribScore.h"

namespace pegloft {

constexpr int PegSeats = 4;
// More than any side can peg in one deal: a side that needs this much cannot
// reach the target in the play.
constexpr int PegOutOfReach = 1000;

// A play in progress. Cards are rank cards (suit clubs), so the engine's
// PlayPoints scores them as the real ones.
struct TPegPosition {
  int Players = 2;
  std::array<int, PegSeats> SideOf{0, 1, 2, 3};
  std::array<std::array<int, 4>, PegSeats> Hand{};
  std::array<int, PegSeats> Count{};
  std::array<int, 20> Played{};  // the current count, in play order
  int PlayLen = 0;
  int PlayCount = 0;
  int Turn = 0;
  int LastPlayer = -1;
  // Points each side still needs to win; PegOutOfReach when it cannot.
  std::array<int, PegSeats> Need{PegOutOfReach, PegOutOfReach, PegOutOfReach, PegOutOfReach};
  // Points pegged by each side since the search began.
  std::array<int, PegSeats> Gain{};
  int Winner = -1;  // the side that reached its need; -1 while nobody has
  bool Over = false;
};

// What the searching side makes of an outcome, as a number to maximise.
// Leaf: the play ended with these gains and nobody won. Won: that side
// reached the target in the play.
template <typename T>
concept TPegJudge = requires(const T& judge, const TPegPosition& pos, int side) {
  { judge.Leaf(pos) } -> std::convertible_to<double>;
  { judge.Won(side) } -> std::convertible_to<double>;
};

// Points pegged by the searching side less the others' average; reaching
// the target outweighs them all.
struct TPegPointsJudge {
  int Side = 0;
  int Sides = 2;
  double Leaf(const TPegPosition& pos) const {
    int others = 0;
    for (int s = 0; s < Sides; ++s)
      if (s != Side) others += pos.Gain[s];
    return pos.Gain[Side] - static_cast<double>(others) / (Sides - 1);
  }
  double Won(int side) const { return side == Side ? 1000.0 : -1000.0; }
};

// The play of a game as it stands: turn, count and each side's need. The
// hands are left empty for the caller to imagine, or with openHands copied
// from the game (for checks against the engine).
TPegPosition PegPositionOf(const TCribGame& game, bool openHands = false);

// True when the seat holds a card that fits on the count.
bool PegCanPlay(const TPegPosition& pos, int seat);
// Plays one card of the given rank for the seat to move and settles goes,
// last card and the turn as the engine does. False (nothing changed) when
// the seat holds no such card or it does not fit.
bool PegPlay(TPegPosition& pos, int rank);
// The distinct ranks the seat to move may play, best immediate points first.
int PegChoices(const TPegPosition& pos, std::array<int, 4>& ranks);
// Passes over seats that cannot play and scores goes and the last card, as
// the engine does after every card; sets Over when all cards are played.
void PegSettle(TPegPosition& pos);

// Value for `side` of the best play by everyone from here, the searching
// side maximising and every other side minimising (the others are treated
// as one opponent). Plies beyond maxPlies are judged as if the play ended.
template <TPegJudge J>
double PegSearch(const TPegPosition& pos, int side, const J& judge, int maxPlies,
                 double alpha = -std::numeric_limits<double>::infinity(),
                 double beta = std::numeric_limits<double>::infinity()) {
  if (pos.Winner >= 0) return judge.Won(pos.Winner);
  if (pos.Over || maxPlies <= 0) return judge.Leaf(pos);
  std::array<int, 4> ranks;
  const int n = PegChoices(pos, ranks);
  const bool mine = pos.SideOf[pos.Turn] == side;
  double best =
      mine ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  for (int k = 0; k < n; ++k) {
    TPegPosition next = pos;
    PegPlay(next, ranks[k]);
    const double v = PegSearch(next, side, judge, maxPlies - 1, alpha, beta);
    if (mine) {
      best = std::max(best, v);
      alpha = std::max(alpha, v);
    } else {
      best = std::min(best, v);
      beta = std::min(beta, v);
    }
    if (alpha >= beta) break;
  }
  return best;
}

}  // namespace pegloft
