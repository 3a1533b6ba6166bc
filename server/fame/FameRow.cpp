/*
 * Converts one row of text fields into an entry, checking each field's form and range on the way.
 * The small parsers report failure by returning false, and FameEntryFromRow gathers their answers
 * into a single verdict.
 */
#include "server/fame/FameRow.h"

#include <charconv>

#include "server/protocol/ServerText.h"

namespace pegloft::server {

namespace {

template <class T>
bool Number(std::string_view text, T lo, T hi, T& value) {
  T v{};
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text must be the number: "12x", an empty field and an overflowing value all fail,
  // and value then keeps what it had.
  if (ec != std::errc() || end != text.data() + text.size() || v < lo || v > hi) return false;
  value = v;
  return true;
}

bool Flag(std::string_view text, bool& value) {
  int v = 0;
  if (!Number(text, 0, 1, v)) return false;
  value = v != 0;
  return true;
}

// "YYYY-MM-DD".
bool Day(std::string_view text) {
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return false;
  for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

bool RankFromText(std::string_view text, int64_t& rank) {
  // The type is spelled out because the int 1 and the 64-bit limit would deduce different types.
  return Number<int64_t>(text, 1, INT64_MAX, rank);
}

bool FameEntryFromRow(const TFameRow& row, TFameEntry& e) {
  // Walks the fields in TFameRow's order. The first three are read unconditionally, so c is 3 at
  // the seed even after a failure. From there a failure stops both parsing and counting, which
  // does no harm since later reads are skipped too.
  std::size_t c = 0;
  bool ok = RankFromText(row[c++], e.Rank);
  const std::string_view name = row[c++];
  ok = ok && !name.empty() && name.size() <= MaxNameBytes;
  e.Name = std::string(name.substr(0, MaxNameBytes));
  const std::string_view day = row[c++];
  ok = ok && Day(day);
  e.Day = std::string(day.substr(0, 10));
  ok = ok && Number(row[c++], INT32_MIN, INT32_MAX, e.Header.Seed);
  ok = ok && Number(row[c++], 2, 4, e.Header.Players);
  ok = ok && Flag(row[c++], e.Header.Teams);
  ok = ok && Number(row[c++], 1, 1000, e.Header.Target);
  ok = ok && Flag(row[c++], e.Header.Muggins);
  ok = ok && Number(row[c++], 0, 1000000, e.HandNo);
  ok = ok && Flag(row[c++], e.IsCrib);
  ok = ok && Number(row[c++], 0, 3, e.Seat);
  for (int& card : e.Cards) ok = ok && Number(row[c++], 0, 51, card);
  ok = ok && Flag(row[c++], e.DealtHere);
  return ok;
}

}  // namespace pegloft::server
