// pegloft-bare-relay: the reference the server's cost per move is measured
// against. One thread, one level-triggered epoll set, non-blocking sockets
// and a system call per read and per line written: nothing between the
// loop and the kernel but the WebSocket framing the server uses too. It
// knows just enough of the protocol for pegloft-load to play against it: a
// greeting, a room of two, a start, and every move relayed to both seats
// without refereeing it (its check value is 0, which the load tool knows).
//
//   pegloft-bare-relay --listen 127.0.0.1:0
//
// prints "listening on ADDRESS:PORT" on standard error, as the server does.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/parser.hpp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "net/WsWire.h"
#include "server/app/ServerOptions.h"
#include "server/protocol/ServerLine.h"
#include "server/protocol/Words.h"
#include "server/protocol/WsFrames.h"

namespace {

namespace http = boost::beast::http;
using namespace pegloft::server;

constexpr std::size_t MaxMessage = 4096;
// Bounds only a request head still without its blank line: Upgrade gives up once more than this
// has gathered.
constexpr std::size_t MaxRequest = 8192;

// One client. Until Open is set its bytes gather in Request as HTTP; afterwards they go through
// Reader as WebSocket frames.
struct TConn {
  int Fd = -1;
  bool Open = false;  // upgraded
  std::string Request;
  TWsReader Reader{MaxMessage};
  // While this holds anything, EPOLLOUT is watched and new frames queue behind it.
  std::string Out;  // what the socket would not take yet
  // Index into pairs_, set together with Seat by create or join; -1 means in no room, and start
  // and mv are then ignored.
  int Pair = -1;
  int Seat = -1;
};

// Everything runs on the thread inside Run, so nothing is locked. Only Close destroys a
// connection, and neither Send nor ToPair calls it, so a TConn reference stays valid throughout
// OnLine.
class TRelay {
 public:
  bool Listen(const std::string& host, int port, std::string& error);
  std::string Address() const;
  void Run();

 private:
  void Accept();
  void OnReadable(TConn& c);
  void OnWritable(TConn& c);
  bool Upgrade(TConn& c, std::string_view bytes);
  void OnLine(TConn& c, std::string_view line);
  void Send(TConn& c, std::string_view line);
  void ToPair(int pair, std::string_view line);
  void Watch(TConn& c, bool output);
  void Close(TConn& c);

  int listen_ = -1;
  int epoll_ = -1;
  // Owns the connections, keyed by descriptor.
  std::unordered_map<int, std::unique_ptr<TConn>> conns_;
  // Grows by one for each create and never shrinks, so a room number stays a valid index.
  std::vector<std::array<int, 2>> pairs_;  // the two seats' descriptors, -1 when empty
  // Scratch for the frame being sent, reused so that its capacity is kept between sends.
  std::string frame_;
  int seed_ = 1;
};

// Takes a numeric IPv4 address only, as inet_pton resolves no names. Port 0 lets the kernel
// choose; Address reads the choice back.
bool TRelay::Listen(const std::string& host, int port, std::string& error) {
  listen_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  const int one = 1;
  // Must come before bind: it lets a restart take the same port while old connections linger in
  // TIME_WAIT.
  setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (inet_pton(AF_INET, host.c_str(), &addr.sin_addr) != 1 ||
      bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      listen(listen_, SOMAXCONN) != 0) {
    error = "cannot listen on " + host + ":" + std::to_string(port) + ": " + std::strerror(errno);
    return false;
  }
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{EPOLLIN, {.fd = listen_}};
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listen_, &ev);
  return true;
}

std::string TRelay::Address() const {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
  char host[INET_ADDRSTRLEN];
  inet_ntop(AF_INET, &addr.sin_addr, host, sizeof host);
  return std::string(host) + ":" + std::to_string(ntohs(addr.sin_port));
}

// Never returns. Hang-ups and errors go to the read side too, where recv reports them and the
// connection is closed.
void TRelay::Run() {
  std::array<epoll_event, 256> events;
  for (;;) {
    // A failed wait, such as one interrupted by a signal, gives -1, so the loop below is skipped
    // and the wait repeated.
    const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), -1);
    for (int i = 0; i < n; ++i) {
      const int fd = events[i].data.fd;
      if (fd == listen_) {
        Accept();
        continue;
      }
      const auto it = conns_.find(fd);
      if (it == conns_.end()) continue;
      TConn& c = *it->second;
      if (events[i].events & EPOLLOUT) OnWritable(c);
      if (c.Fd >= 0 && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) OnReadable(c);
    }
  }
}

