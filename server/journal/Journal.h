// Where rooms keep their games so that a restart loses none: each room has
// a journal of numbered text entries (its settings and seats, the game's
// start, every move with its check value). One small interface, so that a
// shared store can take the place of the local database; there an append
// that names its number is the check that nobody else wrote that entry first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pegloft::server {

// Longest entry text a journal takes, and most entries a room may have.
constexpr std::size_t MaxJournalText = 1024;
constexpr std::size_t MaxJournalEntries = 8192;

struct TJournalEntry {
  int64_t Seq = 0;  // numbered from 0 within the room, without gaps
  std::string Text;
};

struct TJournalRoom {
  std::string Code;
  std::vector<TJournalEntry> Entries;  // oldest first; the first may follow a trim
};

// Called once an append is settled: kept true when the entry is durable,
// false when it was refused (the room already has that number, or the write
// failed). Runs on a thread of the journal's own, never inside Append, with
// no lock of the caller's held; a room's calls come in the order of its appends.
using TAppendDone = std::function<void(bool kept)>;

class TJournal {
 public:
  virtual ~TJournal() = default;
  // Queues entry seq of the room, which must follow the room's last entry
  // (seq 0 for a room the journal does not know). False when it cannot even
  // be queued (text too long, journal overloaded or closed): done is then
  // never called.
  virtual bool Append(const std::string& room, int64_t seq, std::string text, TAppendDone done) = 0;
  // Forgets the room's entries numbered below seq: a later entry made them moot.
  virtual void Trim(const std::string& room, int64_t below) = 0;
  // Forgets the room altogether: it has closed.
  virtual void Remove(const std::string& room) = 0;
  // Every room's entries, at start before any append. A room with more than
  // MaxJournalEntries entries, an entry too long or a gap in its numbers is
  // left out and named in skipped.
  virtual std::vector<TJournalRoom> Load(std::vector<std::string>& skipped) = 0;
  // Returns once everything queued before the call is settled.
  virtual void Flush() = 0;
};

// The journal in an SQLite database of its own (beside the Hall of Fame),
// written by one thread that commits whatever has queued up meanwhile in
// one transaction. At most maxPending appends wait to be settled: far more
// than rooms make between two commits, so only a stalled disk reaches it.
// Null with a message in error when it cannot be opened.
std::unique_ptr<TJournal> OpenSqliteJournal(const std::string& path, std::string& error,
                                            std::size_t maxPending = 200000);

}  // namespace pegloft::server
