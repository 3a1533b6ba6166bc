/*
 * Turns the command line into a TLoadOptions and holds the usage text. ParseLoadOptions walks the
 * arguments once: flags without a value come first, then a name takes the next argument as its
 * value and is matched against the text options and against NumberOptions, whose rows say which
 * member to set and its range. Rules that span several options are checked after the loop, so they
 * hold in whatever order the options were given. Members are written as they are parsed, so a
 * false return can leave the options partly filled.
 */
#include "LoadOptions.h"

#include <algorithm>
#include <charconv>

#include "server/protocol/ServerLine.h"

namespace pegloft::load {

namespace {

using server::ParseInt;

// Name is the exact spelling, Field the member to set through a pointer to member, and Lo and Hi
// are both accepted values. A new row is enough for an option to be parsed, but LoadUsage has to
// be extended by hand.
struct TNumberOption {
  const char* Name;
  int TLoadOptions::*Field;
  int Lo;
  int Hi;
};

// The options ending in -after start at 1, so their 0, meaning never, can only come from the
// default. ParseLoadOptions relies on this when it tests them with > 0.
constexpr TNumberOption NumberOptions[] = {
    {"--connections", &TLoadOptions::Connections, 2, 2000000},
    {"--seconds", &TLoadOptions::Seconds, 1, 86400},
    {"--addresses", &TLoadOptions::Addresses, 1, 250},
    {"--threads", &TLoadOptions::Threads, 1, 256},
    {"--server-threads", &TLoadOptions::ServerThreads, 1, 64},
    {"--attackers", &TLoadOptions::Attackers, 1, 100000},
    {"--kill-after", &TLoadOptions::KillAfter, 1, 86400},
    {"--instances", &TLoadOptions::Instances, 1, 16},
    {"--restart-each-after", &TLoadOptions::RestartEachAfter, 1, 86400},
    {"--redis-restart-after", &TLoadOptions::RedisRestartAfter, 1, 86400},
    {"--postgres-stop-after", &TLoadOptions::PostgresStopAfter, 1, 86400},
};

// The whole text must be a number: from_chars reports an error for empty text, and the end check
// refuses anything left over, such as "3s". out is untouched on failure.
bool Seconds(std::string_view text, std::chrono::milliseconds& out) {
  double s = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), s);
  if (ec != std::errc() || end != text.data() + text.size() || s < 0 || s > 3600) return false;
  // Adding 0.5 before the cast rounds to the nearest millisecond: 0.0016 s gives 1.6, then 2.1,
  // then 2 ms.
  out = std::chrono::milliseconds(static_cast<long>(s * 1000 + 0.5));
  return true;
}

}  // namespace

// "0-3,6" is cut at the comma: "0-3" adds 0, 1, 2 and 3, then "6" is a range of one. Numbers keep
// the order given and repeats stay. On failure cpus may hold the items read before the bad one.
bool ParseCpuList(const std::string& text, std::vector<int>& cpus) {
  cpus.clear();
  std::string_view rest = text;
  while (!rest.empty()) {
    const std::size_t comma = rest.find(',');
    const std::string_view item = rest.substr(0, comma);
    // The last item has no comma, and npos + 1 would wrap to 0 and read the same text for ever, so
    // rest is emptied instead. A trailing comma also leaves rest empty and is accepted.
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    const std::size_t dash = item.find('-');
    int lo = 0, hi = 0;
    if (!ParseInt(item.substr(0, dash), lo)) return false;
    hi = lo;
    if (dash != std::string_view::npos && !ParseInt(item.substr(dash + 1), hi)) return false;
    // 1023 is the last CPU that fits glibc's cpu_set_t, which PinTo fills from this list.
    if (lo < 0 || hi < lo || hi > 1023) return false;
    for (int c = lo; c <= hi; ++c) cpus.push_back(c);
  }
  return !cpus.empty();
}

// "0.5-2" gives 500 and 2000 ms, a single "3" gives 3000 for both ends, and "3-1" is refused. The
// first dash splits the text, so an exponent such as 1e-3 is refused too. lo may already be
// changed when the upper end fails.
bool ParseThink(const std::string& text, std::chrono::milliseconds& lo,
                std::chrono::milliseconds& hi) {
  const std::size_t dash = text.find('-');
  const std::string_view v = text;
  if (!Seconds(v.substr(0, dash), lo)) return false;
  hi = lo;
  if (dash != std::string_view::npos && !Seconds(v.substr(dash + 1), hi)) return false;
  return hi >= lo;
}

