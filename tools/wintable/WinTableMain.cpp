// pegloft-wintable: works out the win-chance tables from the Expert's own
// self-play and writes them as C++ (src/ai/CribWinData.cpp).
//
// Round 0 plays for points alone; every later round plays with the table of
// the round before, counts what its deals score and works the table out
// again, until no chance moves by more than --settle. A last series of games
// with the finished table checks its chances against the winners; --shipped
// checks the tables the game ships instead of making new ones. The checking
// games also count what each class of kept four pegs (--keep-out).
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "PegloftVersion.h"
#include "SelfPlay.h"
#include "WinDataText.h"
#include "ai/CribKeepPegData.h"

namespace {

using namespace pegloft;

// Usage states these defaults again by hand, so a new default has to be changed in both places. An
// empty Out or KeepOut means that file is not written.
struct TOptions {
  int Games = 20000;
  int Rounds = 4;
  double Settle = 0.01;
  int Check = 20000;
  int Threads = 1;
  int Seed = 1;
  bool Shipped = false;
  int Target = 0;  // the one target to check; 0: both
  std::string Out;
  std::string KeepOut;
};

const char* const Usage =
    "Usage: pegloft-wintable [options]\n"
    "Works out the chance of winning from every pair of scores (two players, to 121\n"
    "and to 61) from the Expert's own self-play, and writes the tables as C++.\n"
    "  --games N     self-play games per round (default 20000)\n"
    "  --rounds N    rounds at most (default 4)\n"
    "  --settle X    stop once no chance moves by more than X (default 0.01)\n"
    "  --check N     games that check the finished table (default 20000; 0: none)\n"
    "  --threads N   worker threads; the tables do not depend on it (default 1)\n"
    "  --seed N      seed of the whole run (default 1)\n"
    "  --out FILE    where to write the C++ (default: no file)\n"
    "  --keep-out FILE  where to write the C++ of the pegging by kept four,\n"
    "                counted in the checking games (default: no file)\n"
    "  --shipped     only check the tables the game ships (--check games each)\n"
    "  --target N    check only the table for games to N (121 or 61)\n"
    "  --help, --version\n";

// Takes the text only if strtod used up all of it, so "12x" fails at the x, and a NaN fails both
// range comparisons. `value` is written even when the answer is false, so callers must look at the
// result first.
bool ParseNumber(const std::string& text, double low, double high, double& value) {
  if (text.empty() || text.size() > 20) return false;
  char* end = nullptr;
  value = std::strtod(text.c_str(), &end);
  return *end == '\0' && value >= low && value <= high;
}

// Options that take a whole number: the name, its range and where it goes.
struct TWholeOption {
  const char* Name;
  int Low, High;
  // A pointer to member, so one table row can both check an option and name the TOptions field it
  // fills; a new whole-number option needs just a row here and a line in Usage.
  int TOptions::*Field;
};
// The top seed leaves room in a 32-bit int for the offsets added later: up to 99 for the rounds
// and 1000 for the checking games.
constexpr TWholeOption WholeOptions[] = {
    {"--games", 1, 100000000, &TOptions::Games}, {"--rounds", 1, 100, &TOptions::Rounds},
    {"--check", 0, 100000000, &TOptions::Check}, {"--threads", 1, 256, &TOptions::Threads},
    {"--seed", 1, 2000000000, &TOptions::Seed},
};

// Fills `o` from left to right, so a repeated option keeps its last value. It stops at the first
// bad argument with `error` set, and `o` may then be partly filled.
bool ParseArgs(int argc, char** argv, TOptions& o, std::string& error) {
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--shipped") {
      o.Shipped = true;
      continue;
    }
    // Everything but --shipped takes a value, and argv[argc] is null, so this test must come
    // before the next argument is made into a string.
    if (k + 1 >= argc) {
      error = arg.rfind("--", 0) == 0 ? arg + " needs a value" : "unknown argument " + arg;
      return false;
    }
    const std::string value = argv[++k];
    double v = 0;
    bool ok = true;
    if (arg == "--out") {
      o.Out = value;
    } else if (arg == "--keep-out") {
      o.KeepOut = value;
    } else if (arg == "--settle") {
      ok = ParseNumber(value, 0, 1, o.Settle);
    } else if (arg == "--target") {
      // Comparing the text first means std::stoi only ever sees one of these two numbers and
      // cannot throw.
      ok = value == "121" || value == "61";
      if (ok) o.Target = std::stoi(value);
    } else {
      const TWholeOption* option = nullptr;
      for (const TWholeOption& w : WholeOptions)
        if (arg == w.Name) option = &w;
      if (option == nullptr) {
        error = "unknown argument " + arg;
        return false;
      }
      // Whole numbers are told by the cast: 2.5 lies within the range of --rounds but differs from
      // 2 and is refused, while 1e3 passes as 1000.
      ok = ParseNumber(value, option->Low, option->High, v) && v == static_cast<int>(v);
      o.*(option->Field) = static_cast<int>(v);
    }
    if (!ok) {
      error = "bad value for " + arg + ": " + value;
      return false;
    }
  }
  return true;
}

