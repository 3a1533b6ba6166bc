/*
 * Plays series of seeded games between computer players, tallies how each entrant fared and
 * formats the tables. ParseArenaArgs fills and checks a TArenaConfig before RunArena, which
 * expects one skill per entrant. RunArena draws the seeds of all games up front, lets worker
 * threads take games from a shared counter, each crediting a tally of its own, and merges the
 * tallies once the threads have ended. RunMatrix repeats that for pairs of skills. An entrant is a
 * player, or a side in team play, and keeps its index while the seats rotate.
 */
#include "Arena.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

namespace pegloft {

namespace {

// Indexed by TSkill, so the order must follow the enum: SkillName looks names up by it and
// ParseSkill casts the index back.
constexpr const char* SkillNames[SkillCount] = {"easy",     "normal", "pegger", "greedy",
                                                "defender", "sharp",  "expert"};
constexpr int MaxGames = 100000000;
constexpr int MaxThreads = 256;
// Far more moves than any game can take; reaching it means the engine and the
// players disagree about whose move it is.
constexpr int MaxMovesPerGame = 20000;

// The order is that of the field table in AddPoints, which uses the kind as an index.
enum TPointKind { pkPegging, pkHand, pkCrib, pkMuggins };

struct TReasonKind {
  const char* Reason;
  TPointKind Kind;
};
// Reasons are compared as whole strings, so each must match the engine's wording exactly. A reason
// not listed here counts as pegging.
constexpr TReasonKind ReasonKinds[] = {
    {"in the play", pkPegging}, {"go", pkPegging},    {"last card", pkPegging},
    {"his heels", pkPegging},   {"the hand", pkHand}, {"the crib", pkCrib},
    {"muggins", pkMuggins},
};

TPointKind KindOfReason(const std::string& reason) {
  for (const TReasonKind& r : ReasonKinds)
    if (reason == r.Reason) return r.Kind;
  return pkPegging;
}

void AddPoints(TEntrantStats& stats, TPointKind kind, long long points) {
  long long* const fields[] = {&stats.Pegging, &stats.Hand, &stats.Crib, &stats.MugginsPoints};
  *fields[kind] += points;
}

struct TGameSpec {
  int GameSeed = 1;
  int AiSeed = 1;
  int Rotation = 0;  // entrant e plays side (e + Rotation) mod entrants
};

// One generator, seeded from config.Seed, yields the seeds in game order before any thread starts.
// Adding, dropping or reordering a draw changes the games that a given seed produces.
std::vector<TGameSpec> MakeSpecs(const TArenaConfig& config) {
  const int entrants = EntrantCount(config);
  std::vector<TGameSpec> specs(config.Games);
  TRng master;
  SetSeed(master, config.Seed);
  int gameSeed = 1;
  for (int g = 0; g < config.Games; ++g) {
    // A new deal seed is drawn once per full rotation. With two entrants, games 0 and 1 share a
    // deal seed at rotations 0 and 1, and game 2 draws the next one; the AiSeed is drawn afresh
    // for every game.
    if (g % entrants == 0) gameSeed = Next(master, 2000000000) + 1;
    specs[g] = {gameSeed, Next(master, 2000000000) + 1, g % entrants};
  }
  return specs;
}

// Credits the points one move scored. A move ends with at most one count of
// the show, his heels or muggins (the last score the engine reports); all
// points before it in the same move come from the play.
void CreditMove(const TCribGame& game, const std::array<int, 4>& before,
                const std::vector<int>& entrantOfSide, TArenaResult& tally) {
  int gained = 0;
  for (int s = 0; s < game.SideCount(); ++s) gained += game.Scores[s] - before[s];
  // Without a gain the last-score fields need not belong to this move, so crediting from them
  // could count old points again.
  if (gained <= 0) return;
  const int lastSide = game.SideOf(game.LastScoreSeat);
  // Only the last award goes by its reason. If a side goes from 10 to 20 in one move and its
  // PrevScores is 12, last is 8, credited to the hand, say, and the loop below adds the other 2 to
  // Pegging.
  const int last = game.Scores[lastSide] - game.PrevScores[lastSide];
  AddPoints(tally.Entrants[entrantOfSide[lastSide]], KindOfReason(game.LastScoreReason), last);
  for (int s = 0; s < game.SideCount(); ++s) {
    const int rest = game.Scores[s] - before[s] - (s == lastSide ? last : 0);
    tally.Entrants[entrantOfSide[s]].Pegging += rest;
  }
}

// Each losing side at skunk level 1 or 2 is credited to the winner separately, so a game of three
// can give two skunks. A double skunk counts in both pairs of fields: the double figures are part
// of the skunk figures, not an addition to them.
void CreditEnd(const TCribGame& game, const std::vector<int>& entrantOfSide, TArenaResult& tally) {
  const int winner = game.Winner;
  if (winner < 0) return;
  TEntrantStats& won = tally.Entrants[entrantOfSide[winner]];
  ++won.Wins;
  for (int s = 0; s < game.SideCount(); ++s) {
    if (s == winner) continue;
    const int level = game.SkunkLevel(s);
    TEntrantStats& lost = tally.Entrants[entrantOfSide[s]];
    if (level >= 1) {
      ++won.SkunksGiven;
      ++lost.SkunksTaken;
    }
    if (level == 2) {
      ++won.DoubleSkunksGiven;
      ++lost.DoubleSkunksTaken;
    }
  }
}

void PlayGame(const TArenaConfig& config, const TGameSpec& spec, TArenaResult& tally) {
  const int entrants = EntrantCount(config);
  std::vector<int> entrantOfSide(entrants);
  // With three entrants and Rotation 1, entrants 0, 1 and 2 play sides 1, 2 and 0, so
  // entrantOfSide becomes {2, 0, 1}.
  for (int e = 0; e < entrants; ++e) entrantOfSide[(e + spec.Rotation) % entrants] = e;

  TCribGame game;
  game.NewGame(config.Players, config.Teams, config.Target, spec.GameSeed);
  game.Muggins = config.Muggins;
  // Skills go by side, so partners in a team game share one skill.
  std::array<TSkill, 4> skillOfSeat{};
  for (int seat = 0; seat < config.Players; ++seat)
    skillOfSeat[seat] = config.Skills[entrantOfSide[game.SideOf(seat)]];
  // Read before the first move, while Dealer still names the first dealer.
  ++tally.Entrants[entrantOfSide[game.SideOf(game.Dealer)]].FirstDeals;

  TRng rng;
  SetSeed(rng, spec.AiSeed);
  for (int moves = 0; !game.IsOver(); ++moves) {
    const std::array<int, 4> before = game.Scores;
    // A refused move and the move limit both end the game here. The tally keeps only its first
    // failure, and the unfinished game is not added to Games.
    if (moves >= MaxMovesPerGame || !MakeMove(game, rng, skillOfSeat[game.WhoseTurn()])) {
      if (tally.Failure.empty()) tally.Failure = game.RecordText();
      return;
    }
    CreditMove(game, before, entrantOfSide, tally);
  }
  CreditEnd(game, entrantOfSide, tally);
  ++tally.Games;
  tally.Deals += game.HandNo;
  for (int s = 0; s < game.SideCount(); ++s) tally.FinalScores += game.Scores[s];
}

// The figures are plain sums, so they come out the same whichever worker played which game. Both
// tallies need the same number of entrants. Seconds is left to RunArena, since the workers' times
// overlap.
void Merge(TArenaResult& into, const TArenaResult& from) {
  into.Games += from.Games;
  into.Deals += from.Deals;
  into.FinalScores += from.FinalScores;
  if (into.Failure.empty()) into.Failure = from.Failure;
  for (size_t e = 0; e < into.Entrants.size(); ++e) {
    TEntrantStats& a = into.Entrants[e];
    const TEntrantStats& b = from.Entrants[e];
    a.Wins += b.Wins;
    a.Pegging += b.Pegging;
    a.Hand += b.Hand;
    a.Crib += b.Crib;
    a.MugginsPoints += b.MugginsPoints;
    a.SkunksGiven += b.SkunksGiven;
    a.SkunksTaken += b.SkunksTaken;
    a.DoubleSkunksGiven += b.DoubleSkunksGiven;
    a.DoubleSkunksTaken += b.DoubleSkunksTaken;
    a.FirstDeals += b.FirstDeals;
  }
}

// Eleven characters are enough for "-2147483648" and keep strtoll far from overflow. Trailing
// characters are refused, as in "10x", and value is left alone on failure.
bool ParseInt(const std::string& text, int low, int high, int& value) {
  if (text.empty() || text.size() > 11) return false;
  char* end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 10);
  if (*end != '\0' || v < low || v > high) return false;
  value = static_cast<int>(v);
  return true;
}

// Splits at commas without trimming. An empty entry, as in "sharp,,easy" or after a trailing
// comma, fails as an unknown skill. On failure skills holds the entries read before it.
bool ParseSkillList(const std::string& text, std::vector<TSkill>& skills, std::string& error) {
  skills.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string name = text.substr(start, comma == std::string::npos ? comma : comma - start);
    TSkill skill;
    if (!ParseSkill(name, skill)) {
      error =
          "unknown skill \"" + name + "\" (easy, normal, pegger, greedy, defender, sharp, expert)";
      return false;
    }
    skills.push_back(skill);
    if (comma == std::string::npos) return true;
    start = comma + 1;
  }
}

