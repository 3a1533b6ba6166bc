// A link with no network: the test opens, feeds lines and closes it by hand,
// and reads what was sent. It keeps the link's contract: events fire only
// inside Poll, state first, then the lines in order; a handler that closes
// or reopens the link stops the delivery of the old connection's lines.
#pragma once

#include <string>
#include <vector>

#include "net/CribNet.h"

namespace pegloft::test {

class TFakeLink : public TNetLink {
 public:
  struct TShared {
    std::vector<std::string> Sent;
    int Opens = 0;
    std::string Host;
    int Port = 0;
    bool Secure = false;
    TLinkState Transport = lsClosed;  // where the "network" is
    std::vector<std::string> Incoming;
    std::string Error;
    int Generation = 0;
  };

  // The test keeps the shared part: the client owns (and frees) the link.
  explicit TFakeLink(TShared& shared) : S(shared) {}

  void Open(const std::string& host, int port, const std::string& /*path*/, bool secure) override {
    Close();
    LastError.clear();
    LinkState = lsConnecting;
    S.Transport = lsConnecting;
    ++S.Opens;
    S.Host = host;
    S.Port = port;
    S.Secure = secure;
  }
  void SendLine(const std::string& line) override {
    if (LinkState == lsOpen) S.Sent.push_back(line);
  }
  void Close() override {
    ++S.Generation;
    S.Incoming.clear();
    S.Transport = lsClosed;
    LinkState = lsClosed;
  }
  void Poll() override {
    const int gen = S.Generation;
    if (S.Transport != LinkState) {
      LinkState = S.Transport;
      if (!S.Error.empty()) LastError = S.Error;
      if (OnStateChange) OnStateChange();
    }
    while (gen == S.Generation && !S.Incoming.empty()) {
      const std::string line = S.Incoming.front();
      S.Incoming.erase(S.Incoming.begin());
      if (OnLine) OnLine(line);
    }
  }

  TShared& S;
};

}  // namespace pegloft::test
