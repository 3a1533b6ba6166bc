// A TCP relay on 127.0.0.1 between game clients and the server that can,
// once, stop the server's side in the middle of a WebSocket frame: it
// passes the frame's header and half its payload, then nothing more on that
// connection until the client gives up on it. Every later connection is
// relayed whole.
#pragma once

#include <atomic>
#include <thread>

namespace pegloft::test {

class TStallProxy {
 public:
  explicit TStallProxy(int serverPort);
  ~TStallProxy();
  TStallProxy(const TStallProxy&) = delete;
  TStallProxy& operator=(const TStallProxy&) = delete;

  int Port() const { return port_; }
  // The next server frame to a client is cut in half and held.
  void StallNextFrame() { armed_ = true; }
  // Frames cut and held so far.
  int Stalls() const { return stalls_; }

 private:
  void Run();

  int serverPort_;
  int listener_ = -1;
  int port_ = 0;
  int wake_[2] = {-1, -1};
  std::atomic<bool> armed_{false};
  std::atomic<int> stalls_{0};
  std::thread thread_;
};

}  // namespace pegloft::test
