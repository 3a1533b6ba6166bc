// The server's side of WebSocket framing (RFC 6455): masked client frames
// read where they lie in the receive buffer, unmasked server frames added
// to an outgoing buffer. Bytes only, no sockets, so the transport, the
// fuzzer and the reference relay in bench/ share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pegloft::server {

enum TWsOpcode : uint8_t {
  woContinuation = 0,
  woText = 1,
  woBinary = 2,
  woClose = 8,
  woPing = 9,
  woPong = 10
};

// Close codes the server sends.
enum TWsClose : uint16_t {
  wcNormal = 1000,
  wcGoingAway = 1001,
  wcProtocol = 1002,
  wcBadText = 1007,
  wcTooBig = 1009
};

enum TWsEventKind {
  weNeedMore,  // no whole message or control frame yet
  weText,
  weBinary,
  wePing,
  wePong,
  weClose,  // the client's close; Payload is its code and reason
  weFail    // the client broke the protocol; Code says how
};

struct TWsEvent {
  TWsEventKind Kind = weNeedMore;
  // Valid until the next call of Space or Next.
  std::string_view Payload;
  TWsClose Code = wcNormal;
};

// The receive side of one connection. The buffer starts small, grows for a
// long message up to one largest frame, and shrinks back once empty.
class TWsReader {
 public:
  // maxMessage: the longest message taken, fragments added together.
  explicit TWsReader(std::size_t maxMessage);

  // Where the next read goes; never empty while no event is pending.
  std::span<char> Space();
  // n bytes were read into Space().
  void Commit(std::size_t n) { end_ += n; }
  // The next message or control frame from what was read.
  TWsEvent Next();
  std::size_t Buffered() const { return end_ - begin_; }
  std::size_t Capacity() const { return buf_.capacity() + fragments_.capacity(); }

 private:
  TWsEvent Fail(TWsClose code);
  TWsEvent Message(TWsEventKind kind, std::string_view payload);

  const std::size_t maxMessage_;
  std::string buf_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  // A message that arrives in several frames is gathered here.
  std::string fragments_;
  TWsEventKind fragmentKind_ = weNeedMore;
  bool failed_ = false;
};

// Appends one final, unmasked frame.
void AppendWsFrame(std::string& out, TWsOpcode opcode, std::string_view payload);
// A close frame with its code (and no reason).
void AppendWsClose(std::string& out, TWsClose code);

}  // namespace pegloft::server
