/*
 * Drives one blocking connection to the server: connect, optional TLS handshake, HTTP upgrade,
 * then text frames both ways. Received bytes gather in rx_, from which the upgrade answer and then
 * whole frames are cut, so a frame may arrive in pieces or together with others. Read, Expect and
 * WaitClosed all work by turns of TakeFrame and Receive. Once closed_ is set nothing more is
 * received, but frames already in rx_ can still be read.
 */
#include "WsTestClient.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "server/protocol/Words.h"

namespace pegloft::server::testing {

using TMs = std::chrono::milliseconds;
using TSteady = std::chrono::steady_clock;

std::vector<std::string> Words(std::string_view line) {
  const std::vector<std::string_view> words = SplitWords(line);
  return {words.begin(), words.end()};
}

std::string RoomCode(TWsTestClient& c) {
  const auto room = c.Expect("room");
  return room ? Words(*room).at(1) : "";
}

std::string SubmitPerfect(TWsTestClient& c, const std::string& record, const std::string& name) {
  // Pieces of at most 1200 characters: a record of 3000 goes out as 1200, 1200 and 600.
  for (std::size_t at = 0; at < record.size(); at += 1200) c.Send("pfx " + record.substr(at, 1200));
  c.Send("perfect " + name);
  return c.Expect("perfect").value_or("(no answer)");
}

std::string UpgradeRequest(int port, std::string_view key) {
  return "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + std::string(key) +
         "\r\nSec-WebSocket-Version: 13\r\n\r\n";
}

std::string MaskedFrame(int opcode, std::string_view payload) {
  static constexpr unsigned char Mask[4] = {0x37, 0xfa, 0x21, 0x3d};
  std::string f;
  f += static_cast<char>(0x80 | opcode);
  const std::size_t n = payload.size();
  if (n <= 125) {
    f += static_cast<char>(0x80 | n);
  } else if (n <= 65535) {
    f += static_cast<char>(0x80 | 126);
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 255);
  } else {
    f += static_cast<char>(0x80 | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((n >> shift) & 255);
  }
  for (const unsigned char m : Mask) f += static_cast<char>(m);
  // The mask starts over with each frame, so payload byte 5 is combined with mask byte 1.
  for (std::size_t i = 0; i < n; ++i) f += static_cast<char>(payload[i] ^ Mask[i % 4]);
  return f;
}

// A failure at any stage leaves open_ false and, when connecting or in the handshake, its reason
// in status_.
TWsTestClient::TWsTestClient(int port, const TClientOptions& options) {
  if (!Connect(port, options)) return;
  if (SSL_CTX* tls = options.Tls) {
    ssl_ = SSL_new(tls);
    SSL_set_fd(ssl_, fd_);
    SSL_set1_host(ssl_, "127.0.0.1");
    if (SSL_connect(ssl_) != 1) {
      status_ = "TLS handshake failed";
      return;
    }
  }
  open_ = Upgrade();
}

TWsTestClient::~TWsTestClient() { Close(); }

void TWsTestClient::Close() {
  if (ssl_) {
    // SSL_free leaves a descriptor given by SSL_set_fd open, so it is closed separately below.
    // Resetting both members makes a second Close, such as the destructor's, do nothing.
    SSL_free(ssl_);
    ssl_ = nullptr;
  }
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  open_ = false;
}

bool TWsTestClient::Connect(int port, const TClientOptions& options) {
  port_ = port;
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  if (!options.Source.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    if (::inet_pton(AF_INET, options.Source.c_str(), &local.sin_addr) != 1 ||
        ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
      status_ = "cannot connect from " + options.Source;
      return false;
    }
  }
  if (options.ReceiveBuffer > 0) {
    // Set before connect, because TCP settles its window scaling during the handshake.
    setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &options.ReceiveBuffer, sizeof options.ReceiveBuffer);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Blocking calls stay bounded even if the server hangs.
  timeval tv{10, 0};
  setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  const int one = 1;
  setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    status_ = "connect failed";
    return false;
  }
  return true;
}

