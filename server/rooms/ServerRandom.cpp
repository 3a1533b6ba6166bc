/*
 * Draws seeds, tokens and room codes from the kernel's random source; all of them go through Fill,
 * which throws rather than leave a buffer partly filled.
 */
#include "server/rooms/ServerRandom.h"

#include <sys/random.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>

namespace pegloft::server {

namespace {

void Fill(void* buffer, std::size_t size) {
  auto* p = static_cast<unsigned char*>(buffer);
  while (size > 0) {
    // getrandom may give fewer bytes than asked or be interrupted by a signal, hence the loop.
    const ssize_t got = getrandom(p, size, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("the system's random source failed");
    }
    p += got;
    size -= static_cast<std::size_t>(got);
  }
}

// Uniform in 0..n-1 without modulo bias.
uint64_t Below(uint64_t n) {
  // limit is a multiple of n, so each remainder is equally likely; for n = 32 the top 32 values
  // are drawn again. n must not be 0.
  const uint64_t limit = UINT64_MAX - UINT64_MAX % n;
  for (;;) {
    const uint64_t v = SecureRandom64();
    if (v < limit) return v % n;
  }
}

}  // namespace

uint64_t SecureRandom64() {
  uint64_t v = 0;
  Fill(&v, sizeof v);
  return v;
}

int SecureSeed() { return 1 + static_cast<int>(Below(2000000000)); }

std::string SecureToken() {
  unsigned char bytes[16];
  Fill(bytes, sizeof bytes);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  for (const unsigned char b : bytes) {
    out += Hex[b >> 4];
    out += Hex[b & 15];
  }
  return out;
}

std::string SecureRoomCode() {
  static constexpr char Letters[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::string out;
  // The 1 taken off is the string's closing zero, leaving 32 characters.
  for (int i = 0; i < 5; ++i) out += Letters[Below(sizeof Letters - 1)];
  return out;
}

}  // namespace pegloft::server
