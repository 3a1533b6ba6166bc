// A small WebSocket client for the server tests, over a raw socket (and
// OpenSSL for TLS): it sends exactly the upgrade request and masked text
// frames of the game's own client, and reads frames the way that client
// does, noting anything it would refuse.
#pragma once

#include <openssl/ssl.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pegloft::server::testing {

using namespace std::chrono_literals;

// The line's words, copied (the line is often a temporary).
std::vector<std::string> Words(std::string_view line);

struct TClientOptions {
  SSL_CTX* Tls = nullptr;  // a context that trusts the server, for TLS
  std::string Source;      // the loopback address to connect from, if not 127.0.0.1
  int ReceiveBuffer = 0;   // a small one makes the server's lines pile up on its side
};

class TWsTestClient {
 public:
  // Connects to 127.0.0.1:port and upgrades on /ws; Ok() tells whether the
  // server answered "HTTP/1.1 101".
  explicit TWsTestClient(int port, SSL_CTX* tls = nullptr)
      : TWsTestClient(port, TClientOptions{tls, "", 0}) {}
  TWsTestClient(int port, const TClientOptions& options);
  ~TWsTestClient();
  TWsTestClient(const TWsTestClient&) = delete;
  TWsTestClient& operator=(const TWsTestClient&) = delete;

  bool Ok() const { return open_; }
  const std::string& Status() const { return status_; }
  // Frames the game's client would refuse or misread (masked, 64-bit
  // length, fragmented, binary); empty when every frame was fine.
  const std::string& Violations() const { return violations_; }

  void Send(std::string_view line);
  void SendRaw(std::string_view bytes);
  // The next text line, or nothing on timeout or close.
  std::optional<std::string> Read(std::chrono::milliseconds timeout = 10s);
  // Reads until a line whose first word is word; nothing when the
  // connection ends or maxLines pass first. Skipped lines are kept.
  std::optional<std::string> Expect(std::string_view word, int maxLines = 2000,
                                    std::chrono::milliseconds timeout = 10s);
  // hello with this name, then the "ok".
  bool Hello(std::string_view name);
  // True once the server has closed the connection (within the timeout).
  bool WaitClosed(std::chrono::milliseconds timeout = 10s);
  void Close();
  const std::vector<std::string>& Skipped() const { return skipped_; }
  void ClearSkipped() { skipped_.clear(); }

 private:
  bool Connect(int port, const TClientOptions& options);
  bool Upgrade();
  // Appends received bytes to rx_; false on close, error or timeout.
  bool Receive(std::chrono::milliseconds timeout);
  bool WriteAll(std::string_view bytes);
  bool TakeFrame(std::string& line, bool& closed);

  int port_ = 0;
  int fd_ = -1;
  SSL* ssl_ = nullptr;
  bool open_ = false;
  bool closed_ = false;
  std::string status_;
  std::string rx_;
  std::string violations_;
  std::vector<std::string> skipped_;
};

// The code of the room in the next "room" line; empty when none comes.
std::string RoomCode(TWsTestClient& c);
// Sends a Hall of Fame record in chunks the way the game's client does,
// then the name, and returns the "perfect" answer.
std::string SubmitPerfect(TWsTestClient& c, const std::string& record, const std::string& name);

// The exact upgrade request the game's client sends.
std::string UpgradeRequest(int port, std::string_view key);
// A client frame: FIN, the opcode, masked with a fixed key.
std::string MaskedFrame(int opcode, std::string_view payload);

}  // namespace pegloft::server::testing