// Options that take a number: the name, its range and where it goes.
struct TNumberOption {
  const char* Name;
  int Low;
  int High;
  int TArenaConfig::*Field;
};
// Both ends of a range are allowed. For --target the range is only a first sieve; CheckConfig then
// accepts just its two ends. The lowest seed is written as a subtraction because 2147483648 by
// itself does not fit an int.
constexpr TNumberOption NumberOptions[] = {
    {"--games", 1, MaxGames, &TArenaConfig::Games},
    {"--players", 2, 4, &TArenaConfig::Players},
    {"--target", 61, 121, &TArenaConfig::Target},
    {"--seed", -2147483647 - 1, 2147483647, &TArenaConfig::Seed},
    {"--threads", 1, MaxThreads, &TArenaConfig::Threads},
};

// Options that switch something on.
struct TFlagOption {
  const char* Name;
  bool TArenaConfig::*Field;
};
constexpr TFlagOption FlagOptions[] = {
    {"--teams", &TArenaConfig::Teams},
    {"--muggins", &TArenaConfig::Muggins},
    {"--matrix", &TArenaConfig::Matrix},
};

// The entry of an option table named arg, or nullptr.
template <typename TOption, size_t N>
const TOption* FindOption(const TOption (&options)[N], const std::string& arg) {
  for (const TOption& o : options)
    if (arg == o.Name) return &o;
  return nullptr;
}

