// The bytes of the WebSocket client (RFC 6455, text messages): the upgrade
// request, the check of the server's answer, and frames both ways. No
// sockets here, so every piece is testable and fuzzable on its own.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace pegloft {

// Host alone on the scheme's default port, otherwise "host:port".
std::string HostHeaderValue(const std::string& Host, int Port, bool Secure);
std::string UpgradeRequest(const std::string& Host, int Port, const std::string& Path, bool Secure,
                           const std::string& Key);
std::string Base64(std::string_view bytes);
// The Sec-WebSocket-Accept value a server must answer to Key.
std::string AcceptValue(std::string_view Key);

// Past this many bytes without a blank line the answer is not a WebSocket one.
constexpr size_t MaxUpgradeHeader = 8192;

enum TUpgradeStatus { usNeedMore, usOpen, usFailed };

// Collects the server's answer to the upgrade request across reads.
class TUpgradeReader {
 public:
  explicit TUpgradeReader(std::string expectedAccept) : Expected(std::move(expectedAccept)) {}
  // Appends what was read and says whether the answer is complete.
  TUpgradeStatus Feed(std::string_view bytes);
  // The user's message when Feed said usFailed.
  const std::string& Error() const { return Message; }
  // The bytes after the blank line: frames that came with the answer.
  std::string TakeRest();

 private:
  TUpgradeStatus Check();

  std::string Expected;
  std::string Buffer;
  size_t Scanned = 0;  // no blank line starts before this offset
  size_t HeaderEnd = 0;
  std::string Message;
};

enum TFrameStatus { fsNeedMore, fsFrame, fsMasked, fsTooLong };

struct TFrame {
  int Opcode = 0;
  std::string_view Payload;
  size_t Size = 0;  // header and payload
};

// One server frame from the front of Buffer. A server never masks, and the
// game never needs the 64-bit length, so both are refused.
TFrameStatus ParseFrame(std::string_view Buffer, TFrame& Frame);

using TMaskKey = std::array<unsigned char, 4>;
// A client frame: FIN set, masked with Mask.
std::string EncodeFrame(int Opcode, std::string_view Payload, const TMaskKey& Mask);

// The receive buffer of one connection: at most one partial frame plus one
// read, since a frame that may be accepted has at most 65539 bytes.
class TFrameReader {
 public:
  void Append(std::string_view bytes);
  // A frame's Payload stays valid until the next Append.
  TFrameStatus Next(TFrame& Frame);
  size_t Buffered() const { return Buffer.size() - Pos; }

 private:
  std::string Buffer;
  size_t Pos = 0;
};

}  // namespace pegloft