// Takes every waiting connection in one go; the listening socket is non-blocking, so accept4 fails
// when the queue is empty and ends the loop.
void TRelay::Accept() {
  for (;;) {
    const int fd = accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    auto c = std::make_unique<TConn>();
    c->Fd = fd;
    epoll_event ev{EPOLLIN, {.fd = fd}};
    epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &ev);
    conns_[fd] = std::move(c);
  }
}

// EPOLL_CTL_MOD replaces the whole mask, so EPOLLIN is named again each time. EPOLLOUT is asked
// for only while output is pending: a level-triggered set would otherwise wake at once for every
// writable socket.
void TRelay::Watch(TConn& c, bool output) {
  epoll_event ev{EPOLLIN | (output ? EPOLLOUT : 0u), {.fd = c.Fd}};
  epoll_ctl(epoll_, EPOLL_CTL_MOD, c.Fd, &ev);
}

// Frees the seat first, because the kernel may give the same descriptor number to the next client,
// which would then receive this room's lines. Closing the descriptor also takes it out of the
// epoll set.
void TRelay::Close(TConn& c) {
  if (c.Pair >= 0) pairs_[c.Pair][c.Seat] = -1;
  const int fd = c.Fd;
  close(fd);
  conns_.erase(fd);  // c is gone from here on
}

// One read per readiness: a level-triggered set calls again if more waits.
void TRelay::OnReadable(TConn& c) {
  if (!c.Open) {
    char buf[4096];
    const ssize_t n = recv(c.Fd, buf, sizeof buf, 0);
    // The test of n comes first, so an end of stream or an error never becomes a string length.
    if (n <= 0 || !Upgrade(c, std::string_view(buf, static_cast<std::size_t>(n)))) Close(c);
    return;
  }
  const std::span<char> space = c.Reader.Space();
  const ssize_t n = recv(c.Fd, space.data(), space.size(), 0);
  if (n <= 0) return Close(c);
  c.Reader.Commit(static_cast<std::size_t>(n));
  // Drains every complete message now: bytes already taken from the socket raise no further
  // readiness, so a message left in Reader would wait until the client sent more.
  for (;;) {
    const TWsEvent e = c.Reader.Next();
    if (e.Kind == weNeedMore) return;
    // Must return at once, since Close destroys c and its Reader.
    if (e.Kind == weClose || e.Kind == weFail) return Close(c);
    if (e.Kind == weText) OnLine(c, e.Payload);
  }
}

// Sends what it can from the front of Out and keeps the rest; on EAGAIN nothing is lost and the
// next readiness tries again.
void TRelay::OnWritable(TConn& c) {
  const ssize_t n = send(c.Fd, c.Out.data(), c.Out.size(), MSG_NOSIGNAL);
  if (n < 0 && errno != EAGAIN) return Close(c);
  if (n > 0) c.Out.erase(0, static_cast<std::size_t>(n));
  if (c.Out.empty()) Watch(c, false);
}

// False tells the caller to close. A head still incomplete gives true while within MaxRequest, so
// the connection waits for the next read.
bool TRelay::Upgrade(TConn& c, std::string_view bytes) {
  c.Request.append(bytes);
  if (c.Request.find("\r\n\r\n") == std::string::npos) return c.Request.size() <= MaxRequest;
  http::request_parser<http::empty_body> parser;
  boost::beast::error_code ec;
  parser.eager(true);
  parser.put(boost::asio::buffer(c.Request), ec);
  if (ec || !parser.is_header_done()) return false;
  const auto key = parser.get()[http::field::sec_websocket_key];
  const std::string answer =
      "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Accept: " +
      pegloft::AcceptValue(std::string_view(key.data(), key.size())) + "\r\n\r\n";
  c.Open = true;
  c.Request.clear();
  // The answer has to go out in a single send; a short one counts as failure, so Out never holds
  // part of the handshake.
  return send(c.Fd, answer.data(), answer.size(), MSG_NOSIGNAL) ==
         static_cast<ssize_t>(answer.size());
}