// error is not cleared here, so a caller that tells --help from a mistake by an empty message must
// pass in an empty string. A value option given twice keeps the last value.
bool ParseLoadOptions(int argc, const char* const* argv, TLoadOptions& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (name == "--help" || name == "-h") return false;
    // Everything after the bare dashes goes to the server unparsed, even words that are options of
    // this tool. With nothing after them the list is empty.
    if (name == "--") {
      o.ServerArgs.assign(argv + i + 1, argv + argc);
      break;
    }
    if (name == "--reference") {
#ifdef PEGLOFT_BARE_RELAY_BIN
      // Fills in the built-in path only when none is set, so a path from --relay wins whether it
      // comes before or after this flag.
      if (o.Reference.empty()) o.Reference = PEGLOFT_BARE_RELAY_BIN;
      continue;
#else
      error = "this pegloft-load was built without the bare relay: give --relay PATH";
      return false;
#endif
    }
    // From here on every option needs a value. The name has not been looked up yet, so an unknown
    // last word and a known one without its value get the same message.
    if (i + 1 >= argc) {
      error = "unknown option or missing value: " + name;
      return false;
    }
    // The next argument is taken whatever it looks like: "--server --cpus" makes "--cpus" the
    // program's path.
    const std::string value = argv[++i];
    bool known = true;
    if (name == "--server") {
      o.Server = value;
    } else if (name == "--relay") {
      o.Reference = value;
    } else if (name == "--think") {
      if (!ParseThink(value, o.ThinkMin, o.ThinkMax)) {
        error = "--think takes seconds or a range of them, such as 1-3 (got \"" + value + "\")";
        return false;
      }
    } else if (name == "--server-cpus" || name == "--cpus") {
      if (!ParseCpuList(value, name == "--cpus" ? o.ToolCpus : o.ServerCpus)) {
        error = name + " takes CPU numbers, such as 0-1 or 2,3 (got \"" + value + "\")";
        return false;
      }
    } else if (name == "--attack") {
      static const char* const Kinds[] = {"rooms", "silent", "flood"};
      if (std::find(std::begin(Kinds), std::end(Kinds), value) == std::end(Kinds)) {
        error = "--attack is rooms, silent or flood (got \"" + value + "\")";
        return false;
      }
      o.Attack = value;
    } else if (name == "--journal") {
      if (value != "on" && value != "off" && value != "both") {
        error = "--journal is on, off or both (got \"" + value + "\")";
        return false;
      }
      o.Journal = value;
    } else {
      known = false;
    }
    // Runs after the text options as well, whose names match no row, so known keeps the value set
    // above.
    for (const auto& n : NumberOptions) {
      if (name != n.Name) continue;
      known = true;
      int v = 0;
      if (!ParseInt(value, v) || v < n.Lo || v > n.Hi) {
        error = name + " takes a whole number from " + std::to_string(n.Lo) + " to " +
                std::to_string(n.Hi) + " (got \"" + value + "\")";
        return false;
      }
      o.*n.Field = v;
    }
    if (!known) {
      error = "unknown option: " + name;
      return false;
    }
  }
  // Players sit in pairs, so an odd count is rounded up: 7 becomes 8. The table's upper limit is
  // even, so this cannot pass it. TCrowd creates its clients two at a time and counts on this.
  o.Connections += o.Connections % 2;
  const bool cluster = o.Instances > 1;
  if (!cluster && (o.RestartEachAfter > 0 || o.RedisRestartAfter > 0 || o.PostgresStopAfter > 0)) {
    error =
        "--restart-each-after, --redis-restart-after and --postgres-stop-after need --instances 2 "
        "or more";
    return false;
  }
  // Both "off" and "both" are refused for a cluster, since each includes a run without the
  // journal. --kill-after is allowed in either mode.
  if (cluster && (o.Journal != "on" || !o.Reference.empty() || !o.Attack.empty())) {
    error = "--instances goes without --journal off, --reference and --attack";
    return false;
  }
  return true;
}

// The defaults quoted in this text are typed by hand and must follow the initializers in
// TLoadOptions. With the table's limit of 250 addresses, the last one named here is 127.0.0.251.
std::string LoadUsage() {
  return R"(Usage: pegloft-load [options] [-- pegloft-server options]

Starts pegloft-server on 127.0.0.1 and plays two-person games on it from
127.0.0.2 ... 127.0.0.(K+1), then measures for S seconds once every game has
started: moves per second, the time from a move being sent until every seat
of its room has it, the server's CPU per move and its memory per connection,
and the tool's own CPU.

  --connections N    players, two to a room (default 1000)
  --seconds S        how long to measure (default 20)
  --think MIN-MAX    seconds a player thinks before each move, drawn evenly
                     (default 0: answer at once, which measures the tool as
                     much as the server)
  --addresses K      loopback source addresses to spread over (default 20)
  --threads T        the tool's own threads (default 2)
  --server-threads T the server's threads (default 4)
  --server-cpus L    run the server on these CPUs only, such as 2 or 2-3
  --cpus L           run the tool on these CPUs only
  --reference        first run the same load against the bare relay and
                     report the server's CPU per move beside it
  --relay PATH       the bare relay program (for --reference)
  --attack KIND      hostile clients beside the games: rooms (one address
                     opening and leaving rooms in a loop), silent (clients
                     that ask for room lists and never read) or flood
                     (clients sending moves ten times as fast as allowed)
  --attackers N      how many hostile clients (default 300)
  --journal MODE     the server's journal: on (default), off, or both (one
                     run without, then one with, in the same report)
  --kill-after S     kill -9 the server S seconds into the measurement and
                     start it again on its port and data; the players rejoin
                     with their seat tokens, and the report says whether any
                     move they had seen was lost or applied twice
  --instances N      N servers sharing a Redis of their own, behind an
                     HAProxy of their own (the shipped example's settings):
                     the players connect to HAProxy, and the report gives
                     each instance's CPU and memory and Redis's CPU and
                     commands per second; --kill-after then kills the first
                     instance for good, and the others take its rooms over
  --restart-each-after S
                     with --instances: S seconds in, stop each instance with
                     SIGTERM and start it again, one after the other
  --redis-restart-after S
                     with --instances: S seconds in, stop Redis and start it
                     again with what it kept
  --postgres-stop-after S
                     with --instances: the instances share a PostgreSQL of
                     their own for the Hall of Fame; S seconds in, stop it for
                     ten seconds while a 29 is entered twice a second through
                     HAProxy, then start it again; the report gives the
                     answers and whether any accepted entry was lost
  --server PATH      the pegloft-server program
)";
}

}  // namespace pegloft::load
