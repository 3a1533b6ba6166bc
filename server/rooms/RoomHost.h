// What a room needs from the server around it: a way to reach each
// connection, a timer, the record of games dealt, its journal and the log.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "rules/CribProof.h"
#include "server/journal/Journal.h"

namespace pegloft::server {

using TClock = std::chrono::steady_clock;
// A line as rooms keep and send it; each member copies it into its own
// outgoing frames, so no count of owners is kept per line.
using TLine = std::string;

inline TLine MakeLine(std::string text) { return text; }

// One connection as rooms see it. Send queues a line and returns at once;
// it may be called from any thread and never calls back into a room.
class TMember {
 public:
  virtual ~TMember() = default;
  virtual void Send(std::string_view line) = 0;
  // A number for log lines; never the seat token.
  virtual uint64_t Id() const = 0;
};
using TMemberPtr = std::shared_ptr<TMember>;

// A one-shot timer; arming it again replaces the earlier wake-up.
class TRoomTimer {
 public:
  virtual ~TRoomTimer() = default;
  virtual void WakeAfter(std::chrono::milliseconds delay) = 0;
  virtual void Cancel() = 0;
};

class TRoomHost {
 public:
  virtual ~TRoomHost() = default;
  // onWake runs later on some server thread, with no room lock held.
  virtual std::unique_ptr<TRoomTimer> MakeTimer(std::function<void()> onWake) = 0;
  // Every game the server deals, so that a record of it can be recognised.
  virtual void GameDealt(const TRecordHeader& header) = 0;
  virtual void Log(const std::string& line) = 0;
  // Where rooms keep their games; null when they keep them in memory only.
  virtual TJournal* Journal() { return nullptr; }
  virtual std::chrono::milliseconds ComputerDelay() const = 0;
  // How long a person's turn waits while that person is disconnected.
  virtual std::chrono::milliseconds AwayWait() const = 0;
};

}  // namespace pegloft::server
