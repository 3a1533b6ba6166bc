// A scriptable WebSocket server for the link's tests, on 127.0.0.1 with a
// port the kernel picks, plain or TLS. The test drives each accepted
// connection step by step from its own thread; every wait has a time limit.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct ssl_st;
struct ssl_ctx_st;

namespace pegloft::test {

// Generous, for a loaded machine and the sanitizer build.
constexpr int PeerTimeoutMs = 20000;

struct TClientFrame {
  int FirstByte = 0;
  bool Masked = false;
  int Opcode = 0;
  std::string Payload;  // unmasked
  std::string Wire;     // the bytes as they came
};

// An unmasked server frame, with the length form the payload needs.
std::string ServerFrame(int opcode, std::string_view payload);
// The answer a standard server gives to the request's key.
std::string SwitchingAnswer(const std::string& key);
// The Sec-WebSocket-Key of a request, or empty.
std::string RequestKey(const std::string& request);

class TPeerConn {
 public:
  TPeerConn(int fd, ssl_st* ssl);
  ~TPeerConn();
  TPeerConn(const TPeerConn&) = delete;
  TPeerConn& operator=(const TPeerConn&) = delete;

  // The request up to and including its blank line.
  bool ReadRequest(std::string& request);
  // Reads the request and answers it as a standard server does.
  bool Upgrade();
  bool Write(std::string_view bytes);
  bool ReadExact(size_t n, std::string& out);
  bool ReadFrame(TClientFrame& frame);
  // True when the client ends the connection with no further byte; false
  // when a byte comes first or the time runs out.
  bool WaitEnd();
  // Answers every text frame with the same text until the client ends.
  void Echo();
  // Sends back every byte as it comes, until the client ends: a plain TCP or
  // TLS echo with no WebSocket in it.
  void EchoBytes();
  // The TLS server name the client sent, or empty.
  std::string ServerName() const;

 private:
  bool Fill();

  int Fd;
  ssl_st* Ssl;
  std::string Pending;
};

class TWsTestPeer {
 public:
  // Takes the TLS context (null for plain).
  explicit TWsTestPeer(ssl_ctx_st* tls = nullptr, int backlog = 16);
  ~TWsTestPeer();
  TWsTestPeer(const TWsTestPeer&) = delete;
  TWsTestPeer& operator=(const TWsTestPeer&) = delete;

  int Port() const { return PortNo; }
  // Accepts one connection and, with TLS, completes the handshake. Null on a
  // time-out or a failed handshake.
  std::unique_ptr<TPeerConn> Accept(int timeoutMs = PeerTimeoutMs);
  // The TCP connection only, with no TLS handshake.
  int AcceptRaw(int timeoutMs = PeerTimeoutMs);

 private:
  int Listener = -1;
  int PortNo = 0;
  ssl_ctx_st* Tls;
};

// A listener whose accept queue is full: a further connect to it on
// 127.0.0.1 hangs in the TCP handshake. Full tells whether filling it worked.
class TFullBacklog {
 public:
  TFullBacklog();
  ~TFullBacklog();
  TFullBacklog(const TFullBacklog&) = delete;
  TFullBacklog& operator=(const TFullBacklog&) = delete;

  TWsTestPeer Listener;
  std::vector<int> Fillers;
  bool Full = false;
};

}  // namespace pegloft::test
