/*
 * Writes a server's public rooms as text, one a line, and reads such text from other servers.
 * RoomListText puts the host's name last because it may hold spaces; ReadRoom therefore splits off
 * seven words and takes the rest as the name. Reading checks each field's form or range, and
 * ParseRoomList skips a line that fails without giving up the others.
 */
#include "server/cluster/RoomListText.h"

#include <algorithm>
#include <charconv>

namespace pegloft::server {

namespace {

// Indexed by TRoomStatus when writing and turned back into it by position when reading, so the
// order must match the enum's.
constexpr const char* StatusWords[] = {"lobby", "playing", "over"};

// The whole word must be the number; value may be set even when the range check then fails.
bool ReadInt(std::string_view word, int low, int high, int& value) {
  const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
  return ec == std::errc() && end == word.data() + word.size() && value >= low && value <= high;
}

bool PlainCode(std::string_view code) {
  return !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

// One line, or false.
bool ReadRoom(std::string_view line, TRoomSummary& r) {
  std::string_view words[7];
  std::size_t n = 0;
  std::size_t i = 0;
  for (; n < 7; ++n) {
    const std::size_t end = std::min(line.find(' ', i), line.size());
    if (end == line.size()) return false;  // the host's name must follow
    words[n] = line.substr(i, end - i);
    i = end + 1;
  }
  // "K7 playing 4 3 0 60 1 Ann Lee" leaves "Ann Lee" here, after 1 for the free seat.
  const std::string_view host = line.substr(i);
  const auto status = std::find(std::begin(StatusWords), std::end(StatusWords), words[1]);
  int free = 0;
  if (!PlainCode(words[0]) || status == std::end(StatusWords) ||
      !ReadInt(words[2], 2, 4, r.Players) || !ReadInt(words[3], 0, 4, r.Seated) ||
      !ReadInt(words[4], 0, 1000, r.Watching) || !ReadInt(words[5], 0, 3600, r.Timer) ||
      !ReadInt(words[6], 0, 1, free) || host.empty() || host.size() > 64) {
    return false;
  }
  r.Code = std::string(words[0]);
  r.Status = static_cast<TRoomStatus>(status - std::begin(StatusWords));
  r.FreeSeat = free == 1;
  // Not in the text: a listed room is a public one.
  r.Public = true;
  r.HostName = std::string(host);
  return true;
}

}  // namespace

std::string RoomListText(const std::vector<TRoomSummary>& rooms) {
  std::string text;
  for (const TRoomSummary& r : rooms) {
    text += r.Code + " " + StatusWords[r.Status] + " " + std::to_string(r.Players) + " " +
            std::to_string(r.Seated) + " " + std::to_string(r.Watching) + " " +
            std::to_string(r.Timer) + " " + (r.FreeSeat ? "1" : "0") + " " + r.HostName + "\n";
  }
  return text;
}

std::vector<TRoomSummary> ParseRoomList(std::string_view text, std::size_t max) {
  std::vector<TRoomSummary> rooms;
  text = text.substr(0, MaxListedRoomsText);
  // Only rooms that read count towards max, not skipped lines.
  while (!text.empty() && rooms.size() < max) {
    const std::size_t end = std::min(text.find('\n'), text.size());
    // A new one for each line, so fields of a line that failed halfway do not carry over.
    TRoomSummary r;
    if (ReadRoom(text.substr(0, end), r)) rooms.push_back(std::move(r));
    // Clamped for a last line without a newline, where end + 1 would pass the text's end.
    text.remove_prefix(std::min(end + 1, text.size()));
  }
  return rooms;
}

}  // namespace pegloft::server
