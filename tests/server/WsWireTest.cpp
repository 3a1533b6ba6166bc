// The server's WebSocket framing on a real socket, byte for byte: frames
// that come with the upgrade request, pings, the close handshake either way
// round, and a client that breaks the protocol.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "ServerFixture.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

// A raw connection: what is sent goes out as given, what comes back is kept.
class TRaw {
 public:
  explicit TRaw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ok_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~TRaw() { ::close(fd_); }
  bool Ok() const { return ok_; }
  void Send(const std::string& bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // The next n bytes; fewer when the server closes first or ten seconds pass.
  std::string Take(std::size_t n) {
    Fill(n);
    const std::string out = got_.substr(0, n);
    got_.erase(0, out.size());
    return out;
  }
  // Skips the upgrade answer.
  bool Upgraded() {
    while (got_.find("\r\n\r\n") == std::string::npos && got_.size() < 8192) {
      if (!Fill(got_.size() + 1)) return false;
    }
    const std::size_t end = got_.find("\r\n\r\n");
    if (end == std::string::npos || got_.rfind("HTTP/1.1 101", 0) != 0) return false;
    got_.erase(0, end + 4);
    return true;
  }
  // Whether the server hangs up (with nothing more to say).
  bool Ended() {
    Fill(got_.size() + 1);
    return ended_ && got_.empty();
  }

 private:
  // Reads until n bytes are kept; false when they never come.
  bool Fill(std::size_t n) {
    while (got_.size() < n && !ended_) {
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, 10000) <= 0) break;
      char buf[4096];
      const ssize_t r = ::recv(fd_, buf, sizeof buf, 0);
      if (r <= 0) {
        ended_ = true;
        break;
      }
      got_.append(buf, static_cast<std::size_t>(r));
    }
    return got_.size() >= n;
  }

  int fd_ = -1;
  bool ok_ = false;
  bool ended_ = false;
  std::string got_;
};

std::string ServerFrame(unsigned char b0, const std::string& payload) {
  return std::string(1, static_cast<char>(b0)) + static_cast<char>(payload.size()) + payload;
}

TEST(ServerWsWire, TakesFramesSentWithTheUpgradeRequest) {
  TTestServer server;
  TRaw raw(server.Port());
  ASSERT_TRUE(raw.Ok());
  // A client that does not wait for the answer: the greeting is not lost.
  raw.Send(UpgradeRequest(server.Port(), "dGhlIHNhbXBsZSBub25jZQ==") +
           MaskedFrame(1, "hello 101 0.1.0 Ann") + MaskedFrame(1, "rooms"));
  ASSERT_TRUE(raw.Upgraded());
  EXPECT_EQ(raw.Take(4), ServerFrame(0x81, "ok"));
  EXPECT_EQ(raw.Take(9), ServerFrame(0x81, "rooms 0"));
}

TEST(ServerWsWire, AnswersPingsAndTheClientsClose) {
  TTestServer server;
  TRaw raw(server.Port());
  raw.Send(UpgradeRequest(server.Port(), "dGhlIHNhbXBsZSBub25jZQ=="));
  ASSERT_TRUE(raw.Upgraded());
  raw.Send(MaskedFrame(9, "are you there"));
  EXPECT_EQ(raw.Take(15), ServerFrame(0x8A, "are you there"));
  // The close is answered with the client's code, and the server hangs up.
  raw.Send(MaskedFrame(8, std::string("\x03\xe8", 2) + "bye"));
  EXPECT_EQ(raw.Take(4), ServerFrame(0x88, std::string("\x03\xe8", 2)));
  EXPECT_TRUE(raw.Ended());
}

TEST(ServerWsWire, ClosesOnAClientThatBreaksTheProtocol) {
  TTestServer server;
  const struct {
    const char* What;
    std::string Frame;
    std::string Code;
  } cases[] = {
      {"unmasked", std::string("\x81\x02hi", 4), "\x03\xea"},
      {"too long", MaskedFrame(1, std::string(5000, 'x')), "\x03\xf1"},
      {"not UTF-8", MaskedFrame(1, "say caf\xc3"), "\x03\xef"},
  };
  for (const auto& c : cases) {
    TRaw raw(server.Port());
    raw.Send(UpgradeRequest(server.Port(), "dGhlIHNhbXBsZSBub25jZQ=="));
    ASSERT_TRUE(raw.Upgraded()) << c.What;
    raw.Send(c.Frame);
    EXPECT_EQ(raw.Take(4), ServerFrame(0x88, c.Code)) << c.What;
    EXPECT_TRUE(raw.Ended()) << c.What;
  }
}

TEST(ServerWsWire, TheServersCloseWaitsForTheClients) {
  TTestServer server;
  TRaw raw(server.Port());
  raw.Send(UpgradeRequest(server.Port(), "dGhlIHNhbXBsZSBub25jZQ==") +
           MaskedFrame(1, "hello 100 0.0.9 Old"));
  ASSERT_TRUE(raw.Upgraded());
  // The lines before the close come first, then the close itself; the
  // connection stays until the client answers it.
  EXPECT_EQ(raw.Take(14), ServerFrame(0x81, "reload 0.1.0"));
  EXPECT_EQ(raw.Take(4), ServerFrame(0x88, std::string("\x03\xe8", 2)));
  raw.Send(MaskedFrame(8, std::string("\x03\xe8", 2)));
  EXPECT_TRUE(raw.Ended());
}

}  // namespace
}  // namespace pegloft::server::testing
