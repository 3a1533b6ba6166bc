/*
 * Turns relay messages between servers into text and back. EnvelopeText writes a kind's letter,
 * the sender, the two numbers and any text, with spaces between; ParseEnvelope takes the same
 * words off the front in that order and returns a Bad envelope at the first that does not fit.
 * Both look kinds up in one table, so writer and reader agree on the letters.
 */
#include "server/cluster/RelayEnvelope.h"

#include <algorithm>
#include <charconv>

namespace pegloft::server {

namespace {

struct TKindLetter {
  TEnvelopeKind Kind;
  char Letter;
};
// Bad has no row, so no letter parses to it; a new kind needs a row for writing as well as
// reading.
constexpr TKindLetter Letters[] = {{TEnvelopeKind::Open, 'O'},
                                   {TEnvelopeKind::Line, 'L'},
                                   {TEnvelopeKind::Close, 'C'},
                                   {TEnvelopeKind::Reply, 'l'},
                                   {TEnvelopeKind::Release, 'x'}};

// The next space-ended word of rest, taken off its front; empty at a
// missing word or a doubled space.
std::string_view TakeWord(std::string_view& rest) {
  const std::size_t end = std::min(rest.find(' '), rest.size());
  const std::string_view word = rest.substr(0, end);
  rest.remove_prefix(std::min(end + 1, rest.size()));
  return word;
}

bool TakeNumber(std::string_view& rest, uint64_t& value) {
  const std::string_view word = TakeWord(rest);
  // At most 19 digits: even 9999999999999999999 fits in 64 bits.
  if (word.empty() || word.size() > 19) return false;
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  // The whole word must be digits: 12x stops at the x and fails.
  return ec == std::errc() && end == word.data() + word.size();
}

}  // namespace

bool ValidServerId(std::string_view id) {
  return id.size() == ServerIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// Fields go into e, apart from bad, so a failure halfway returns nothing half read. "L
// 0123456789abcdef 7 3 play 5" gives Conn 7, N 3 and Text "play 5", as only the words before the
// text are split.
TEnvelope ParseEnvelope(std::string_view text) {
  TEnvelope bad;
  if (text.size() > MaxEnvelopeBytes || text.size() < 2 || text[1] != ' ') return bad;
  const auto letter = std::find_if(std::begin(Letters), std::end(Letters),
                                   [&](const TKindLetter& l) { return l.Letter == text[0]; });
  if (letter == std::end(Letters)) return bad;
  TEnvelope e;
  std::string_view rest = text.substr(2);
  e.Server = TakeWord(rest);
  if (!ValidServerId(e.Server) || !TakeNumber(rest, e.Conn) || !TakeNumber(rest, e.N)) return bad;
  switch (letter->Kind) {
    case TEnvelopeKind::Open:
      e.Address = TakeWord(rest);
      if (e.Address.empty() || e.N != 0) return bad;
      e.Text = rest;
      break;
    case TEnvelopeKind::Line:
    case TEnvelopeKind::Reply:
      e.Text = rest;
      break;
    default:
      // A Close or Release ends at its number; more text makes it Bad.
      if (!rest.empty()) return bad;
  }
  e.Kind = letter->Kind;
  return e;
}

std::string EnvelopeText(TEnvelopeKind kind, std::string_view server, uint64_t conn, uint64_t n,
                         std::string_view text) {
  const auto letter = std::find_if(std::begin(Letters), std::end(Letters),
                                   [&](const TKindLetter& l) { return l.Kind == kind; });
  std::string out;
  out.reserve(48 + text.size());
  out += letter->Letter;
  out += ' ';
  out += server;
  out += ' ';
  out += std::to_string(conn);
  out += ' ';
  out += std::to_string(n);
  if (!text.empty() || kind == TEnvelopeKind::Line || kind == TEnvelopeKind::Reply) {
    out += ' ';
    out += text;
  }
  return out;
}

}  // namespace pegloft::server
