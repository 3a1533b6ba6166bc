// Small helpers for building table positions by hand in the player tests.
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "ai/CribAI.h"

namespace pegloft::test {

// "5C", "10H", "KS", "AD": rank then suit letter.
inline int Cd(const std::string& text) {
  const std::string ranks = "A23456789TJQK";
  const std::string suits = "CDHS";
  const std::string rank = text.substr(0, text.size() - 1);
  const int r = rank == "10" ? 9 : static_cast<int>(ranks.find(rank[0]));
  const int s = static_cast<int>(suits.find(text.back()));
  return s * 13 + r;
}

// A two-player game in the play with the seat to move holding the given
// cards (kept sorted as the engine keeps them) on the given count.
inline TCribGame PlayPosition(std::initializer_list<const char*> hand,
                              std::initializer_list<const char*> count, const char* starter,
                              int seat = 0) {
  TCribGame game;
  game.Players = 2;
  game.Phase = phPlay;
  game.Dealer = 1 - seat;
  game.Turn = seat;
  int k = 0;
  for (const char* c : hand) game.Hands[seat][k++] = Cd(c);
  game.HandCount[seat] = k;
  game.PlayLen = 0;
  game.PlayCount = 0;
  for (const char* c : count) {
    game.PlayCards[game.PlayLen] = Cd(c);
    game.PlayBy[game.PlayLen++] = 1 - seat;
    game.PlayCount += CardPips(Cd(c));
  }
  game.Starter = Cd(starter);
  return game;
}

// Advances a copy of the generator n times: where rng must stand after n draws.
inline TRng Advanced(TRng rng, int n) {
  for (int k = 0; k < n; ++k) Next(rng, 2);
  return rng;
}

// Runs a command line through the shell; its exit status (-1 when it did
// not exit) and, in out, what it wrote to the pipe.
inline int RunCommand(const std::string& command, std::string& out) {
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return -1;
  out.clear();
  std::array<char, 512> buffer;
  while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
  const int status = pclose(pipe);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace pegloft::test
