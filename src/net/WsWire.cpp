#include "net/WsWire.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace pegloft {

namespace {

constexpr std::string_view BlankLine = "\r\n\r\n";
constexpr std::string_view Switching = "HTTP/1.1 101";
constexpr std::string_view AcceptHeader = "sec-websocket-accept";
constexpr std::string_view AcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr size_t MaxShownStatus = 200;  // of a status line quoted to the user

bool SameNoCase(std::string_view a, std::string_view lower) {
  return a.size() == lower.size() &&
         std::equal(a.begin(), a.end(), lower.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == y;
         });
}

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The server's own words go into a sentence for the user: cut them short and
// keep control characters out.
std::string Printable(std::string_view s) {
  std::string out(s.substr(0, MaxShownStatus));
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

// The value of the first header named Name (lower case) in Head, which holds
// the header lines after the status line.
bool FindHeader(std::string_view head, std::string_view name, std::string_view& value) {
  while (!head.empty()) {
    const size_t eol = head.find("\r\n");
    const std::string_view line = head.substr(0, eol);
    head = eol == std::string_view::npos ? std::string_view() : head.substr(eol + 2);
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || !SameNoCase(line.substr(0, colon), name)) continue;
    value = TrimBlanks(line.substr(colon + 1));
    return true;
  }
  return false;
}

}  // namespace

std::string HostHeaderValue(const std::string& Host, int Port, bool Secure) {
  if ((Secure && Port == 443) || (!Secure && Port == 80)) return Host;
  return Host + ":" + std::to_string(Port);
}

std::string UpgradeRequest(const std::string& Host, int Port, const std::string& Path, bool Secure,
                           const std::string& Key) {
  return "GET " + Path + " HTTP/1.1\r\nHost: " + HostHeaderValue(Host, Port, Secure) + "\r\n" +
         "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + Key + "\r\n" +
         "Sec-WebSocket-Version: 13\r\n\r\n";
}

std::string Base64(std::string_view bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                reinterpret_cast<const unsigned char*>(bytes.data()),
                                static_cast<int>(bytes.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  return out;
}

std::string AcceptValue(std::string_view Key) {
  const std::string text = std::string(Key) + std::string(AcceptGuid);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_sha1(), nullptr) != 1) return "";
  return Base64(std::string_view(reinterpret_cast<const char*>(digest), len));
}

TUpgradeStatus TUpgradeReader::Feed(std::string_view bytes) {
  if (HeaderEnd > 0) return usOpen;
  Buffer.append(bytes);
  // Only the tail can hold a blank line that was not there before.
  const size_t from = Scanned >= 3 ? Scanned - 3 : 0;
  const size_t blank = Buffer.find(BlankLine, from);
  Scanned = Buffer.size();
  if (blank == std::string::npos) {
    if (Buffer.size() <= MaxUpgradeHeader) return usNeedMore;
    Message = "Not a Pegloft server.";
    return usFailed;
  }
  HeaderEnd = blank + BlankLine.size();
  return Check();
}

TUpgradeStatus TUpgradeReader::Check() {
  const std::string_view head(Buffer.data(), HeaderEnd - 2);
  const size_t eol = head.find("\r\n");
  const std::string_view status = head.substr(0, head.find('\r'));
  // "HTTP/1.1 1010" is not a 101.
  const bool switching = status.substr(0, Switching.size()) == Switching &&
                         (status.size() == Switching.size() || status[Switching.size()] == ' ');
  if (!switching) {
    Message = "Not a Pegloft server (" + Printable(status) + ").";
    return usFailed;
  }
  std::string_view accept;
  if (!FindHeader(head.substr(eol + 2), AcceptHeader, accept) || accept != Expected) {
    Message = "Not a Pegloft server.";
    return usFailed;
  }
  return usOpen;
}

std::string TUpgradeReader::TakeRest() {
  std::string rest = HeaderEnd > 0 ? Buffer.substr(HeaderEnd) : std::string();
  Buffer.clear();
  return rest;
}

TFrameStatus ParseFrame(std::string_view Buffer, TFrame& Frame) {
  if (Buffer.size() < 2) return fsNeedMore;
  const auto b0 = static_cast<unsigned char>(Buffer[0]);
  const auto b1 = static_cast<unsigned char>(Buffer[1]);
  if (b1 & 0x80) return fsMasked;
  size_t length = b1 & 0x7f;
  size_t header = 2;
  if (length == 127) return fsTooLong;
  if (length == 126) {
    if (Buffer.size() < 4) return fsNeedMore;
    length = static_cast<unsigned char>(Buffer[2]) * 256u + static_cast<unsigned char>(Buffer[3]);
    header = 4;
  }
  if (Buffer.size() < header + length) return fsNeedMore;
  Frame.Opcode = b0 & 0x0f;
  Frame.Payload = Buffer.substr(header, length);
  Frame.Size = header + length;
  return fsFrame;
}

std::string EncodeFrame(int Opcode, std::string_view Payload, const TMaskKey& Mask) {
  const size_t n = Payload.size();
  unsigned char head[14];
  size_t h = 0;
  head[h++] = static_cast<unsigned char>(0x80 | (Opcode & 0x0f));
  if (n <= 125) {
    head[h++] = static_cast<unsigned char>(0x80 | n);
  } else if (n <= 0xffff) {
    head[h++] = 0x80 | 126;
    head[h++] = static_cast<unsigned char>(n >> 8);
    head[h++] = static_cast<unsigned char>(n & 0xff);
  } else {
    // Longer than any line of the game, but still a correct frame rather
    // than a 16-bit length that wrapped around.
    head[h++] = 0x80 | 127;
    for (int shift = 56; shift >= 0; shift -= 8) {
      head[h++] = static_cast<unsigned char>((static_cast<uint64_t>(n) >> shift) & 0xff);
    }
  }
  for (const unsigned char m : Mask) head[h++] = m;
  std::string out(h + n, '\0');
  std::copy(head, head + h, out.begin());
  // Eight bytes at a time: the mask repeats every four, so a word of two
  // masks lines up with every offset that is a multiple of eight.
  char* const body = out.data() + h;
  uint64_t mask8;
  std::memcpy(&mask8, Mask.data(), 4);
  std::memcpy(reinterpret_cast<char*>(&mask8) + 4, Mask.data(), 4);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, Payload.data() + i, 8);
    word ^= mask8;
    std::memcpy(body + i, &word, 8);
  }
  for (; i < n; ++i) body[i] = static_cast<char>(Payload[i] ^ Mask[i & 3]);
  return out;
}

void TFrameReader::Append(std::string_view bytes) {
  // Frames already taken are dropped here, once per read, so a read full of
  // small frames is not moved once per frame.
  if (Pos > 0) {
    Buffer.erase(0, Pos);
    Pos = 0;
  }
  Buffer.append(bytes);
}

TFrameStatus TFrameReader::Next(TFrame& Frame) {
  const TFrameStatus status = ParseFrame(std::string_view(Buffer).substr(Pos), Frame);
  if (status == fsFrame) Pos += Frame.Size;
  return status;
}

}  // namespace pegloft
