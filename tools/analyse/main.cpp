// pegloft-analyse: the exact worth of every discard from a hand.
//   pegloft-analyse [--players N] [--dealer|--pone] [--json] CARDS
//   pegloft-analyse --help | --version
// CARDS like "5H 5S JD 6C 7C 8C", in one argument or several. Exit 2 for a
// usage error, an unknown or repeated card, the wrong number of cards, or
// output that cannot be written.
#include <cstdio>
#include <string>
#include <string_view>

#include "PegloftVersion.h"
#include "ai/CribDiscardText.h"

namespace {

using namespace pegloft;

constexpr const char* Usage =
    "usage: pegloft-analyse [--players N] [--dealer|--pone] [--json] CARDS\n"
    "  CARDS    six cards with two players, five with three or four, like\n"
    "           \"5H 5S JD 6C 7C 8C\": rank A 2-10 J Q K, suit C D H S, any case\n"
    "  --players N   2 (the default), 3 or 4 (four players or two teams)\n"
    "  --dealer      the crib is yours (or your partner's)\n"
    "  --pone        the crib is an opponent's (the default)\n"
    "  --json        one JSON object instead of the table\n"
    "  -h, --help    show this help\n"
    "  --version     show the version\n"
    "Every discard, best first: the kept hand's average over every starter\n"
    "you cannot see, with its least and most; the crib's average over every\n"
    "starter and every set of cards the others could give it, all equally\n"
    "likely; and the net, hand plus or minus crib.\n";

struct TOptions {
  int Players = 2;
  int Role = 0;  // 1 dealer, -1 pone, 0 not said (pone)
  bool Json = false;
  bool Help = false;
  std::string Cards;
};

// A result that never reached its reader is no result.
int Flushed(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "pegloft-analyse: cannot write to standard output\n");
  return 2;
}

int Fail(const std::string& message, bool usage) {
  std::fprintf(stderr, "pegloft-analyse: %s\n%s", message.c_str(), usage ? Usage : "");
  return 2;
}

bool SetRole(TOptions& o, int role, std::string& error) {
  if (o.Role != 0 && o.Role != role) {
    error = "give --dealer or --pone, not both";
    return false;
  }
  o.Role = role;
  return true;
}

bool ParseArgs(int argc, char** argv, TOptions& o, std::string& error) {
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    std::string_view players;
    if (arg == "--help" || arg == "-h") {
      o.Help = true;
    } else if (arg == "--version") {
      // Answered before parsing, unless a --help came first: the help wins.
    } else if (arg == "--json") {
      o.Json = true;
    } else if (arg == "--dealer" || arg == "--pone") {
      if (!SetRole(o, arg == "--dealer" ? 1 : -1, error)) return false;
    } else if (arg == "--players" || arg.substr(0, 10) == "--players=") {
      if (arg == "--players" && k + 1 >= argc) {
        error = "--players needs a number: 2, 3 or 4";
        return false;
      }
      players = arg == "--players" ? std::string_view(argv[++k]) : arg.substr(10);
      if (players != "2" && players != "3" && players != "4") {
        error = "--players must be 2, 3 or 4";
        return false;
      }
      o.Players = players[0] - '0';
    } else if (!arg.empty() && arg[0] == '-') {
      error = "unknown option " + std::string(arg.substr(0, 40));
      return false;
    } else {
      if (o.Cards.size() + arg.size() + 1 > MaxCardText) {
        error = "the card list is too long";
        return false;
      }
      o.Cards += std::string(arg) + " ";
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // --version answers at once unless a --help before it asks for the usage.
  for (int k = 1; k < argc; ++k) {
    const std::string_view arg = argv[k];
    if (arg == "--help" || arg == "-h") break;
    if (arg == "--version") {
      std::printf("pegloft-analyse %s\n", PEGLOFT_VERSION);
      return Flushed(0);
    }
  }
  TOptions options;
  std::string error;
  if (!ParseArgs(argc, argv, options, error)) return Fail(error, true);
  if (options.Help) {
    std::fputs(Usage, stdout);
    return Flushed(0);
  }
  TCardList list;
  if (!ParseCardList(options.Cards, list, error)) return Fail(error, false);
  const int held = options.Players == 2 ? 6 : 5;
  if (list.Count == 0) return Fail("no cards given", true);
  if (list.Count != held)
    return Fail(std::to_string(options.Players) + " players hold " + std::to_string(held) +
                    " cards before the discard; " + std::to_string(list.Count) + " given",
                false);
  TDiscardAnalysis analysis;
  if (!AnalyseDiscard(list.Cards.data(), list.Count, options.Players, options.Role == 1, analysis))
    return Fail("these cards cannot be analysed", false);
  SortByNet(analysis);
  const std::string out = options.Json ? DiscardJson(analysis) : DiscardTableText(analysis);
  std::fputs(out.c_str(), stdout);
  return Flushed(0);
}
