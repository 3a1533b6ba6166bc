// One connection's byte stream, plain TCP or TLS over it, on a non-blocking
// socket. Every wait also watches a wake descriptor, so another thread can
// end a connect, a handshake or a read at once.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

struct ssl_st;
struct ssl_ctx_st;

namespace pegloft {

uint64_t MonotonicMs();

enum TWait { waReady, waWoken, waTimeout, waFailed };
// Waits until Fd has one of Events (poll flags), WakeFd is readable (it is
// then drained), or TimeoutMs passes (-1: no limit).
TWait WaitFor(int Fd, short Events, int WakeFd, int TimeoutMs);

enum TConnect { coOpen, coStopped, coFailed };

enum TIoStatus { ioData, ioWait, ioEnd, ioError };
struct TIo {
  TIoStatus Status = ioWait;
  size_t Count = 0;        // bytes moved, for ioData
  bool WantWrite = false;  // for ioWait: wait until writable rather than readable
  std::string Reason;      // for ioError
};

class TWsSocket {
 public:
  TWsSocket() = default;
  ~TWsSocket();
  TWsSocket(const TWsSocket&) = delete;
  TWsSocket& operator=(const TWsSocket&) = delete;

  // Connects to the host's first reachable IPv4 address before DeadlineMs (a
  // MonotonicMs tick) and, when Secure, completes a TLS handshake that sends
  // Host as the server name and verifies the certificate against the
  // system's trusted authorities and Host. Address is the host's IPv4 address
  // in dotted form, or "?" when the name could not be looked up.
  TConnect Connect(const std::string& Host, int Port, bool Secure, int WakeFd,
                   const std::atomic<bool>& Stop, uint64_t DeadlineMs, std::string& Reason,
                   std::string& Address);
  // Neither blocks. With TLS one caller at a time: OpenSSL allows no more.
  TIo Read(char* Buffer, size_t Size);
  TIo Write(const char* Buffer, size_t Size);
  int Fd() const { return Sock; }
  bool Secure() const { return Ssl != nullptr; }
  // Frees the TLS state; Read and Write must not be called after it. The
  // descriptor stays open until destruction, so its number cannot be reused
  // under another thread that still shuts it down.
  void Release();

 private:
  TConnect ConnectTcp(const std::string& Host, int Port, int WakeFd, const std::atomic<bool>& Stop,
                      uint64_t DeadlineMs, std::string& Reason, std::string& Address);
  TConnect HandshakeTls(const std::string& Host, int WakeFd, const std::atomic<bool>& Stop,
                        uint64_t DeadlineMs, std::string& Reason);
  TIo TlsResult(int ret, size_t count);

  int Sock = -1;
  ssl_ctx_st* Ctx = nullptr;
  ssl_st* Ssl = nullptr;
};

}  // namespace pegloft
