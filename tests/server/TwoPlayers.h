// Two people at a table over real sockets: Ann hosts, Bob joins, and the
// game starts with the settings given; and the check that a game's relayed
// moves replay from its seed with the same check values.
#pragma once

#include <string>

#include "GameMirror.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {

struct TSeated {
  std::string Code;
  std::string Token;
  int Seat = -2;
};

// Reads up to the next "room" line: the room, seat and token it gives.
TSeated ExpectSeat(TWsTestClient& c);

struct TTwoPlayers {
  TTwoPlayers(int port, const std::string& config) : TTwoPlayers(port, port, config) {}
  // Ann and Bob connected to servers of their own.
  TTwoPlayers(int annPort, int bobPort, const std::string& config);
  TWsTestClient ann, bob;
  TSeated a, b;
};

// Replays the relayed moves on a fresh engine from the seed.
void ExpectReplayMatches(const TGameMirror& m);

// Reads a welcome (up to its "live" line) into a fresh mirror.
void ReadWelcome(TWsTestClient& c, TGameMirror& mirror);

}  // namespace pegloft::server::testing
