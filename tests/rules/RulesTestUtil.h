// Helpers shared by the rules tests: readable cards and a random player
// that makes any legal move, including short claims, muggins and letting go.
#pragma once

#include <string_view>

#include "rules/Crib.h"

namespace pegloft::testing {

// "5c", "Th", "Js", "Ad": rank A 2-9 T J Q K, suit c d h s.
inline int C(std::string_view text) {
  constexpr std::string_view ranks = "A23456789TJQK";
  constexpr std::string_view suits = "cdhs";
  return MakeCard(static_cast<int>(ranks.find(text[0])), static_cast<int>(suits.find(text[1])));
}

inline THand4 H4(std::string_view a, std::string_view b, std::string_view c, std::string_view d) {
  return THand4{C(a), C(b), C(c), C(d)};
}

// A two-player game to 61 without muggins, found by a search that steered
// random play towards 5 5 5 J: in its fifth deal the dealer holds a 29,
// whose automatic count wins the game.
inline constexpr const char* WinningPerfectRecord =
    "2460.2.0.61.0:0d2.3,1d5.1,1c17,1p0,0p3,1p1,0p1,0p0,1p1,0p0,1p0,0k,1k,0k,1d1.0,0d2.5,0c4,0p1,"
    "1p1,0p2,1p0,0p1,1p1,0p0,1p0,1k,0k,1k,0d3.1,1d1.4,1c2,1p0,0p3,1p2,0p1,1p0,0p1,1p0,0p0,1k,1k,"
    "1k,0d0.5,1d2.4,0c33,0p2,1p0,0p1,1p1,0p0,1p0,0p0,1p0,0k,1k,1k,0d3.5,1d3.4,1c30,1p1,0p0,1p1,"
    "0p2,1p0,0p0,0p0,1p0,1k,";

// A legal move for some seat that may act now, chosen at random. Discards
// come from any seat still holding six or five cards, not only the lowest.
inline bool RandomMove(const TCribGame& g, TRng& rng, int& seat, TCribMove& move) {
  move = TCribMove{};
  switch (g.Phase) {
    case phDiscard: {
      int open[4];
      int n = 0;
      for (int s = 0; s < g.Players; ++s)
        if (g.CanDiscard(s)) open[n++] = s;
      seat = open[Next(rng, n)];
      const int held = g.HandCount[seat];
      move = TCribMove{mkDiscard, Next(rng, held), -1};
      if (g.DiscardCount() == 2) {
        move.B = Next(rng, held - 1);
        if (move.B >= move.A) ++move.B;
      }
      return true;
    }
    case phCut:
      seat = g.FirstSeat();
      move = TCribMove{mkCut, Next(rng, g.CardsLeft()), -1};
      return true;
    case phPlay: {
      seat = g.Turn;
      int playable[6];
      int n = 0;
      for (int k = 0; k < g.HandCount[seat]; ++k)
        if (g.CanPlayCard(seat, k)) playable[n++] = k;
      if (n == 0) return false;
      move = TCribMove{mkPlay, playable[Next(rng, n)], -1};
      return true;
    }
    case phShow:
      if (g.Muggins && g.Claimed < 0) {
        seat = g.ShowSeat;
        const int total = g.ShowScore.Total;
        move = TCribMove{mkClaim, Next(rng, 2) == 0 ? total : Next(rng, total + 1), -1};
        return true;
      }
      if (g.MugginsOpen()) {
        int opponents[4];
        int n = 0;
        for (int s = 0; s < g.Players; ++s)
          if (g.SideOf(s) != g.SideOf(g.ShowSeat)) opponents[n++] = s;
        seat = opponents[Next(rng, n)];
        move = TCribMove{Next(rng, 2) == 0 ? mkMuggins : mkContinue, 0, -1};
        return true;
      }
      seat = Next(rng, g.Players);
      move = TCribMove{mkContinue, 0, -1};
      return true;
    case phOver:
      return false;
  }
  return false;
}

// Plays random legal moves until the game ends or maxMoves were made.
inline int PlayRandom(TCribGame& g, TRng& rng, int maxMoves = 100000) {
  int made = 0;
  int seat = 0;
  TCribMove move;
  while (made < maxMoves && RandomMove(g, rng, seat, move) && g.ApplyMove(seat, move)) ++made;
  return made;
}

}  // namespace pegloft::testing
