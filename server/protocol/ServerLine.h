// The lines a client sends, read into one command. Reading never fails
// loudly: a line that fits no command has Kind ckNone and is ignored, and a
// move whose words do not make a move is ckBadMove (answered with "rej").
#pragma once

#include <string>
#include <string_view>

#include "rules/Crib.h"

namespace pegloft::server {

// The protocol this server speaks, and the game version it names when it
// refuses another.
constexpr int ProtocolVersion = 101;

enum TCommandKind {
  ckNone,
  ckHello,
  ckCreate,
  ckQuick,
  ckRooms,
  ckJoin,
  ckWatch,
  ckSeat,
  ckConfig,
  ckStart,
  ckRematch,
  ckLeave,
  ckSay,
  ckMove,
  ckBadMove,
  ckProofChunk,
  ckPerfect,
  ckPing
};

// A room's settings as "config" and "lobby" carry them.
struct TRoomConfig {
  int Players = 2;
  bool Teams = false;
  int Flags = 0;  // bit 0: a game to 61 (else 121); bit 1: muggins
  int Skill = 1;  // the TSkill number: 0 easy, 1 normal, 6 expert
  int Timer = 0;  // seconds per turn, 0 for none
  bool Public = false;
};

constexpr int MaxTurnSeconds = 3600;

struct TCommand {
  TCommandKind Kind = ckNone;
  int Number = 0;          // hello: protocol; seat: seat; mv: sequence
  std::string_view Word;   // hello: version; join, watch: room code
  std::string_view Token;  // join: seat token, empty without one
  std::string_view Rest;   // hello: name; say: text; pfx: chunk; perfect: name
  TRoomConfig Config;      // config (checked for range by the room)
  TCribMove Move;          // mv
};

// Reads one line; views in the result point into line.
TCommand ParseCommand(std::string_view line);

// "d 1 -1", "c 17", "p 2", "k", "m 12", "g": the wire form of a move.
std::string MoveText(const TCribMove& move);

// Strict decimal integer (optional "-", at most 10 digits) within int.
bool ParseInt(std::string_view text, int& value);

}  // namespace pegloft::server