// One round's counts with all that is worked out from them. Model only borrows Chances121 and
// Chances61, so it must not be used after the TTables that owns them is gone.
struct TTables {
  TDealCounts Counts;
  // The chances as solved, before quantizing: MaxChange compares these, so rounding does not blur
  // the test for settling.
  std::vector<double> Win121, Win61;
  std::unique_ptr<TWinChances> Chances121, Chances61;
  TExpertModel Model;

  explicit TTables(const TDealCounts& counts)
      : Counts(counts), Win121(SolveWinTable(counts, 121)), Win61(SolveWinTable(counts, 61)) {
    // The model plays with the chances exactly as they will be shipped.
    Chances121 = std::make_unique<TWinChances>(
        counts, 121, ExpandWinTable(QuantizeWinTable(Win121).data(), 121));
    Chances61 = std::make_unique<TWinChances>(counts, 61,
                                              ExpandWinTable(QuantizeWinTable(Win61).data(), 61));
    Model.Chances121 = Chances121.get();
    Model.Chances61 = Chances61.get();
    // The kept-four pegging always comes from the counts already built into the program. Those
    // gathered in this run go only to --keep-out and do not affect its play.
    Model.KeepPegging = &ShippedKeepPegCounts;
  }
};

// Both tables must be for the same target, since the size of `a` bounds the index into both.
double MaxChange(const std::vector<double>& a, const std::vector<double>& b) {
  double worst = 0;
  for (size_t k = 0; k < a.size(); ++k) worst = std::max(worst, std::fabs(a[k] - b[k]));
  return worst;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool Played(const TSelfPlayResult& r) {
  if (r.Failure.empty()) return true;
  std::fprintf(stderr, "pegloft-wintable: a move was refused in game %s\n", r.Failure.c_str());
  return false;
}

// Rounds of self-play until the tables settle; null when a move was refused.
std::unique_ptr<TTables> Generate(const TOptions& o, TSelfPlayConfig config,
                                  std::chrono::steady_clock::time_point started) {
  // `config` is a copy that keeps its default Target of 121, so both tables, the one to 61
  // included, are solved from deals of games to 121.
  config.Games = o.Games;
  std::unique_ptr<TTables> tables;
  for (int round = 0; round < o.Rounds; ++round) {
    // Round 0 plays with the seed itself, round 1 with seed + 1 and so on to at most seed + 99,
    // which stays clear of the seed + 1000 of the checking games.
    config.Seed = o.Seed + round;
    const TExpertModel& model = tables ? tables->Model : PointsOnlyModel();
    const TSelfPlayResult r = SelfPlay(config, model, nullptr);
    if (!Played(r)) return nullptr;
    auto next = std::make_unique<TTables>(r.Counts);
    // Round 0 has nothing to compare with and takes 1.0, the widest gap two chances can have.
    const double change = tables ? MaxChange(tables->Win121, next->Win121) : 1.0;
    std::printf("round %d: %lld games, %lld deals, chance at 0-0 %.4f", round,
                static_cast<long long>(r.Games), static_cast<long long>(r.Counts.Deals),
                next->Win121[0]);
    if (tables) std::printf(", largest change %.4f", change);
    std::printf(" (%.0f s)\n", Seconds(started));
    std::fflush(stdout);
    // The old tables have to live until here: the games above were played with chances they own,
    // and MaxChange read them.
    tables = std::move(next);
    // --settle may be 1, which the 1.0 of round 0 would meet, hence the test of the round. With
    // the default 0.01, a change of 0.03 goes on to another round and 0.008 stops.
    if (round > 0 && change <= o.Settle) break;
  }
  std::printf("generation: %.0f s\n", Seconds(started));
  return tables;
}

// Reports the tables' size and writes them to --out, if given.
bool WriteTables(const TOptions& o, const TTables& tables) {
  const std::vector<uint16_t> q121 = QuantizeWinTable(tables.Win121);
  const std::vector<uint16_t> q61 = QuantizeWinTable(tables.Win61);
  // For the 121 * 121 and 61 * 61 entries that WinDataText declares, this comes to 2 * (14641 +
  // 3721) = 36724 bytes.
  std::printf("tables: %zu bytes (%zu chances to 121 and %zu to 61, two bytes each)\n",
              2 * (q121.size() + q61.size()), q121.size(), q61.size());
  if (o.Out.empty()) return true;
  const std::string note = std::to_string(tables.Counts.Deals) + " deals of self-play, seed " +
                           std::to_string(o.Seed) + ".";
  std::ofstream file(o.Out, std::ios::binary);
  file << WinDataText(tables.Counts, q121, q61, note);
  // A failed open leaves the stream in a failed state, so this one test covers opening, writing
  // and flushing. Binary mode above keeps the line ends the same on every platform.
  if (file.flush()) return true;
  std::fprintf(stderr, "pegloft-wintable: cannot write %s\n", o.Out.c_str());
  return false;
}

void PrintCalibration(int target, const TCalibration& c) {
  std::printf("calibration, games to %d: the dealer's chance at the start of each deal\n", target);
  std::printf("  decile     deals  predicted  observed  difference\n");
  for (int b = 0; b < 10; ++b) {
    // An empty bin has no average, and dividing by its zero deals must be avoided.
    if (c.Deals[b] == 0) continue;
    // Predicted holds a sum, so dividing by the deals gives the mean. With 200 deals, a sum of 130
    // and 128 dealer wins, the row shows 65.00%, 64.00% and a difference of -1.00 points.
    const double predicted = 100 * c.Predicted[b] / c.Deals[b];
    const double observed = 100.0 * c.DealerWins[b] / c.Deals[b];
    std::printf("  %3d-%3d%% %8lld  %8.2f%%  %7.2f%%  %+9.2f\n", 10 * b, 10 * b + 10,
                static_cast<long long>(c.Deals[b]), predicted, observed, observed - predicted);
  }
}

// `games` is the total over all targets checked, and the seed in the note repeats the offset main
// gives the checking games; the two must be changed together.
bool WriteKeepPegging(const TOptions& o, const TKeepPegCounts& keeps, int games) {
  if (o.KeepOut.empty()) return true;
  const std::string note =
      std::to_string(games) + " games of self-play, seed " + std::to_string(o.Seed + 1000) + ".";
  std::ofstream file(o.KeepOut, std::ios::binary);
  file << KeepPegDataText(keeps, note);
  if (file.flush()) return true;
  std::fprintf(stderr, "pegloft-wintable: cannot write %s\n", o.KeepOut.c_str());
  return false;
}

// A report that never reached its reader is a failure.
int Flushed(int code) {
  // Output is buffered, so a full disk may show only at the flush; ferror also catches a write
  // that failed earlier. Either one replaces `code` with 2.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "pegloft-wintable: cannot write to standard output\n");
  return 2;
}

}  // namespace

