// Headless matches between computer players, with the figures that say how
// strong each skill is.
#pragma once

#include <string>
#include <vector>

#include "ai/CribAI.h"

namespace pegloft {

struct TArenaConfig {
  int Games = 1000;
  int Players = 2;
  bool Teams = false;
  int Target = 121;
  bool Muggins = false;
  int Seed = 1;
  int Threads = 1;
  bool Matrix = false;  // every pairing of the six skills, two players
  std::vector<TSkill> Skills{skNormal, skNormal};
};

// Seats or sides whose points are counted together.
inline int EntrantCount(const TArenaConfig& config) { return config.Teams ? 2 : config.Players; }

// Integer sums only, so results do not depend on the order games finish in.
struct TEntrantStats {
  long long Wins = 0;
  long long Pegging = 0;  // the play, go, last card and his heels
  long long Hand = 0;
  long long Crib = 0;
  long long MugginsPoints = 0;
  long long SkunksGiven = 0;
  long long SkunksTaken = 0;
  long long DoubleSkunksGiven = 0;
  long long DoubleSkunksTaken = 0;
  long long FirstDeals = 0;  // games in which this entrant dealt first

  long long Points() const { return Pegging + Hand + Crib + MugginsPoints; }
};

struct TArenaResult {
  long long Games = 0;
  long long Deals = 0;
  long long FinalScores = 0;  // every side's final score, summed over the games
  std::vector<TEntrantStats> Entrants;
  std::string Failure;  // record of the first game in which a move was refused
  double Seconds = 0;
};

// Parses the command line (without the program name). False with a message
// in error for anything it does not understand; help is set for --help.
bool ParseArenaArgs(const std::vector<std::string>& args, TArenaConfig& config, bool& help,
                    std::string& error);
std::string ArenaUsage();
const char* SkillName(TSkill skill);
bool ParseSkill(const std::string& text, TSkill& skill);

// Plays config.Games games. Entrants rotate through the seats on each game
// seed, so every entrant deals first equally often and meets the same cards.
TArenaResult RunArena(const TArenaConfig& config);

// Wilson score interval for wins out of games, in percent.
void WinInterval(long long wins, long long games, double& low, double& high);

// The report without the timing, so equal arguments print equal text.
std::string FormatResult(const TArenaConfig& config, const TArenaResult& result);
std::string FormatSpeed(const TArenaResult& result, int threads);

// Every pairing of the six skills, mirror matches included: one line per
// pairing, then the grid of win rates. Adds the games and seconds played to
// totals; false (with the failing record in totals.Failure) if a move was
// refused.
bool RunMatrix(const TArenaConfig& config, std::string& report, TArenaResult& totals);

}  // namespace pegloft
