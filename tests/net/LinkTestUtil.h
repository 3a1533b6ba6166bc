// Helpers for driving a link from a test: polling with a time limit, and a
// link that records how long each call on the caller's thread took.
#pragma once

#include <chrono>
#include <initializer_list>
#include <string>
#include <thread>

#include "WsTestPeer.h"
#include "net/WsLink.h"

namespace pegloft::test {

enum TCallKind { ckOpen, ckSend, ckPoll, ckClose, ckCloseHanging, ckReference, ckCallKinds };

// Keeps the worst time of each kind for the summary printed after the run.
// The figures are reported, never asserted: CI machines are too busy.
void RecordCall(TCallKind kind, std::chrono::steady_clock::duration took);
// Times a trivial call (a lock and an add) the same way, once per timed
// link call: its worst is the machine's own share of the worst cases.
void RecordReference();

template <class F>
void TimedCall(TCallKind kind, F&& call) {
  const auto start = std::chrono::steady_clock::now();
  call();
  RecordCall(kind, std::chrono::steady_clock::now() - start);
  RecordReference();
}

class TTimedLink : public TWsLink {
 public:
  using TWsLink::TWsLink;
  void Open(const std::string& Host, int Port, const std::string& Path, bool Secure) override {
    TimedCall(ckOpen, [&] { TWsLink::Open(Host, Port, Path, Secure); });
  }
  void SendLine(const std::string& Line) override {
    TimedCall(ckSend, [&] { TWsLink::SendLine(Line); });
  }
  void Close() override {
    TimedCall(ckClose, [&] { TWsLink::Close(); });
  }
  // The link's own time: what the handlers spend is theirs, not the link's.
  void Poll() override {
    const TLineEvent line = OnLine;
    const TStateEvent state = OnStateChange;
    std::chrono::steady_clock::duration inHandlers{};
    const auto timed = [&inHandlers](const auto& handler) {
      const auto start = std::chrono::steady_clock::now();
      handler();
      inHandlers += std::chrono::steady_clock::now() - start;
    };
    if (line) OnLine = [&](const std::string& l) { timed([&] { line(l); }); };
    if (state) OnStateChange = [&] { timed(state); };
    const auto start = std::chrono::steady_clock::now();
    TWsLink::Poll();
    RecordCall(ckPoll, std::chrono::steady_clock::now() - start - inHandlers);
    RecordReference();
    OnLine = line;
    OnStateChange = state;
  }
};

std::string Bytes(std::initializer_list<int> values);
// How the secure-connect failure message ends, after its reason.
std::string SecureMessageEnd(const std::string& host);

// Polls until Done holds; false when the time runs out first.
template <class P>
bool PollUntil(TNetLink& link, P done, int timeoutMs = PeerTimeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    link.Poll();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace pegloft::test
