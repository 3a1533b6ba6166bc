// Unpredictable values from the kernel's cryptographic source: deal seeds,
// seat tokens and room codes must not be guessable by players.
#pragma once

#include <cstdint>
#include <string>

namespace pegloft::server {

uint64_t SecureRandom64();
// A deal seed 1..2000000000, the range the game's own seeds use.
int SecureSeed();
// 32 hex digits (128 bits).
std::string SecureToken();
// Five characters from a set without look-alikes (no 0/O, 1/I).
std::string SecureRoomCode();

}  // namespace pegloft::server
