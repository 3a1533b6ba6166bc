/*
 * Turns the server's command line into a TServerOptions, or into a request for help or the
 * version, or into an error text for the user. ParseServerOptions walks the arguments once, splits
 * each into a name and a value, and hands the value to an address reader, the PostgreSQL check or
 * one of two tables that map names to fields. Fields no option names keep what the caller put
 * there, so defaults must be set before the call. The address readers and DefaultDataDir can also
 * be called on their own.
 */
#include "server/app/ServerOptions.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "server/postgres/PgSession.h"
#include "server/protocol/ServerLine.h"

namespace pegloft::server {

namespace {

// An environment value used as a path: absolute and of sensible length.
std::string EnvPath(const char* name) {
  const char* v = std::getenv(name);
  // Unset, empty and relative values all come back as "", which DefaultDataDir takes as "not set"
  // and falls back. An empty value fails the first-character test, since v[0] is then the
  // terminating zero.
  if (!v || v[0] != '/' || std::strlen(v) > 4096) return "";
  return v;
}

// Both ends of the range are allowed. The result goes to value only on success, so a refused
// number leaves the field as it was.
bool NumberIn(std::string_view text, int lo, int hi, int& value) {
  int v = 0;
  if (!ParseInt(text, v) || v < lo || v > hi) return false;
  value = v;
  return true;
}

// The colon is here for IPv6 addresses. Brackets are not, because SplitHostPort has already taken
// them off.
bool HostChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == ':';
}

// Longest connection string taken: ample for any real one.
constexpr std::size_t MaxConnInfoBytes = 4096;

// Options that take a number, with their range.
struct TNumberOption {
  const char* Name;
  // A pointer to member lets one loop in ParseServerOptions write whichever field the matching row
  // names.
  int TServerOptions::*Field;
  int Lo;
  int Hi;
};

// A new numeric option needs only a row here and its lines in ServerHelpText. The ranges are
// inclusive, and the error message quotes them from the row.
constexpr TNumberOption NumberOptions[] = {
    {"--computer-delay", &TServerOptions::ComputerDelayMs, 0, 60000},
    {"--max-connections", &TServerOptions::MaxConnections, 1, 1000000},
    {"--max-per-address", &TServerOptions::MaxPerAddress, 1, 1000000},
    {"--max-rooms", &TServerOptions::MaxRooms, 1, 1000000},
    {"--rooms-per-address", &TServerOptions::RoomsPerAddress, 1, 100000},
    {"--idle-timeout", &TServerOptions::IdleSeconds, 1, 86400},
    {"--message-rate", &TServerOptions::MessageRate, 1, 100000},
    {"--threads", &TServerOptions::Threads, 1, 64},
};

struct TTextOption {
  const char* Name;
  std::string TServerOptions::*Field;
};

constexpr TTextOption TextOptions[] = {
    {"--data", &TServerOptions::DataDir},
    {"--cert", &TServerOptions::CertFile},
    {"--key", &TServerOptions::KeyFile},
};

}  // namespace

// Splits at the last colon, so an IPv6 host must stand in brackets: "[::1]:8766" gives "::1" and
// 8766, while "::1:8766" is refused because its host part still holds a colon. "[]" is too short
// to hold a host. Port 0 passes, which --listen needs for "any free port". Both outputs are
// written only once every check has passed.
bool SplitHostPort(std::string_view text, std::string& host, int& port) {
  const std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string_view h = text.substr(0, colon);
  if (h.starts_with('[')) {
    if (!h.ends_with(']') || h.size() < 3) return false;
    h = h.substr(1, h.size() - 2);
  } else if (h.find(':') != std::string_view::npos) {
    return false;
  }
  if (!NumberIn(text.substr(colon + 1), 0, 65535, port)) return false;
  host = std::string(h);
  return true;
}

// Stricter than SplitHostPort, for an address to connect to: port 0 is refused and the host's
// length and characters are limited. It works on local copies because the character check comes
// after the split has already filled them; the caller's values change only at the end.
bool ParseServiceAddress(std::string_view text, std::string& host, int& port) {
  std::string h;
  int p = 0;
  if (text.size() > 260 || !SplitHostPort(text, h, p) || p == 0 || h.empty() || h.size() > 253)
    return false;
  for (const char c : h)
    if (!HostChar(c)) return false;
  host = h;
  port = p;
  return true;
}

std::string DefaultDataDir() {
  std::string base = EnvPath("XDG_DATA_HOME");
  if (base.empty()) {
    const std::string home = EnvPath("HOME");
    // With neither variable usable the result is "./.local/share/pegloft-server", which depends on
    // the folder the server is started in.
    base = (home.empty() ? std::string(".") : home) + "/.local/share";
  }
  return base + "/pegloft-server";
}