bool TWsTestClient::WriteAll(std::string_view bytes) {
  while (!bytes.empty()) {
    const long n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                        : ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool TWsTestClient::Receive(TMs timeout) {
  if (fd_ < 0 || closed_) return false;
  // OpenSSL may hold decrypted bytes it has already taken off the socket. Poll cannot see those
  // and would wait for nothing, so they are read first.
  if (!(ssl_ && SSL_pending(ssl_) > 0)) {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return false;
  }
  char buf[4096];
  const long n = ssl_ ? SSL_read(ssl_, buf, sizeof buf) : ::recv(fd_, buf, sizeof buf, 0);
  if (n <= 0) {
    closed_ = true;
    return false;
  }
  rx_.append(buf, static_cast<std::size_t>(n));
  return true;
}

bool TWsTestClient::Upgrade() {
  if (!WriteAll(UpgradeRequest(port_, "dGhlIHNhbXBsZSBub25jZQ=="))) return false;
  std::size_t end;
  while ((end = rx_.find("\r\n\r\n")) == std::string::npos) {
    if (rx_.size() > 8192 || !Receive(10s)) return false;
  }
  status_ = rx_.substr(0, rx_.find("\r\n"));
  // Only the answer and its blank line go; frames that came in the same read stay for TakeFrame.
  rx_.erase(0, end + 4);
  return status_.rfind("HTTP/1.1 101", 0) == 0;
}

void TWsTestClient::Send(std::string_view line) { WriteAll(MaskedFrame(1, line)); }

void TWsTestClient::SendRaw(std::string_view bytes) { WriteAll(bytes); }

// Cuts the next text frame out of rx_. False with closed unset means the frame is still
// incomplete, and rx_ is left as it was so that a later call can start over with more bytes.
bool TWsTestClient::TakeFrame(std::string& line, bool& closed) {
  if (rx_.size() < 2) return false;
  const auto b0 = static_cast<unsigned char>(rx_[0]);
  const auto b1 = static_cast<unsigned char>(rx_[1]);
  std::size_t len = b1 & 127;
  std::size_t head = 2;
  if (b1 & 128) violations_ += "masked frame; ";
  if (len == 127) {
    violations_ += "64-bit length; ";
    closed = true;
    return false;
  }
  if (len == 126) {
    if (rx_.size() < 4) return false;
    // High byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
    len = static_cast<unsigned char>(rx_[2]) * 256u + static_cast<unsigned char>(rx_[3]);
    head = 4;
  }
  if (rx_.size() < head + len) return false;
  const int opcode = b0 & 15;
  std::string payload = rx_.substr(head, len);
  rx_.erase(0, head + len);
  if (!(b0 & 0x80)) violations_ += "fragmented frame; ";
  if (opcode == 8) {
    closed = true;
    return false;
  }
  if (opcode == 1 || opcode == 0) {
    line = std::move(payload);
    return true;
  }
  if (opcode != 9 && opcode != 10) violations_ += "opcode " + std::to_string(opcode) + "; ";
  // Pings, pongs and unexpected opcodes are dropped without an answer, and the frame behind them
  // is tried.
  return TakeFrame(line, closed);
}

std::optional<std::string> TWsTestClient::Read(TMs timeout) {
  const auto deadline = TSteady::now() + timeout;
  for (;;) {
    std::string line;
    bool closed = false;
    if (TakeFrame(line, closed)) return line;
    if (closed) {
      closed_ = true;
      return std::nullopt;
    }
    // Receive may return with only part of a frame, so each round gets just the time left and the
    // timeout covers the whole line.
    const auto left = std::chrono::duration_cast<TMs>(deadline - TSteady::now());
    if (left.count() <= 0 || !Receive(left)) return std::nullopt;
  }
}

std::optional<std::string> TWsTestClient::Expect(std::string_view word, int maxLines, TMs timeout) {
  for (int i = 0; i < maxLines; ++i) {
    // The timeout applies to each line anew, so a talkative server can hold this up for longer;
    // maxLines is the other bound.
    const auto line = Read(timeout);
    if (!line) return std::nullopt;
    const auto w = Words(*line);
    if (!w.empty() && w[0] == word) return line;
    skipped_.push_back(*line);
  }
  return std::nullopt;
}

bool TWsTestClient::Hello(std::string_view name) {
  Send("hello 101 0.1.0 " + std::string(name));
  return Expect("ok").has_value();
}

bool TWsTestClient::WaitClosed(TMs timeout) {
  const auto deadline = TSteady::now() + timeout;
  while (!closed_ && TSteady::now() < deadline) {
    std::string line;
    bool closed = false;
    // Lines still arriving are thrown away, since a close frame can only be seen after the frames
    // before it are taken.
    while (TakeFrame(line, closed)) {
    }
    if (closed) closed_ = true;
    // Short waits let the loop look at the deadline again, which is overrun by about 100 ms at
    // most when nothing comes.
    if (!closed_) Receive(100ms);
  }
  return closed_;
}

}  // namespace pegloft::server::testing
