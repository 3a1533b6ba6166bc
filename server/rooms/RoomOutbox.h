// The order in which a room's lines leave it. A line waits until the journal
// has kept every entry the room wrote before it, and lines made meanwhile
// wait behind it, so nobody ever sees a move that the journal might still
// lose, and everybody sees the lines in the order they were made.
#pragma once

#include <cstdint>
#include <deque>

#include "server/rooms/RoomHost.h"

namespace pegloft::server {

struct TOutLine {
  uint64_t Serial = 0;  // the line's place among the room's lines
  int64_t After = 0;    // journal entries that must be kept before it leaves
  TMemberPtr To;        // null: everybody in the room
  TMemberPtr Except;    // for everybody but this one
  TLine Line;
};

class TRoomOutbox {
 public:
  // The serial of the next line: somebody who arrives now is owed the lines
  // from this one on (what came before is in their welcome).
  uint64_t NextSerial() const { return serial_; }
  // Numbers the next journal entry.
  int64_t Wrote() { return written_++; }
  // The number the next journal entry will get.
  int64_t Written() const { return written_; }
  // Delivers the line now if nothing waits for the journal, else queues it.
  template <class TDeliver>
  void Post(TOutLine line, TDeliver&& deliver) {
    if (silent_ && !line.To) return;
    line.Serial = serial_++;
    line.After = written_;
    if (held_.empty() && kept_ >= written_) return deliver(line);
    held_.push_back(std::move(line));
  }
  // The journal has kept entry seq (and so every one before it): the lines
  // that waited for it leave.
  template <class TDeliver>
  void Kept(int64_t seq, TDeliver&& deliver) {
    if (seq + 1 > kept_) kept_ = seq + 1;
    while (!held_.empty() && held_.front().After <= kept_) {
      deliver(held_.front());
      held_.pop_front();
    }
  }
  // A room read back from its journal: its n entries are all kept.
  void Restored(int64_t n) { written_ = kept_ = n; }
  // Forgets the waiting lines, which must never leave (the room stopped);
  // what the room says from now on leaves at once.
  void Abandon() {
    held_.clear();
    kept_ = written_;
  }
  // Nothing more is told to everybody: the room has said why it stopped
  // (answers to one member still go).
  void Silence() {
    held_.clear();
    silent_ = true;
  }

 private:
  uint64_t serial_ = 0;
  int64_t written_ = 0;
  int64_t kept_ = 0;
  std::deque<TOutLine> held_;
  bool silent_ = false;
};

}  // namespace pegloft::server