// Options take effect as they are read: a repeated one overrides the earlier, and after an Error o
// may already hold some of the new values.
TOptionsResult ParseServerOptions(int argc, const char* const* argv, TServerOptions& o,
                                  std::string& error) {
  // Needs argc of at least 1, as the program name is skipped.
  std::vector<std::string_view> args(argv + 1, argv + argc);
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view name = args[i];
    // Returns at once, so later arguments go unchecked, but a mistake before this one is reported
    // first.
    if (name == "--help" || name == "-h") return TOptionsResult::Help;
    if (name == "--version" || name == "-v") return TOptionsResult::Version;
    // Handled before the value step because it takes none; otherwise it would swallow the next
    // argument.
    if (name == "--no-journal") {
      o.Journal = false;
      continue;
    }
    std::string_view value;
    // Only the first '=' splits, so "--postgres=host=db" gives the value "host=db".
    const std::size_t eq = name.find('=');
    if (name.starts_with("--") && eq != std::string_view::npos) {
      value = name.substr(eq + 1);
      name = name.substr(0, eq);
    } else if (i + 1 < args.size()) {
      // The next argument is taken whatever it looks like: "--data --help" names a folder called
      // "--help".
      value = args[++i];
    } else {
      error = "unknown option or missing value: " + std::string(name);
      return TOptionsResult::Error;
    }
    bool known = false;
    if (name == "--redis") {
      known = true;
      if (!ParseServiceAddress(value, o.RedisHost, o.RedisPort)) {
        error = "--redis takes HOST:PORT, such as 127.0.0.1:6379 (got \"" +
                std::string(value.substr(0, 100)) + "\")";
        return TOptionsResult::Error;
      }
    }
    if (name == "--postgres") {
      known = true;
      // The value is never repeated: it may hold a password.
      std::string why;
      if (value.empty() || value.size() > MaxConnInfoBytes) {
        error = "--postgres takes a PostgreSQL connection string of 1 to " +
                std::to_string(MaxConnInfoBytes) + " bytes";
        return TOptionsResult::Error;
      }
      if (!TPgSession::CheckConnInfo(std::string(value), why)) {
        error = "--postgres: " + why;
        return TOptionsResult::Error;
      }
      o.PostgresConnInfo = std::string(value);
    }
    if (name == "--listen") {
      known = true;
      if (!SplitHostPort(value, o.Host, o.Port)) {
        error =
            "--listen takes HOST:PORT, such as 127.0.0.1:8766 (got \"" + std::string(value) + "\")";
        return TOptionsResult::Error;
      }
    }
    for (const auto& n : NumberOptions) {
      if (name != n.Name) continue;
      known = true;
      if (!NumberIn(value, n.Lo, n.Hi, o.*n.Field)) {
        error = std::string(n.Name) + " takes a whole number from " + std::to_string(n.Lo) +
                " to " + std::to_string(n.Hi) + " (got \"" + std::string(value) + "\")";
        return TOptionsResult::Error;
      }
    }
    for (const auto& t : TextOptions) {
      if (name != t.Name) continue;
      known = true;
      if (value.empty()) {
        error = std::string(t.Name) + " needs a file or folder name";
        return TOptionsResult::Error;
      }
      o.*t.Field = std::string(value);
    }
    // No branch or table row matched the name. "--no-journal=1" ends here too, since only the bare
    // form is recognised above.
    if (!known) {
      error = "unknown option: " + std::string(name);
      return TOptionsResult::Error;
    }
  }
  // True when exactly one of the two is set. It waits until after the loop because they may come
  // in either order.
  if (o.CertFile.empty() != o.KeyFile.empty()) {
    error = "--cert and --key go together";
    return TOptionsResult::Error;
  }
  return TOptionsResult::Run;
}

// The defaults and option names in this text are typed by hand, so a change to either must be
// repeated here.
std::string ServerHelpText() {
  return R"(Usage: pegloft-server [options]

The Pegloft game server: rooms, refereed games, chat and the Hall of Fame.
Clients connect by WebSocket to /ws; the same port serves the Hall of Fame
page at /pegloft/play/scores (and /pegloft/play/scores.json) and /healthz.

  --listen HOST:PORT     address to listen on (default 127.0.0.1:8766; use
                         0.0.0.0:8766 to open it to the network, port 0 for
                         any free port)
  --data DIR             where the Hall of Fame and the journal of games
                         in progress are kept (default
                         $XDG_DATA_HOME/pegloft-server, or
                         ~/.local/share/pegloft-server)
  --no-journal           keep games in memory only: a restart ends them
                         (for measuring what the journal costs)
  --cert FILE --key FILE serve TLS (wss:// and https://) with this PEM
                         certificate chain and private key
  --computer-delay MS    pause before a computer seat moves (default 650)
  --max-connections N    connections in all (default 4096)
  --max-per-address N    connections from one address (default 64)
  --max-rooms N          rooms in all (default 4096)
  --rooms-per-address N  rooms one address may open a minute (default 20)
  --idle-timeout S       close a connection silent for S seconds (default 90)
  --message-rate N       messages a connection may send per second, in bursts
                         of five seconds' worth (default 20)
  --threads N            worker threads (default: one per core, at most 4)
  --postgres CONNINFO    keep the Hall of Fame and dealt games in PostgreSQL
                         (a libpq connection string, such as
                         postgresql://pegloft@db.example.org/pegloft),
                         shared by every server given the same one; without
                         it they stay in SQLite in the data folder
  --redis HOST:PORT      the Redis of a service of several servers (for now
                         only checked to answer at the start)
  -h, --help             show this help
  -v, --version          show the version

SIGINT or SIGTERM stops it once every move it accepted is in the journal;
the next start reads back every room and game, and players rejoin by
themselves. SIGUSR1 cuts every game connection at once, as a network
failure would; rooms and seats stay, and players' games rejoin by
themselves (a way to try out clients' recovery).

Once it listens, the first line on standard error is
  listening on ADDRESS:PORT
with the port it really uses; one line follows per connection and per room
event. Bad arguments, or an address already in use, end it with status 2.
)";
}

}  // namespace pegloft::server
