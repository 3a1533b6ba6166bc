#include "net/WsLink.h"

#include <csignal>
#include <mutex>

#include "net/WsThread.h"

namespace pegloft {

namespace {

// Writing to a connection the server has closed must fail with an error,
// not end the program.
void IgnoreBrokenPipe() {
  static std::once_flag once;
  std::call_once(once, [] { std::signal(SIGPIPE, SIG_IGN); });
}

}  // namespace

TWsLink::TWsLink(TTickSource clock) : Clock(std::move(clock)) { IgnoreBrokenPipe(); }

TWsLink::~TWsLink() {
  Close();
  Retired.clear();  // each worker's destructor waits for it to end
}

void TWsLink::Open(const std::string& Host, int Port, const std::string& Path, bool Secure) {
  Close();
  LastError.clear();
  Thread = std::make_unique<TWsThread>(
      TWsTarget{Host, Port, Path, Secure, ConnectTimeoutMs, StallTimeoutMs, Wakeup});
  LinkState = lsConnecting;
  LastPing = Clock();
}

void TWsLink::SendLine(const std::string& Line) {
  if (Thread && LinkState == lsOpen) Thread->SendText(Line);
}

void TWsLink::Close() {
  if (Thread) {
    Thread->Abort();
    Retired.push_back(std::move(Thread));
  }
  LinkState = lsClosed;
}

void TWsLink::ReapRetired() {
  for (size_t i = Retired.size(); i-- > 0;) {
    if (Retired[i]->Finished()) Retired.erase(Retired.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

void TWsLink::Poll() {
  // A handler that polls again would free workers the outer call still
  // holds; the outer call delivers everything anyway.
  if (Polling) return;
  Polling = true;
  struct TGuard {
    bool& Flag;
    ~TGuard() { Flag = false; }
  } guard{Polling};

  ReapRetired();
  if (!Thread) return;
  TWsThread* const t = Thread.get();
  TLineBatch lines;
  std::string error;
  const TLinkState state = t->TakeLines(lines, error);
  if (state != LinkState) {
    LinkState = state;
    if (!error.empty()) LastError = error;
    if (OnStateChange) OnStateChange();
  }
  // Once a handler has closed or replaced the connection its lines are void.
  std::string line;
  for (size_t i = 0; i < lines.Count() && Thread.get() == t; ++i) {
    line.assign(lines.Line(i));
    if (OnLine) OnLine(line);
  }
  if (Thread.get() != t) return;
  if (LinkState == lsOpen) {
    const uint64_t now = Clock();
    if (now - LastPing > KeepAliveMs) {
      LastPing = now;
      t->SendText("ping");
    }
  }
  if (LinkState == lsClosed) Retired.push_back(std::move(Thread));
}

}  // namespace pegloft