// Checks the rules that span several options, so it runs after all of them are read. It also
// changes config: a single skill is copied to every entrant, so "sharp" with three players becomes
// sharp, sharp, sharp.
bool CheckConfig(TArenaConfig& config, bool skillsGiven, std::string& error) {
  if (config.Target != 61 && config.Target != 121) {
    error = "--target must be 61 or 121";
    return false;
  }
  if (config.Teams && config.Players != 4) {
    error = "--teams needs four players";
    return false;
  }
  if (config.Matrix) {
    if (config.Players != 2 || config.Teams || skillsGiven) {
      error =
          "--matrix plays two players with every skill; it takes no --players, --teams or --skills";
      return false;
    }
    // Skills stays as it is, because RunMatrix sets its own pair for each series.
    return true;
  }
  const int entrants = EntrantCount(config);
  if (config.Skills.size() == 1) config.Skills.assign(entrants, config.Skills[0]);
  if (static_cast<int>(config.Skills.size()) != entrants) {
    error = "--skills needs one skill, or one for each of the " + std::to_string(entrants) +
            (config.Teams ? " sides" : " players");
    return false;
  }
  return true;
}

std::string Fixed(double value, int width, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%*.*f", width, decimals, value);
  return text;
}

std::string Padded(const std::string& text, int width) {
  std::string out = text;
  while (static_cast<int>(out.size()) < width) out.insert(out.begin(), ' ');
  return out;
}

