// Splits arbitrary bytes at '|' into the fields of a Hall of Fame row and
// reads it as the PostgreSQL store does. Besides "no crash, no hang, no bad
// read" it checks that a row taken holds only what an entry may (a name of
// at most 20 bytes, a date, cards of a deck, a seat of the game) and that
// the page and the JSON are made of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/fame/FamePage.h"
#include "server/fame/FameRow.h"

namespace {

using namespace pegloft::server;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  TFameRow row;
  for (std::size_t i = 0; i < FameRowFields; ++i) {
    const std::size_t bar = text.find('|');
    row[i] = text.substr(0, bar);
    text = bar == std::string_view::npos ? std::string_view() : text.substr(bar + 1);
  }
  TFameEntry e;
  if (!FameEntryFromRow(row, e)) return 0;
  Check(e.Rank > 0 && !e.Name.empty() && e.Name.size() <= 20 && e.Day.size() == 10);
  Check(e.Seat >= 0 && e.Seat < 4 && e.Header.Players >= 2 && e.Header.Players <= 4);
  for (const int card : e.Cards) Check(card >= 0 && card < 52);
  Check(!FamePageHtml({e}).empty() && !FameJson({e}).empty());
  return 0;
}