void TRelay::Send(TConn& c, std::string_view line) {
  frame_.clear();
  AppendWsFrame(frame_, woText, line);
  // Earlier bytes must leave first, or this frame would land in the middle of one half sent.
  if (!c.Out.empty()) {
    c.Out += frame_;
    return;
  }
  const ssize_t n = send(c.Fd, frame_.data(), frame_.size(), MSG_NOSIGNAL);
  if (n == static_cast<ssize_t>(frame_.size())) return;
  if (n < 0 && errno != EAGAIN) return;  // the read side notices the end
  // Keeps the unsent tail: of a 100-byte frame with 60 taken, the last 40 remain; after EAGAIN the
  // whole frame does.
  c.Out.assign(frame_, n > 0 ? static_cast<std::size_t>(n) : 0);
  Watch(c, true);
}

void TRelay::ToPair(int pair, std::string_view line) {
  for (const int fd : pairs_[pair]) {
    // An empty seat is -1, which is never a key here, so it is passed over.
    const auto it = conns_.find(fd);
    if (it != conns_.end()) Send(*it->second, line);
  }
}

void TRelay::OnLine(TConn& c, std::string_view line) {
  // No command here needs more than three words.
  std::array<std::string_view, 3> w;
  std::size_t count = 0;
  // The callback gives true after the first and second words and false after the third, which
  // stops the walk before w overflows.
  ForEachWord(line, [&](std::string_view word) {
    w[count++] = word;
    return count < w.size();
  });
  if (count == 0) return;
  if (w[0] == "hello") {
    Send(c, "ok");
  } else if (w[0] == "create") {
    // The size before push_back is the index the new pair will get: the first room is 0.
    c.Pair = static_cast<int>(pairs_.size());
    c.Seat = 0;
    pairs_.push_back({c.Fd, -1});
    Send(c, "room " + std::to_string(c.Pair) + " 0 1 t");
    Send(c, "lobby 2 0 0 1 0 0 lobby +a # # # 0");
  } else if (w[0] == "join" && count >= 2) {
    int pair = -1;
    // A number that does not parse, names no room or names one whose second seat is taken gets no
    // reply.
    if (!ParseInt(w[1], pair) || pair < 0 || pair >= static_cast<int>(pairs_.size()) ||
        pairs_[pair][1] >= 0) {
      return;
    }
    c.Pair = pair;
    c.Seat = 1;
    pairs_[pair][1] = c.Fd;
    Send(c, "room " + std::to_string(pair) + " 1 0 t");
    ToPair(pair, "lobby 2 0 0 1 0 0 lobby +a +b # # 0");
  } else if ((w[0] == "start" || w[0] == "rematch") && c.Pair >= 0) {
    // Built once for both seats, so they get the same seed; the counter is shared by all rooms, so
    // each start differs from the last.
    ToPair(c.Pair, "start " + std::to_string(seed_++) + " 2 0 0 1 0");
    ToPair(c.Pair, "live 0");
  } else if (w[0] == "mv" && count >= 3 && c.Pair >= 0) {
    // "mv SEQ MOVE..." goes out as "mv SEQ SEAT MOVE... 0".
    const std::size_t after = static_cast<std::size_t>(w[2].data() - line.data());
    std::string out = "mv " + std::string(w[1]) + " " + std::to_string(c.Seat) + " ";
    out.append(line.substr(after));
    out += " 0";
    ToPair(c.Pair, out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string host = "127.0.0.1";
  int port = 0;
  // Either no arguments, keeping loopback and a port of the kernel's choice, or exactly --listen
  // with a valid address.
  if (argc != 1 && !(argc == 3 && std::string_view(argv[1]) == "--listen" &&
                     SplitHostPort(argv[2], host, port))) {
    std::fprintf(stderr, "Usage: pegloft-bare-relay [--listen HOST:PORT]\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0) {
    // Each client costs a descriptor, so the soft limit is raised to the hard one, which needs no
    // privilege.
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  TRelay relay;
  std::string error;
  if (!relay.Listen(host, port, error)) {
    std::fprintf(stderr, "pegloft-bare-relay: %s\n", error.c_str());
    return 2;
  }
  // Printed once the socket listens, so whoever reads it can connect at once; the kernel queues
  // connections until Run accepts them.
  std::fprintf(stderr, "listening on %s\n", relay.Address().c_str());
  std::fflush(stderr);
  relay.Run();
}
