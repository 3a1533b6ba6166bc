/*
 * Hashes text through OpenSSL into hex digits, and compares secrets without stopping at the first
 * difference.
 */
#include "server/crypto/Sha256.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

namespace pegloft::server {

std::string Sha256Hex(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(text.data(), text.size(), digest, &size, EVP_sha256(), nullptr);
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(2 * size);
  for (unsigned int i = 0; i < size; ++i) {
    // High half first: byte 0xa7 becomes "a7".
    out += Hex[digest[i] >> 4];
    out += Hex[digest[i] & 15];
  }
  return out;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The sizes must match first, as the comparison reads a.size() bytes of both.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace pegloft::server