std::string Bracketed(long long value) {
  char text[32];
  std::snprintf(text, sizeof text, "(%lld)", value);
  return text;
}

std::string EntrantLabel(const TArenaConfig& config, int entrant) {
  const std::string who = config.Teams ? "side " : "player ";
  return who + std::to_string(entrant + 1) + " " + SkillName(config.Skills[entrant]);
}

}  // namespace

const char* SkillName(TSkill skill) { return SkillNames[skill]; }

bool ParseSkill(const std::string& text, TSkill& skill) {
  for (int s = 0; s < SkillCount; ++s)
    if (text == SkillNames[s]) {
      skill = static_cast<TSkill>(s);
      return true;
    }
  return false;
}

std::string ArenaUsage() {
  return "Usage: pegloft-arena [options]\n"
         "Plays seeded games between computer players and prints how each fared.\n"
         "  --games N        games to play (default 1000)\n"
         "  --skills A,B...  one skill, or one per player (per side with --teams);\n"
         "                   easy, normal, pegger, greedy, defender, sharp, expert\n"
         "                   (default normal)\n"
         "  --players N      2, 3 or 4 (default 2)\n"
         "  --teams          four players in two partnerships\n"
         "  --target N       61 or 121 (default 121)\n"
         "  --muggins        players claim their own counts; missed points can be taken\n"
         "  --seed N         seed of the whole series (default 1)\n"
         "  --threads N      worker threads; the figures do not depend on it (default 1)\n"
         "  --matrix         every pairing of the six skills in two-player games\n"
         "  --help           this text\n"
         "  --version        the program's version\n"
         "Entrants take turns in every seat on each deal seed, so each deals first\n"
         "equally often and meets the same cards.\n";
}

bool ParseArenaArgs(const std::vector<std::string>& args, TArenaConfig& config, bool& help,
                    std::string& error) {
  help = false;
  bool skillsGiven = false;
  bool playersGiven = false;
  for (size_t k = 0; k < args.size(); ++k) {
    const std::string& arg = args[k];
    // Help ends the parsing at once, so later arguments and the config as a whole go unchecked.
    if (arg == "--help" || arg == "-h") {
      help = true;
      return true;
    }
    if (const TFlagOption* flag = FindOption(FlagOptions, arg)) {
      config.*(flag->Field) = true;
      continue;
    }
    // Every option from here on takes a value. Flags are matched above this test because a flag
    // may be the last argument.
    if (k + 1 >= args.size()) {
      error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument \"" + arg + "\"";
      return false;
    }
    if (arg == "--skills") {
      if (!ParseSkillList(args[++k], config.Skills, error)) return false;
      skillsGiven = true;
      continue;
    }
    const TNumberOption* option = FindOption(NumberOptions, arg);
    if (option == nullptr) {
      error = "unknown argument \"" + arg + "\"";
      return false;
    }
    const std::string& value = args[++k];
    if (!ParseInt(value, option->Low, option->High, config.*(option->Field))) {
      error = arg + " expects a whole number from " + std::to_string(option->Low) + " to " +
              std::to_string(option->High) + ", not \"" + value + "\"";
      return false;
    }
    playersGiven = playersGiven || arg == "--players";
  }
  // Done after the loop so that the order of the options does not matter. --teams alone means four
  // players; --teams with --players 2 keeps the 2 and is refused by CheckConfig.
  if (config.Teams && !playersGiven) config.Players = 4;
  return CheckConfig(config, skillsGiven, error);
}

