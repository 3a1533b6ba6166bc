// What every online part shares: the abstract line link to one game server
// and the parser for the server address the user typed.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace pegloft {

enum TLinkState { lsClosed, lsConnecting, lsOpen };

using TLineEvent = std::function<void(const std::string& Line)>;
// The receiver reads the new state from the link itself.
using TStateEvent = std::function<void()>;
// Called on a link's own thread when Poll has news to deliver. It may only
// arrange for Poll to run soon on the caller's thread: the events themselves
// still fire inside Poll alone.
using TWakeup = std::function<void()>;

// A transport of text lines. Events fire only inside Poll, on the caller's
// thread; Open, SendLine and Close return at once and fire none.
class TNetLink {
 public:
  virtual ~TNetLink() = default;

  TLinkState LinkState = lsClosed;  // as last delivered by Poll
  TLineEvent OnLine;
  TStateEvent OnStateChange;
  std::string LastError;  // why the connection closed, in words for the user

  // Closes any connection the link has, clears LastError, becomes
  // lsConnecting and connects in the background.
  virtual void Open(const std::string& Host, int Port, const std::string& Path, bool Secure) = 0;
  // One line as one message while lsOpen; dropped in any other state.
  virtual void SendLine(const std::string& Line) = 0;
  // Ends the connection at once and drops what was not yet delivered.
  virtual void Close() = 0;
  // Delivers a state change first, then every line received since the last
  // call, in arrival order.
  virtual void Poll() {}
};

// Turns "host:port", optionally behind ws://, wss://, http:// or https://,
// into what Open needs. False for a text that names no usable server.
bool ParseServerAddress(const std::string& Text, std::string& Host, int& Port, std::string& Path,
                        bool& Secure);

// Letters, digits, '.', '-' and '_' only: safe to put into a request line, a
// header and the TLS server name.
bool IsHostName(std::string_view host);

}  // namespace pegloft
