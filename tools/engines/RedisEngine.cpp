/*
 * Starts a redis-server and decides that it is ready by talking to it: a PING over a new
 * connection has to bring back PONG. Start() tries up to five free ports, then keeps the one that
 * worked, so later starts return to the same address and folder. StartOn() watches the process and
 * the PING together, and kills a server that misses its deadline before another attempt.
 */
#include "tools/engines/RedisEngine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

namespace pegloft::engines {

namespace {

// One PING on a fresh connection; true on "+PONG".
bool PingOnce(int port, TSteady::time_point deadline) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  std::string reply;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
      send(fd, "PING\r\n", 6, MSG_NOSIGNAL) == 6) {
    // The reply may come in pieces, so it is gathered up to the line end. Polling 50 ms at a time
    // keeps a server that accepts but stays silent from holding the caller much past the deadline.
    while (reply.find('\n') == std::string::npos && TSteady::now() < deadline) {
      pollfd p{fd, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[64];
      const ssize_t n = read(fd, buf, sizeof buf);
      if (n <= 0) break;
      reply.append(buf, static_cast<std::size_t>(n));
    }
  }
  close(fd);
  // An error line, such as the -LOADING that Redis sends while it reads its data back, counts as
  // not ready and is tried again.
  return reply.starts_with("+PONG");
}

}  // namespace

bool RedisAnswersPing(int port, TSteady::time_point deadline) {
  do {
    if (PingOnce(port, deadline)) return true;
    std::this_thread::sleep_for(20ms);
  } while (TSteady::now() < deadline);
  return false;
}

TRedisEngine::TRedisEngine(TRedisSettings settings) : settings_(std::move(settings)) {}

TRedisEngine::~TRedisEngine() { Stop(); }

bool TRedisEngine::Start(const std::vector<std::string>& extra) {
  if (port_ != 0) return StartOn(port_, extra);
  for (int attempt = 0; attempt < 5; ++attempt)
    if (StartOn(FreeLoopbackPort(), extra)) return true;
  // Cleared so that the next call picks new ports instead of insisting on the last failed one.
  port_ = 0;
  return false;
}

bool TRedisEngine::StartOn(int port, const std::vector<std::string>& extra) {
  port_ = port;
  std::vector<std::string> args = {settings_.Binary,
                                   "--port",
                                   std::to_string(port),
                                   "--bind",
                                   "127.0.0.1",
                                   "--dir",
                                   folder_.Path().string(),
                                   "--save",
                                   "",
                                   "--appendonly",
                                   settings_.Persist ? "yes" : "no",
                                   "--appendfsync",
                                   settings_.Fsync,
                                   "--daemonize",
                                   "no"};
  // The caller's options come last, so that an extra such as --appendfsync no replaces the value
  // given above.
  args.insert(args.end(), extra.begin(), extra.end());
  if (!process_.Start(args, Log())) {
    error_ = "cannot start " + settings_.Binary;
    return false;
  }
  const auto deadline = TSteady::now() + 30s;
  // Slices of at most 200 ms let the loop notice between them that the process has died, instead
  // of pinging a dead port for 30 s.
  while (process_.Alive() && TSteady::now() < deadline)
    if (RedisAnswersPing(port, std::min(deadline, TSteady::now() + 200ms))) return true;
  error_ = "redis-server did not answer on port " + std::to_string(port) + ":\n" + LogTail(Log());
  process_.Stop(SIGKILL);
  return false;
}

// A frozen server does not act on SIGTERM until it is continued, so a soft stop then lasts the
// whole wait and ends in SIGKILL.
void TRedisEngine::Stop(bool hard) { process_.Stop(hard ? SIGKILL : SIGTERM); }

void TRedisEngine::Freeze(bool frozen) {
  // The check matters because kill() with -1 would signal every process the caller may signal.
  if (process_.Pid() > 0) kill(process_.Pid(), frozen ? SIGSTOP : SIGCONT);
}

}  // namespace pegloft::engines
