/*
 * Turns a client's line into a TCommand, and a move back into its words. ParseCommand first tries
 * the commands whose text must stay untouched, then splits the rest into words for ParseWords,
 * which picks the kind by the first word and checks the others. A line that fits nothing keeps the
 * command's default kind, except a malformed "mv", which has a kind of its own. Numbers pass
 * through ParseInt, so the same strict form holds throughout.
 */
#include "server/protocol/ServerLine.h"

#include <array>
#include <charconv>

#include "server/protocol/Words.h"

namespace pegloft::server {

namespace {

constexpr int MaxWords = 12;

// The first words of a line: no command takes more.
struct TWords {
  std::array<std::string_view, MaxWords> W;
  int Count = 0;
};

TWords FirstWords(std::string_view line) {
  TWords out;
  ForEachWord(line, [&](std::string_view w) {
    // Returning false at the twelfth word ends the walk before the array is full to overflowing; a
    // longer line still counts 12.
    out.W[out.Count++] = w;
    return out.Count < MaxWords;
  });
  return out;
}

// The text after a word of line and the single space that follows it.
std::string_view AfterWord(std::string_view line, std::string_view word) {
  // The word must be a view into line itself, since its offset comes from the pointers. After
  // "abc" in "hello 3 abc  x" this gives " x": only one space is skipped.
  const std::size_t at = static_cast<std::size_t>(word.data() - line.data()) + word.size();
  return at + 1 <= line.size() ? line.substr(at + 1) : std::string_view();
}

bool InRange(std::string_view text, int lo, int hi, int& value) {
  // A number outside the range is still written to value, so callers must go by the answer.
  return ParseInt(text, value) && value >= lo && value <= hi;
}

// The same words and ranges the client accepts for a move.
bool WordsToMove(const std::string_view* w, int n, TCribMove& move) {
  // Word counts are exact: "d 3 -1" gives A = 3 and B = -1, while "k 1" is refused.
  move = TCribMove{};
  if (n < 1 || w[0].size() != 1) return false;
  switch (w[0][0]) {
    case 'g':
      move.Kind = mkMuggins;
      return n == 1;
    case 'k':
      move.Kind = mkContinue;
      return n == 1;
    case 'd':
      move.Kind = mkDiscard;
      return n == 3 && InRange(w[1], 0, 5, move.A) && InRange(w[2], -1, 5, move.B);
    case 'c':
      move.Kind = mkCut;
      return n == 2 && InRange(w[1], 0, 51, move.A);
    case 'p':
      move.Kind = mkPlay;
      return n == 2 && InRange(w[1], 0, 5, move.A);
    case 'm':
      move.Kind = mkClaim;
      return n == 2 && InRange(w[1], 0, 29, move.A);
    default:
      return false;
  }
}

bool ParseFlag(std::string_view text, bool& value) {
  int n = 0;
  if (!InRange(text, 0, 1, n)) return false;
  value = n == 1;
  return true;
}

bool ParseConfig(const TWords& w, TRoomConfig& c) {
  // The name and six values make 7 words. Plain numbers are checked only for being integers, not
  // for their range, and a failure may leave c partly filled.
  return w.Count == 7 && ParseInt(w.W[1], c.Players) && ParseFlag(w.W[2], c.Teams) &&
         ParseInt(w.W[3], c.Flags) && ParseInt(w.W[4], c.Skill) && ParseInt(w.W[5], c.Timer) &&
         ParseFlag(w.W[6], c.Public);
}

// Commands that take no words after their name.
struct TBareCommand {
  std::string_view Name;
  TCommandKind Kind;
};

constexpr TBareCommand BareCommands[] = {
    {"create", ckCreate},   {"quick", ckQuick}, {"rooms", ckRooms}, {"start", ckStart},
    {"rematch", ckRematch}, {"leave", ckLeave}, {"ping", ckPing},
};

TCommand ParseWords(std::string_view line, const TWords& w) {
  TCommand c;
  const std::string_view name = w.W[0];
  for (const auto& bare : BareCommands) {
    // Only the first word is compared, so "ping 5" is still a ping.
    if (name == bare.Name) {
      c.Kind = bare.Kind;
      return c;
    }
  }
  if (name == "hello" && w.Count >= 2 && ParseInt(w.W[1], c.Number)) {
    c.Kind = ckHello;
    if (w.Count >= 3) {
      c.Word = w.W[2];
      c.Rest = AfterWord(line, w.W[2]);
    }
  } else if ((name == "join" || name == "watch") && w.Count >= 2) {
    c.Kind = name == "join" ? ckJoin : ckWatch;
    c.Word = w.W[1];
    if (c.Kind == ckJoin && w.Count >= 3) c.Token = w.W[2];
  } else if (name == "seat" && w.Count == 2 && ParseInt(w.W[1], c.Number)) {
    c.Kind = ckSeat;
  } else if (name == "config" && ParseConfig(w, c.Config)) {
    c.Kind = ckConfig;
  } else if (name == "mv") {
    // "mv 7 d 0 3" gives Number 7 and passes the three words "d 0 3" on as the move.
    const bool ok = w.Count >= 3 && ParseInt(w.W[1], c.Number) && c.Number >= 0 &&
                    WordsToMove(&w.W[2], w.Count - 2, c.Move);
    c.Kind = ok ? ckMove : ckBadMove;
  }
  return c;
}

}  // namespace

bool ParseInt(std::string_view text, int& value) {
  // A lone "-" has no digits and is refused. Ten digits can still exceed an int, as 9999999999
  // does, and from_chars then reports an error; "12x" fails because its end is not reached. On
  // failure value stays untouched.
  const std::size_t digits = text.size() - (text.starts_with('-') ? 1 : 0);
  if (digits < 1 || digits > 10) return false;
  int v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  value = v;
  return true;
}

TCommand ParseCommand(std::string_view line) {
  // Commands whose text runs to the end of the line keep it unchanged.
  struct TTextCommand {
    std::string_view Prefix;
    TCommandKind Kind;
  };
  static constexpr TTextCommand TextCommands[] = {
      {"say ", ckSay}, {"pfx ", ckProofChunk}, {"perfect ", ckPerfect}};
  // The prefixes include their space, so a bare "say" is not matched here and falls through to the
  // word commands, where nothing takes it.
  for (const auto& t : TextCommands) {
    if (line.starts_with(t.Prefix)) {
      TCommand c;
      c.Kind = t.Kind;
      c.Rest = line.substr(t.Prefix.size());
      return c;
    }
  }
  const TWords w = FirstWords(line);
  if (w.Count == 0) return TCommand{};
  return ParseWords(line, w);
}

// Writes the words WordsToMove reads, without the "mv" and number before them; kinds not listed
// come out as "k".
std::string MoveText(const TCribMove& m) {
  switch (m.Kind) {
    case mkDiscard:
      return "d " + std::to_string(m.A) + " " + std::to_string(m.B);
    case mkCut:
      return "c " + std::to_string(m.A);
    case mkPlay:
      return "p " + std::to_string(m.A);
    case mkClaim:
      return "m " + std::to_string(m.A);
    case mkMuggins:
      return "g";
    default:
      return "k";
  }
}

}  // namespace pegloft::server
