/*
 * Plays the server side of a WebSocket connection over blocking sockets, with OpenSSL on top when
 * a context is given. Accept hands out a connection that owns its descriptor and TLS session; a
 * test then calls Upgrade, or ReadRequest and Write, before it reads frames. The reading calls
 * share one buffer, Pending: Fill appends to it and the parsers cut from its front, so bytes that
 * come early wait for the next call.
 */
#include "WsTestPeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <stdexcept>

#include "net/WsWire.h"

namespace pegloft::test {

namespace {

// The limit holds for one recv or send, not for a whole message. The division keeps whole seconds,
// 20 for 20000 ms; under 1000 ms it would give zero, which the kernel takes as no limit.
void SetTimeouts(int fd) {
  timeval tv{PeerTimeoutMs / 1000, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

std::string ServerFrame(int opcode, std::string_view payload) {
  std::string out(1, static_cast<char>(0x80 | opcode));
  const size_t n = payload.size();
  if (n <= 125) {
    out += static_cast<char>(n);
  } else {
    // The marker 126 announces a two-byte length, high byte first: 300 goes out as 126, 1, 44.
    out += static_cast<char>(126);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n & 0xff);
  }
  out += payload;
  return out;
}

std::string SwitchingAnswer(const std::string& key) {
  return "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
         "Sec-WebSocket-Accept: " +
         AcceptValue(key) + "\r\n\r\n";
}

std::string RequestKey(const std::string& request) {
  // The leading line break ties the match to the start of a header line.
  const std::string name = "\r\nSec-WebSocket-Key: ";
  const size_t at = request.find(name);
  if (at == std::string::npos) return "";
  const size_t from = at + name.size();
  return request.substr(from, request.find("\r\n", from) - from);
}

TPeerConn::TPeerConn(int fd, ssl_st* ssl) : Fd(fd), Ssl(ssl) {}

TPeerConn::~TPeerConn() {
  SSL_free(Ssl);
  close(Fd);
}

bool TPeerConn::Fill() {
  char buf[16384];
  if (Ssl != nullptr) {
    size_t n = 0;
    if (SSL_read_ex(Ssl, buf, sizeof buf, &n) != 1) return false;
    Pending.append(buf, n);
    return true;
  }
  const ssize_t n = recv(Fd, buf, sizeof buf, 0);
  if (n <= 0) return false;
  Pending.append(buf, static_cast<size_t>(n));
  return true;
}

bool TPeerConn::ReadRequest(std::string& request) {
  size_t end;
  // The search starts over after each read, so a blank line split between two reads is still
  // found.
  while ((end = Pending.find("\r\n\r\n")) == std::string::npos) {
    if (!Fill()) return false;
  }
  request = Pending.substr(0, end + 4);
  Pending.erase(0, end + 4);
  return true;
}

bool TPeerConn::Upgrade() {
  std::string request;
  return ReadRequest(request) && Write(SwitchingAnswer(RequestKey(request)));
}

bool TPeerConn::Write(std::string_view bytes) {
  if (Ssl != nullptr) {
    size_t n = 0;
    return bytes.empty() || SSL_write_ex(Ssl, bytes.data(), bytes.size(), &n) == 1;
  }
  while (!bytes.empty()) {
    // send may take fewer bytes than offered, hence the loop. MSG_NOSIGNAL turns a write to a
    // closed connection into a false result instead of a SIGPIPE.
    const ssize_t n = send(Fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

bool TPeerConn::ReadExact(size_t n, std::string& out) {
  while (Pending.size() < n) {
    if (!Fill()) return false;
  }
  out = Pending.substr(0, n);
  Pending.erase(0, n);
  return true;
}

bool TPeerConn::ReadFrame(TClientFrame& frame) {
  std::string head;
  if (!ReadExact(2, head)) return false;
  frame.FirstByte = static_cast<unsigned char>(head[0]);
  frame.Opcode = frame.FirstByte & 0x0f;
  frame.Masked = (head[1] & 0x80) != 0;
  uint64_t n = static_cast<unsigned char>(head[1]) & 0x7f;
  std::string more;
  const size_t extra = n == 126 ? 2 : n == 127 ? 8 : 0;
  if (!ReadExact(extra + (frame.Masked ? 4 : 0), more)) return false;
  // 126 and 127 are markers, not lengths, so the count starts afresh: 0xfe 0x01 0x2c means masked,
  // two extra bytes and 1 * 256 + 44 = 300.
  if (extra > 0) n = 0;
  for (size_t i = 0; i < extra; ++i) n = n * 256 + static_cast<unsigned char>(more[i]);
  if (n > (64u << 20)) return false;
  if (!ReadExact(static_cast<size_t>(n), frame.Payload)) return false;
  // Wire has to be built before the loop below unmasks Payload in place.
  frame.Wire = head + more + frame.Payload;
  if (frame.Masked) {
    for (size_t i = 0; i < frame.Payload.size(); ++i) frame.Payload[i] ^= more[extra + i % 4];
  }
  return true;
}

bool TPeerConn::WaitEnd() {
  if (!Pending.empty()) return false;
  // An orderly end makes recv return 0 without setting errno, so an EAGAIN left from earlier would
  // pass for a time-out.
  errno = 0;
  if (Fill()) return false;
  // A time-out leaves errno at EAGAIN; an end or a reset is the client's.
  return errno != EAGAIN && errno != EWOULDBLOCK;
}

void TPeerConn::Echo() {
  TClientFrame frame;
  while (ReadFrame(frame)) {
    if (frame.Opcode == 1 && !Write(ServerFrame(1, frame.Payload))) return;
  }
}

void TPeerConn::EchoBytes() {
  while (Fill()) {
    if (!Write(Pending)) return;
    Pending.clear();
  }
}

std::string TPeerConn::ServerName() const {
  const char* name = Ssl != nullptr ? SSL_get_servername(Ssl, TLSEXT_NAMETYPE_host_name) : nullptr;
  return name != nullptr ? name : "";
}

TWsTestPeer::TWsTestPeer(ssl_ctx_st* tls, int backlog) : Tls(tls) {
  Listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (Listener < 0 || bind(Listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(Listener, backlog) != 0 ||
      getsockname(Listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("test peer: no listening socket");
  PortNo = ntohs(addr.sin_port);
}

// The peer takes over the context it was given. Each SSL holds its own reference to it, so a
// connection may outlive the peer.
TWsTestPeer::~TWsTestPeer() {
  close(Listener);
  SSL_CTX_free(Tls);
}

int TWsTestPeer::AcceptRaw(int timeoutMs) {
  pollfd p{Listener, POLLIN, 0};
  if (poll(&p, 1, timeoutMs) != 1) return -1;
  const int fd = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) SetTimeouts(fd);
  return fd;
}

// timeoutMs bounds the wait for the connection alone. The handshake runs inside this call under
// the socket's own limits, so the client must be able to proceed meanwhile.
std::unique_ptr<TPeerConn> TWsTestPeer::Accept(int timeoutMs) {
  const int fd = AcceptRaw(timeoutMs);
  if (fd < 0) return nullptr;
  SSL* ssl = nullptr;
  if (Tls != nullptr) {
    ssl = SSL_new(Tls);
    if (ssl == nullptr || SSL_set_fd(ssl, fd) != 1 || SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      close(fd);
      return nullptr;
    }
  }
  return std::make_unique<TPeerConn>(fd, ssl);
}

TFullBacklog::TFullBacklog() : Listener(nullptr, 0) {
  // Nothing accepts here, so completed connects use up the queue. One that completes polls as
  // writable within 200 ms; the first that stays silent ends the loop and is kept open with the
  // rest. If all eight get an answer, Full stays false.
  for (int i = 0; i < 8 && !Full; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(Listener.Port()));
    connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    Fillers.push_back(fd);
    pollfd p{fd, POLLOUT, 0};
    Full = poll(&p, 1, 200) == 0;  // this one hangs: the queue is full
  }
}

TFullBacklog::~TFullBacklog() {
  for (const int fd : Fillers) close(fd);
}

}  // namespace pegloft::test
