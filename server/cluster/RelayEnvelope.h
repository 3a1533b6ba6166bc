// What servers of a cluster tell each other about one relayed connection,
// one Redis message each, on the channel of the server it is meant for:
//   O SERVER CONN N ADDRESS NAME   a connection opens at the owner (N is 0)
//   L SERVER CONN N LINE           a line of the client's for the owner
//   C SERVER CONN N                the connection is over
//   l SERVER CONN N LINE           a line of the owner's for the client
//   x SERVER CONN N                the owner let the connection go
// SERVER is the sender, CONN the connection's number on the server the
// client is connected to, N counts each direction's messages from 0 so a
// lost one is noticed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pegloft::server {

// Longest message read: a client's line is at most 4096 bytes.
constexpr std::size_t MaxEnvelopeBytes = 4096 + 128;
// A server's name: 16 lower-case hex digits.
constexpr std::size_t ServerIdLength = 16;

enum class TEnvelopeKind { Bad, Open, Line, Close, Reply, Release };

struct TEnvelope {
  TEnvelopeKind Kind = TEnvelopeKind::Bad;
  std::string_view Server;
  uint64_t Conn = 0;
  uint64_t N = 0;
  std::string_view Address;  // Open
  std::string_view Text;     // Open: the name; Line, Reply: the line
};

// Reads a message in one pass; Kind Bad when it is none of the above. The
// views point into text.
TEnvelope ParseEnvelope(std::string_view text);
std::string EnvelopeText(TEnvelopeKind kind, std::string_view server, uint64_t conn, uint64_t n,
                         std::string_view text = {});
bool ValidServerId(std::string_view id);

}  // namespace pegloft::server