// Exit codes: 0 for success, 1 when a move was refused, 2 for bad arguments or output that could
// not be written.
int main(int argc, char** argv) {
  // Looked for ahead of ParseArgs, which does not know these options and would ask for a value
  // after them.
  for (int k = 1; k < argc; ++k) {
    const std::string arg = argv[k];
    if (arg == "--help" || arg == "-h") {
      std::fputs(Usage, stdout);
      return Flushed(0);
    }
    if (arg == "--version") {
      std::printf("pegloft-wintable %s\n", PEGLOFT_VERSION);
      return Flushed(0);
    }
  }
  TOptions o;
  std::string error;
  if (!ParseArgs(argc, argv, o, error)) {
    std::fprintf(stderr, "pegloft-wintable: %s\n%s", error.c_str(), Usage);
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  TSelfPlayConfig config;
  config.Threads = o.Threads;
  std::unique_ptr<TTables> tables;
  if (!o.Shipped) {
    tables = Generate(o, config, started);
    if (!tables) return 1;
    // Written before the checking games, so a refused move there does not lose the finished
    // tables.
    if (!WriteTables(o, *tables)) return 2;
  }
  // `tables` is null only with --shipped; otherwise it stays in scope to the end of main, as the
  // model needs.
  const TExpertModel& model = tables ? tables->Model : ShippedExpertModel();
  TKeepPegCounts keeps{};
  int checked = 0;
  for (const int target : {121, 61}) {
    if (o.Check == 0) break;
    if (o.Target != 0 && target != o.Target) continue;
    config.Games = o.Check;
    config.Target = target;
    config.Seed = o.Seed + 1000;
    const TWinChances* chances = target == 121 ? model.Chances121 : model.Chances61;
    const TSelfPlayResult r = SelfPlay(config, model, chances);
    if (!Played(r)) return 1;
    PrintCalibration(target, r.Calibration);
    // Pegging is pooled over both targets: with the default --check, 20000 games to 121 and 20000
    // to 61 make `checked` 40000, the number the note gives.
    AddKeepCounts(keeps, r.Keeps);
    checked += o.Check;
  }
  if (!WriteKeepPegging(o, keeps, checked)) return 2;
  std::printf("total: %.0f s\n", Seconds(started));
  return Flushed(0);
}
