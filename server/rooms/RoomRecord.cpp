/*
 * Turns a room's journal entries into single lines of text and back. The room compares the text
 * from RoomRecordText with what it last saved to see whether anything changed, so equal records
 * must give equal text. Reading starts in ParseRoomEntry, which picks a reader by the first word;
 * the readers take words off the front of a view in the order the writers put them there. A word
 * that fails its check rejects the whole entry, so the caller gets a complete entry or ekBad.
 */
#include "server/rooms/RoomRecord.h"

#include <algorithm>

#include "rules/CribProof.h"
#include "server/journal/Journal.h"
#include "server/protocol/ServerText.h"
#include "server/rooms/RoomSettings.h"

namespace pegloft::server {

namespace {

constexpr std::size_t HashDigits = 64;

std::string Num(int v) { return std::to_string(v); }

// Takes the next word (a run of characters other than the space) off rest.
std::string_view NextWord(std::string_view& rest) {
  // A search that finds nothing gives npos, which min turns into the end of rest. An exhausted
  // rest therefore yields an empty word, and callers use that to check that nothing is left over.
  // The space after the word stays in rest.
  const std::size_t start = std::min(rest.find_first_not_of(' '), rest.size());
  const std::size_t end = std::min(rest.find(' ', start), rest.size());
  const std::string_view word = rest.substr(start, end - start);
  rest.remove_prefix(end);
  return word;
}

bool NumberIn(std::string_view word, int lo, int hi, int& value) {
  return ParseInt(word, value) && value >= lo && value <= hi;
}

bool Flag(std::string_view word, bool& value) {
  int n = 0;
  if (!NumberIn(word, 0, 1, n)) return false;
  value = n == 1;
  return true;
}

bool IsHash(std::string_view text) {
  return text.size() == HashDigits && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

std::string SeatText(const TSeatRecord& seat) {
  switch (seat.Kind) {
    case sePerson:
      return "+" + seat.TokenHash + seat.Name;
    case seComputer:
      return "_";
    default:
      return "#";
  }
}

bool ParseSeat(std::string_view word, TSeatRecord& seat) {
  seat = TSeatRecord{};
  if (word == "#") return true;
  if (word == "_") {
    seat.Kind = seComputer;
    return true;
  }
  // The hash has a fixed length, so nothing separates it from the name: characters 1 to 64 are the
  // hash and the name starts at 65. A person without a name is refused.
  if (word.size() <= 1 + HashDigits || word[0] != '+' || !IsHash(word.substr(1, HashDigits))) {
    return false;
  }
  seat.Kind = sePerson;
  seat.TokenHash = std::string(word.substr(1, HashDigits));
  seat.Name = std::string(word.substr(1 + HashDigits));
  return seat.Name.size() <= MaxNameBytes;
}

// PLAYERS TEAMS FLAGS SKILL TIMER, as "config" and "start" give them.
bool ParseSettings(std::string_view& rest, TRoomConfig& c) {
  return ParseInt(NextWord(rest), c.Players) && Flag(NextWord(rest), c.Teams) &&
         ParseInt(NextWord(rest), c.Flags) && ParseInt(NextWord(rest), c.Skill) &&
         ParseInt(NextWord(rest), c.Timer);
}

bool ParseRoom(std::string_view rest, TRoomRecord& room) {
  TRoomConfig& c = room.Config;
  // The settings are checked before the host's seat because Players bounds it: with 3 players it
  // may be -1 (no host) to 2. An unchecked Players could let HostSeat index past the four seats
  // below.
  if (!ParseSettings(rest, c) || !Flag(NextWord(rest), c.Public) || SettingsProblem(c) ||
      !NumberIn(NextWord(rest), -1, c.Players - 1, room.HostSeat)) {
    return false;
  }
  for (int s = 0; s < 4; ++s) {
    if (!ParseSeat(NextWord(rest), room.Seats[s])) return false;
    if (s >= c.Players && room.Seats[s].Kind != seEmpty) return false;
  }
  if (room.HostSeat >= 0 && room.Seats[room.HostSeat].Kind != sePerson) return false;
  return NextWord(rest).empty();
}

bool ParseStart(std::string_view rest, TRoomEntry& entry) {
  return ParseInt(NextWord(rest), entry.Seed) && ParseSettings(rest, entry.Room.Config) &&
         !SettingsProblem(entry.Room.Config) && NextWord(rest).empty();
}

// SEQ SEAT MOVE... CHECK: the move's words are read as a client's "mv".
bool ParseMove(std::string_view rest, TMoveRecord& m) {
  const std::string_view seq = NextWord(rest);
  if (!NumberIn(seq, 0, MaxRecordPieces, m.Seq) || !NumberIn(NextWord(rest), 0, 3, m.Seat)) {
    return false;
  }
  // A move may take several words, so the check value is looked for from the back.
  const std::size_t end = rest.find_last_not_of(' ');
  if (end == std::string_view::npos) return false;
  const std::size_t space = rest.rfind(' ', end);
  if (space == std::string_view::npos || !ParseInt(rest.substr(space + 1, end - space), m.Check)) {
    return false;
  }
  // For "mv 7 2 MOVE 99" this builds "mv 7 MOVE", without the seat and the check value. rest still
  // begins with the space before the move, so none is added here.
  const TCommand c = ParseCommand("mv " + std::string(seq) + std::string(rest.substr(0, space)));
  m.Move = c.Move;
  return c.Kind == ckMove;
}

}  // namespace

std::string RoomRecordText(const TRoomRecord& room) {
  const TRoomConfig& c = room.Config;
  std::string text = "room " + Num(c.Players) + " " + (c.Teams ? "1" : "0") + " " + Num(c.Flags) +
                     " " + Num(c.Skill) + " " + Num(c.Timer) + " " + (c.Public ? "1" : "0") + " " +
                     Num(room.HostSeat);
  for (const TSeatRecord& seat : room.Seats) text += " " + SeatText(seat);
  return text;
}

std::string StartText(int seed, const TRoomConfig& c) {
  return "start " + Num(seed) + " " + Num(c.Players) + " " + (c.Teams ? "1" : "0") + " " +
         Num(c.Flags) + " " + Num(c.Skill) + " " + Num(c.Timer);
}

std::string MoveRecordLine(const TMoveRecord& m) {
  return "mv " + Num(m.Seq) + " " + Num(m.Seat) + " " + MoveText(m.Move) + " " + Num(m.Check);
}

TRoomEntry ParseRoomEntry(std::string_view text) {
  TRoomEntry entry;
  if (text.size() > MaxJournalText) return entry;
  std::string_view rest = text;
  const std::string_view kind = NextWord(rest);
  bool ok = false;
  if (kind == "room") {
    ok = ParseRoom(rest, entry.Room);
    entry.Kind = ekRoom;
  } else if (kind == "start") {
    ok = ParseStart(rest, entry);
    entry.Kind = ekStart;
  } else if (kind == "mv") {
    ok = ParseMove(rest, entry.Move);
    entry.Kind = ekMove;
  }
  // A reader can fail with some fields filled, and Kind is set by then; a new entry clears both.
  if (!ok) entry = TRoomEntry{};
  return entry;
}

}  // namespace pegloft::server
