/*
 * Opens a non-blocking IPv4 connection, optionally runs a TLS handshake over it, and then moves
 * bytes in both directions. Connect must succeed before Read or Write; it runs the TCP step and
 * then the TLS step against one absolute deadline, sleeping only in WaitFor once the name is
 * looked up. Whether Ssl is set decides if later calls go through OpenSSL or straight to the
 * socket. Both routes report through TIo, so callers handle data, waiting, end and error alike.
 */
#include "net/WsSocket.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>

namespace pegloft {

namespace {

std::string ErrnoText(int err) {
  char buf[256];
  // The GNU strerror_r, thread-safe, which may return a static string.
  return strerror_r(err, buf, sizeof buf);
}

// Gives the time left for poll, never negative, because a negative timeout would wait without
// limit. With a deadline of 5000, a tick of 4200 gives 800 and a tick of 5300 gives 0.
int Remaining(uint64_t deadline) {
  const uint64_t now = MonotonicMs();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

bool IsIpv4Literal(const std::string& host) {
  in_addr addr{};
  return inet_pton(AF_INET, host.c_str(), &addr) == 1;
}

// OpenSSL's own words for the failure at the top of this thread's queue.
std::string OpenSslText() {
  // Takes the newest queued error without removing it, so callers clear the queue before the
  // operation they want explained.
  const unsigned long code = ERR_peek_last_error();
  if (code == 0) return "unknown TLS error";
  const char* reason = ERR_reason_error_string(code);
  if (reason != nullptr) return reason;
  char buf[256];
  ERR_error_string_n(code, buf, sizeof buf);
  return buf;
}

struct TAddrInfoFree {
  void operator()(addrinfo* a) const { freeaddrinfo(a); }
};

}  // namespace

// Counts on the steady clock, so setting the system time cannot stretch or cut a deadline.
uint64_t MonotonicMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A wake-up wins when both descriptors are ready; the socket's readiness is still there for the
// next call. A negative Fd is ignored by poll, leaving just the wake-up and the timeout. After
// waFailed, errno still holds the cause.
TWait WaitFor(int Fd, short Events, int WakeFd, int TimeoutMs) {
  pollfd fds[2] = {{Fd, Events, 0}, {WakeFd, POLLIN, 0}};
  const int n = poll(fds, 2, TimeoutMs);
  // A signal counts as a wake-up: callers look at their stop flag and wait again.
  if (n < 0) return errno == EINTR ? waWoken : waFailed;
  if (n == 0) return waTimeout;
  if (fds[1].revents != 0) {
    uint64_t count = 0;
    // Reads until nothing is left, which needs a non-blocking WakeFd; an undrained one would end
    // every later wait at once.
    while (read(WakeFd, &count, sizeof count) > 0) {
    }
    return waWoken;
  }
  return waReady;
}

TWsSocket::~TWsSocket() {
  Release();
  if (Sock >= 0) close(Sock);
}

// May run twice, by the owner and again from the destructor, since OpenSSL's free functions accept
// null. SSL_free leaves the descriptor open because SSL_set_fd does not hand over its ownership.
void TWsSocket::Release() {
  SSL_free(Ssl);
  Ssl = nullptr;
  SSL_CTX_free(Ctx);
  Ctx = nullptr;
}

TConnect TWsSocket::Connect(const std::string& Host, int Port, bool Secure, int WakeFd,
                            const std::atomic<bool>& Stop, uint64_t DeadlineMs, std::string& Reason,
                            std::string& Address) {
  const TConnect tcp = ConnectTcp(Host, Port, WakeFd, Stop, DeadlineMs, Reason, Address);
  if (tcp != coOpen || !Secure) return tcp;
  return HandshakeTls(Host, WakeFd, Stop, DeadlineMs, Reason);
}

TConnect TWsSocket::ConnectTcp(const std::string& Host, int Port, int WakeFd,
                               const std::atomic<bool>& Stop, uint64_t DeadlineMs,
                               std::string& Reason, std::string& Address) {
  Address = "?";
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int rc = getaddrinfo(Host.c_str(), nullptr, &hints, &found);
  if (rc != 0) {
    Reason = rc == EAI_SYSTEM ? ErrnoText(errno) : gai_strerror(rc);
    return coFailed;
  }
  const std::unique_ptr<addrinfo, TAddrInfoFree> list(found);
  char dotted[INET_ADDRSTRLEN] = "?";
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, dotted,
            sizeof dotted);
  Address = dotted;
  Reason = "no address";
  for (const addrinfo* ai = found; ai != nullptr; ai = ai->ai_next) {
    // A stop that arrived during the lookup takes effect here, before a socket is made.
    if (Stop) return coStopped;
    sockaddr_in to = *reinterpret_cast<const sockaddr_in*>(ai->ai_addr);
    to.sin_port = htons(static_cast<uint16_t>(Port));
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
      Reason = ErrnoText(errno);
      continue;
    }
    int err = connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0 ? 0 : errno;
    // Runs until err leaves EINPROGRESS: 0 is connected, -1 is stopped (errno values are
    // positive), anything else is the failure. A wake-up without Stop leaves err alone and waits
    // again.
    while (err == EINPROGRESS) {
      const TWait w = WaitFor(fd, POLLOUT, WakeFd, Remaining(DeadlineMs));
      if (w == waWoken && !Stop) continue;
      if (w == waWoken) err = -1;
      if (w == waTimeout) err = ETIMEDOUT;
      if (w == waFailed) err = errno;
      if (w == waReady) {
        socklen_t len = sizeof err;
        // Writable means just that the attempt has ended; SO_ERROR tells how, for example 0 or
        // ECONNREFUSED.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
      }
    }
    if (err == 0) {
      Sock = fd;
      // Lines are small and each wants its answer now.
      const int one = 1;
      setsockopt(Sock, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      return coOpen;
    }
    close(fd);
    if (err == -1) return coStopped;
    Reason = ErrnoText(err);
    if (err == ETIMEDOUT) return coFailed;  // the time is used up for every address
  }
  // Reason now describes the last address tried.
  return coFailed;
}

TConnect TWsSocket::HandshakeTls(const std::string& Host, int WakeFd, const std::atomic<bool>& Stop,
                                 uint64_t DeadlineMs, std::string& Reason) {
  ERR_clear_error();
  Ctx = SSL_CTX_new(TLS_client_method());
  if (Ctx == nullptr) {
    Reason = OpenSslText();
    return coFailed;
  }
  SSL_CTX_set_min_proto_version(Ctx, TLS1_2_VERSION);
  // A peer that drops the connection ends the stream; each message is framed,
  // so a cut cannot pass for a shorter one.
  SSL_CTX_set_options(Ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  // A write may finish after part of the data, and a retry may pass the same bytes at a new
  // address, as happens when the caller's buffer grows in between.
  SSL_CTX_set_mode(Ctx, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  // The standard trust store, so SSL_CERT_FILE and SSL_CERT_DIR work as for
  // every other OpenSSL program.
  SSL_CTX_set_default_verify_paths(Ctx);
  // With no callback, a failed certificate check makes SSL_connect itself fail.
  SSL_CTX_set_verify(Ctx, SSL_VERIFY_PEER, nullptr);
  Ssl = SSL_new(Ctx);
  if (Ssl == nullptr || SSL_set_fd(Ssl, Sock) != 1) {
    Reason = OpenSslText();
    return coFailed;
  }
  // A name is sent and checked as a name; an address (never sent as a server
  // name) is checked against the certificate's addresses.
  const bool named = IsIpv4Literal(Host)
                         ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(Ssl), Host.c_str()) == 1
                         : SSL_set_tlsext_host_name(Ssl, Host.c_str()) == 1 &&
                               SSL_set1_host(Ssl, Host.c_str()) == 1;
  if (!named) {
    Reason = OpenSslText();
    return coFailed;
  }
  for (;;) {
    // SSL_get_error also looks at the error queue, so a stale entry would distort its answer.
    ERR_clear_error();
    const int ret = SSL_connect(Ssl);
    if (ret == 1) return coOpen;
    const int e = SSL_get_error(Ssl, ret);
    if (e != SSL_ERROR_WANT_READ && e != SSL_ERROR_WANT_WRITE) {
      // Asked first because a certificate problem explains more than the general handshake error.
      const long verify = SSL_get_verify_result(Ssl);
      if (verify != X509_V_OK) {
        Reason = std::string("certificate verify failed: ") + X509_verify_cert_error_string(verify);
      } else if (e == SSL_ERROR_SYSCALL) {
        Reason = errno != 0 ? ErrnoText(errno) : "the server closed the connection";
      } else {
        Reason = OpenSslText();
      }
      return coFailed;
    }
    const short events = e == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT;
    const TWait w = WaitFor(Sock, events, WakeFd, Remaining(DeadlineMs));
    // Tests the flag, not waWoken, so a wake-up for another reason just goes on with the
    // handshake.
    if (Stop) return coStopped;
    if (w == waTimeout) {
      Reason = ErrnoText(ETIMEDOUT);
      return coFailed;
    }
    if (w == waFailed) {
      Reason = ErrnoText(errno);
      return coFailed;
    }
  }
}

// Must directly follow the SSL call on the same thread, with the error queue and errno cleared
// before that call. Either direction may need the other: a read can want the socket writable, so
// WantWrite follows OpenSSL's answer, not the operation.
TIo TWsSocket::TlsResult(int ret, size_t count) {
  TIo io;
  if (ret > 0) {
    io.Status = ioData;
    io.Count = count;
    return io;
  }
  switch (SSL_get_error(Ssl, ret)) {
    case SSL_ERROR_WANT_READ:
      return io;
    case SSL_ERROR_WANT_WRITE:
      io.WantWrite = true;
      return io;
    case SSL_ERROR_ZERO_RETURN:
      io.Status = ioEnd;
      return io;
    case SSL_ERROR_SYSCALL:
      // Errno is still the 0 set before the call, so no system error occurred and the stream
      // simply ended.
      if (errno == 0) {
        io.Status = ioEnd;
        return io;
      }
      io.Status = ioError;
      io.Reason = ErrnoText(errno);
      return io;
    default:
      io.Status = ioError;
      io.Reason = OpenSslText();
      return io;
  }
}

TIo TWsSocket::Read(char* Buffer, size_t Size) {
  if (Ssl != nullptr) {
    ERR_clear_error();
    errno = 0;
    size_t count = 0;
    const int ret = SSL_read_ex(Ssl, Buffer, Size, &count);
    return TlsResult(ret, count);
  }
  TIo io;
  const ssize_t n = recv(Sock, Buffer, Size, 0);
  if (n > 0) {
    io.Status = ioData;
    io.Count = static_cast<size_t>(n);
  } else if (n == 0) {
    io.Status = ioEnd;
  } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
    io.Status = ioError;
    io.Reason = ErrnoText(errno);
  }
  return io;
}

// May take less than Size: if 10000 of 16384 bytes fit, Count is 10000 and the caller sends the
// other 6384 later.
TIo TWsSocket::Write(const char* Buffer, size_t Size) {
  if (Ssl != nullptr) {
    ERR_clear_error();
    errno = 0;
    size_t count = 0;
    const int ret = SSL_write_ex(Ssl, Buffer, Size, &count);
    return TlsResult(ret, count);
  }
  TIo io;
  // The flag turns a closed peer into EPIPE instead of a signal.
  const ssize_t n = send(Sock, Buffer, Size, MSG_NOSIGNAL);
  if (n >= 0) {
    io.Status = ioData;
    io.Count = static_cast<size_t>(n);
  } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
    io.WantWrite = true;
  } else {
    io.Status = ioError;
    io.Reason = ErrnoText(errno);
  }
  return io;
}

}  // namespace pegloft