// The Wilson score interval for the win rate, in percent. It keeps a sensible width even with no
// wins or nothing but wins: 0 of 10 gives about 0 to 27.8, and 50 of 100 about 40.4 to 59.6. With
// no games it is the whole range.
void WinInterval(long long wins, long long games, double& low, double& high) {
  if (games <= 0) {
    low = 0;
    high = 100;
    return;
  }
  constexpr double z = 1.959963984540054;
  const double n = static_cast<double>(games);
  const double p = wins / n;
  const double denom = 1 + z * z / n;
  const double centre = (p + z * z / (2 * n)) / denom;
  const double half = z * std::sqrt(p * (1 - p) / n + z * z / (4 * n * n)) / denom;
  low = 100 * std::max(0.0, centre - half);
  high = 100 * std::min(1.0, centre + half);
}

TArenaResult RunArena(const TArenaConfig& config) {
  const auto started = std::chrono::steady_clock::now();
  const std::vector<TGameSpec> specs = MakeSpecs(config);
  const int entrants = EntrantCount(config);
  const int threads = std::max(1, std::min(config.Threads, config.Games));
  std::vector<TArenaResult> tallies(threads);
  for (TArenaResult& t : tallies) t.Entrants.resize(entrants);
  std::atomic<int> nextGame{0};
  auto work = [&](TArenaResult& tally) {
    // The atomic post-increment hands out each game number once, so no two threads play the same
    // game and a slow game holds up only its own thread. A worker stops at the first number past
    // the last game.
    for (int g = nextGame++; g < config.Games; g = nextGame++) PlayGame(config, specs[g], tally);
  };
  if (threads == 1) {
    work(tallies[0]);
  } else {
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) pool.emplace_back(work, std::ref(tallies[t]));
    for (std::thread& th : pool) th.join();
  }
  // Runs after every join, when no worker writes to a tally any more. If several workers failed,
  // the failure kept is that of the lowest tally index, which need not be the earliest game.
  for (int t = 1; t < threads; ++t) Merge(tallies[0], tallies[t]);

  TArenaResult result = std::move(tallies[0]);
  result.Seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  return result;
}

std::string FormatResult(const TArenaConfig& config, const TArenaResult& result) {
  std::string out =
      std::to_string(result.Games) + " games, " + std::to_string(config.Players) + " players" +
      (config.Teams ? " in two teams" : "") + ", to " + std::to_string(config.Target) +
      ", muggins " + (config.Muggins ? "on" : "off") + ", seed " + std::to_string(config.Seed) +
      ", " + std::to_string(result.Deals) + " deals (" +
      Fixed(result.Games ? double(result.Deals) / result.Games : 0, 0, 2) + " per game)\n";
  const double deals = result.Deals > 0 ? static_cast<double>(result.Deals) : 1.0;
  out +=
      "                      wins   win%      95% CI     | points per deal:"
      " peg   hand   crib" +
      std::string(config.Muggins ? "  mugg" : "") +
      "  total | skunks given (dbl) taken (dbl) | first deals\n";
  for (size_t e = 0; e < result.Entrants.size(); ++e) {
    const TEntrantStats& s = result.Entrants[e];
    double low = 0, high = 0;
    WinInterval(s.Wins, result.Games, low, high);
    const std::string mugg = config.Muggins ? Fixed(s.MugginsPoints / deals, 6, 2) : std::string();
    char line[256];
    // The empty string under %16s fills the space below "points per deal:", and mugg is empty when
    // the heading has no such column. Widths here and in the heading must change together.
    std::snprintf(line, sizeof line,
                  "%-18s%8lld%7.1f  [%5.1f, %5.1f]  |%16s%5.2f%7.2f%7.2f%s%7.2f  |%13lld%6s%6lld%6s"
                  " |%12lld\n",
                  EntrantLabel(config, static_cast<int>(e)).c_str(), s.Wins,
                  result.Games ? 100.0 * s.Wins / result.Games : 0.0, low, high, "",
                  s.Pegging / deals, s.Hand / deals, s.Crib / deals, mugg.c_str(),
                  s.Points() / deals, s.SkunksGiven, Bracketed(s.DoubleSkunksGiven).c_str(),
                  s.SkunksTaken, Bracketed(s.DoubleSkunksTaken).c_str(), s.FirstDeals);
    out += line;
  }
  out += "(peg counts the play, go, last card and his heels; crib is the dealer's crib)\n";
  return out;
}

