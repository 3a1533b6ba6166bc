// What a room writes in its journal, one line an entry, and reading it back:
//   room PLAYERS TEAMS FLAGS SKILL TIMER PUBLIC HOST SEAT0 SEAT1 SEAT2 SEAT3
//   start SEED PLAYERS TEAMS FLAGS SKILL TIMER   (the "start" line itself)
//   mv SEQ SEAT MOVE... CHECK                     (each relayed "mv" line)
// A seat is "#" (empty), "_" (a computer) or "+" followed by the 64 hex
// digits of the SHA-256 of its seat token and the person's name: the token
// itself is a secret the server never writes down.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "rules/Crib.h"
#include "server/protocol/ServerLine.h"

namespace pegloft::server {

enum TSeatKind { seEmpty, sePerson, seComputer };

struct TSeatRecord {
  TSeatKind Kind = seEmpty;
  std::string Name;       // a person's, as CleanName made it
  std::string TokenHash;  // a person's: Sha256Hex of the seat token
};

struct TRoomRecord {
  TRoomConfig Config;
  int HostSeat = -1;
  std::array<TSeatRecord, 4> Seats{};
};

struct TMoveRecord {
  int Seq = 0;
  int Seat = 0;
  TCribMove Move;
  int Check = 0;
};

enum TEntryKind { ekBad, ekRoom, ekStart, ekMove };

struct TRoomEntry {
  TEntryKind Kind = ekBad;
  TRoomRecord Room;  // ekRoom
  int Seed = 0;      // ekStart, with Room.Config (Public left false)
  TMoveRecord Move;  // ekMove
};

std::string RoomRecordText(const TRoomRecord& room);
// The "start" line a game begins with.
std::string StartText(int seed, const TRoomConfig& config);
// The "mv" line a move is relayed with.
std::string MoveRecordLine(const TMoveRecord& move);

// Reads one entry; Kind ekBad when it is not one of the three, or its
// numbers or settings are out of range.
TRoomEntry ParseRoomEntry(std::string_view text);

}  // namespace pegloft::server
