// The game's link to its server: WebSocket text messages over TCP or TLS,
// one worker thread per connection attempt. Everything here runs on the
// caller's (the window's) thread and returns at once; the workers do the
// waiting.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "net/CribNet.h"

namespace pegloft {

class TWsThread;

// A millisecond tick that never goes back; the keep-alive counts with it.
using TTickSource = std::function<uint64_t()>;
uint64_t MonotonicMs();

constexpr uint64_t KeepAliveMs = 25000;

class TWsLink : public TNetLink {
 public:
  explicit TWsLink(TTickSource clock = MonotonicMs);
  // Waits for the workers, which an earlier Close has already woken.
  ~TWsLink() override;
  TWsLink(const TWsLink&) = delete;
  TWsLink& operator=(const TWsLink&) = delete;

  void Open(const std::string& Host, int Port, const std::string& Path, bool Secure) override;
  void SendLine(const std::string& Line) override;
  void Close() override;
  void Poll() override;

  // For the TCP connect with its TLS handshake, and again for the answer to
  // the upgrade request; read by Open.
  int ConnectTimeoutMs = 10000;
  // A server frame begun and not finished for this long closes the
  // connection (the client then rejoins); read by Open.
  int StallTimeoutMs = 20000;
  // Told from a worker when Poll has news (see TWakeup); set before Open.
  TWakeup Wakeup;

 private:
  void ReapRetired();

  TTickSource Clock;
  std::unique_ptr<TWsThread> Thread;
  std::vector<std::unique_ptr<TWsThread>> Retired;  // closed or ended, not yet freed
  uint64_t LastPing = 0;
  bool Polling = false;
};

}  // namespace pegloft