std::string FormatSpeed(const TArenaResult& result, int threads) {
  const double rate = result.Seconds > 0 ? result.Games / result.Seconds : 0;
  return "speed: " + Fixed(rate, 0, 0) + " games/second with " + std::to_string(threads) +
         (threads == 1 ? " thread" : " threads") + " (" + Fixed(result.Seconds, 0, 2) + " s)\n";
}

// Plays each unordered pair, a skill against itself included: 21 series for six skills. All series
// share one seed and game count, so every pairing gets the same deal seeds. Games and Seconds are
// added to totals, so the caller starts them at zero. A failure returns false with the report
// unfinished.
bool RunMatrix(const TArenaConfig& config, std::string& report, TArenaResult& totals) {
  // The six weighted skills; the Expert plays in series of its own (--skills).
  constexpr int skills = WeightedSkillCount;
  double grid[skills][skills] = {};
  report = "two players, " + std::to_string(config.Games) + " games per pairing, to " +
           std::to_string(config.Target) + ", muggins " + (config.Muggins ? "on" : "off") +
           ", seed " + std::to_string(config.Seed) + "\n";
  report +=
      "pairing              first wins   95% CI       | points per deal, first/second:"
      " peg        hand         crib         total\n";
  for (int a = 0; a < skills; ++a)
    for (int b = a; b < skills; ++b) {
      TArenaConfig pair = config;
      pair.Skills = {static_cast<TSkill>(a), static_cast<TSkill>(b)};
      const TArenaResult r = RunArena(pair);
      totals.Games += r.Games;
      totals.Seconds += r.Seconds;
      if (!r.Failure.empty()) {
        totals.Failure = r.Failure;
        return false;
      }
      const TEntrantStats& x = r.Entrants[0];
      const TEntrantStats& y = r.Entrants[1];
      const double share = r.Games ? 100.0 * x.Wins / r.Games : 0;
      // If the first skill wins 60%, its row shows 60 and the other's row 40. The order matters
      // when a equals b: both lines write the same cell and the second store must win.
      grid[b][a] = 100 - share;
      grid[a][b] = share;  // a mirror match shows its first entrant's share
      double low = 0, high = 0;
      WinInterval(x.Wins, r.Games, low, high);
      const double deals = r.Deals > 0 ? static_cast<double>(r.Deals) : 1.0;
      auto both = [&](long long p, long long q) {
        return Fixed(p / deals, 5, 2) + "/" + Fixed(q / deals, 5, 2) + " ";
      };
      std::string name =
          std::string(SkillName(pair.Skills[0])) + " vs " + SkillName(pair.Skills[1]);
      // Twenty columns just hold "defender vs defender"; resize would cut a longer pairing.
      name.resize(20, ' ');
      report += name + Fixed(share, 6, 1) + "%  [" + Fixed(low, 4, 1) + ", " + Fixed(high, 4, 1) +
                "] |" + std::string(31, ' ') + both(x.Pegging, y.Pegging) + both(x.Hand, y.Hand) +
                both(x.Crib, y.Crib) + both(x.Points(), y.Points()) + "\n";
    }
  report += "\nwin % of the row against the column\n          ";
  for (int b = 0; b < skills; ++b) report += Padded(SkillName(static_cast<TSkill>(b)), 9);
  report += "    mean\n";
  for (int a = 0; a < skills; ++a) {
    std::string row = SkillName(static_cast<TSkill>(a));
    row.resize(10, ' ');
    double sum = 0;
    for (int b = 0; b < skills; ++b) {
      row += Fixed(grid[a][b], 9, 1);
      // The mirror match is left out of the mean, hence the division by skills - 1.
      if (b != a) sum += grid[a][b];
    }
    report += row + Fixed(sum / (skills - 1), 8, 1) + "\n";
  }
  return true;
}

}  // namespace pegloft
