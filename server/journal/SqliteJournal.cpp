// The journal in SQLite. Rooms queue their entries; one writer thread takes
// everything queued meanwhile and commits it in one transaction (group
// commit), then tells each room which of its entries are kept. In WAL mode
// with synchronous = NORMAL a commit is in the kernel's hands before the
// rooms hear of it, so killing the server loses nothing a client has seen.
//
// Entries go to the end of one log in the order they come, so that a commit
// writes a page or two however many rooms it serves; a small table holds,
// per room, where its live entries begin. Trimmed and removed entries stay
// in the log until a sweep that walks it a window at a time deletes them.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "server/journal/Journal.h"
#include "server/sqlite/Sqlite.h"

namespace pegloft::server {

namespace {

constexpr const char* Schema = R"(
CREATE TABLE IF NOT EXISTS log (
  id INTEGER PRIMARY KEY, room TEXT NOT NULL, seq INTEGER NOT NULL, entry TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS rooms (
  room TEXT PRIMARY KEY, first_id INTEGER NOT NULL) WITHOUT ROWID;
)";

// Log rows the sweep looks at in one step, and appends between two steps.
constexpr int64_t SweepWindow = 4096;
constexpr int SweepEvery = 2048;

enum TOpKind { okAppend, okTrim, okRemove };

struct TOp {
  TOpKind Kind = okAppend;
  std::string Room;
  int64_t Seq = 0;
  std::string Text;
  TAppendDone Done;
  bool Kept = false;
};

// What the writer knows of a live room: the log ids of its live entries,
// numbered from First.
struct TRoomLog {
  int64_t First = 0;
  std::deque<int64_t> Ids;
  int64_t Next() const { return First + static_cast<int64_t>(Ids.size()); }
};

// One server at a time per journal: a second one would write over the
// first's rooms. The lock goes with the descriptor.
int LockFile(const std::string& path, std::string& error) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) return fd;
  error = path + " is in use by another server";
  if (fd >= 0) ::close(fd);
  return -1;
}

class TSqliteJournal : public TJournal {
 public:
  TSqliteJournal(sqlite3* db, int lock, std::size_t maxPending)
      : maxPending_(maxPending),
        lock_(lock),
        db_{db},
        append_(db, "INSERT INTO log (room, seq, entry) VALUES (?1, ?2, ?3)"),
        open_(db,
              "INSERT INTO rooms (room, first_id) VALUES (?1, ?2) "
              "ON CONFLICT (room) DO UPDATE SET first_id = excluded.first_id"),
        trim_(db, "UPDATE rooms SET first_id = ?2 WHERE room = ?1"),
        remove_(db, "DELETE FROM rooms WHERE room = ?1"),
        load_(db,
              "SELECT l.room, l.seq, l.entry, l.id FROM log l JOIN rooms r ON r.room = l.room "
              "WHERE l.id >= r.first_id ORDER BY l.room, l.id"),
        sweep_(db,
               "DELETE FROM log WHERE id >= ?1 AND id < ?2 AND NOT EXISTS (SELECT 1 FROM rooms "
               "r WHERE r.room = log.room AND log.id >= r.first_id)"),
        lastId_(db, "SELECT ifnull(max(id), 0) FROM log") {}

  ~TSqliteJournal() override {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
    ::close(lock_);
  }

  bool Ready() const {
    return append_.Ok() && open_.Ok() && trim_.Ok() && remove_.Ok() && load_.Ok() && sweep_.Ok() &&
           lastId_.Ok();
  }
  // Reads where every room stands, then starts the writer.
  void Run() {
    {
      std::lock_guard lock(dbMutex_);
      std::vector<std::string> ignored;
      Read(ignored);
    }
    writer_ = std::thread([this] { WriteLoop(); });
  }

  bool Append(const std::string& room, int64_t seq, std::string text, TAppendDone done) override {
    if (text.size() > MaxJournalText) return false;
    return Queue(TOp{okAppend, room, seq, std::move(text), std::move(done)}, true);
  }
  void Trim(const std::string& room, int64_t below) override {
    Queue(TOp{okTrim, room, below, {}, {}}, false);
  }
  void Remove(const std::string& room) override { Queue(TOp{okRemove, room, 0, {}, {}}, false); }

  std::vector<TJournalRoom> Load(std::vector<std::string>& skipped) override {
    std::lock_guard lock(dbMutex_);
    return Read(skipped);
  }

  void Flush() override {
    std::unique_lock lock(mutex_);
    const uint64_t target = queued_;
    settledWake_.wait(lock, [&] { return settled_ >= target; });
  }

 private:
  bool Queue(TOp op, bool bounded) {
    {
      std::lock_guard lock(mutex_);
      if (closing_ || (bounded && queued_ - settled_ >= maxPending_)) return false;
      queue_.push_back(std::move(op));
      ++queued_;
    }
    wake_.notify_one();
    return true;
  }

  // Where every room stands, and its live entries; under dbMutex_.
  std::vector<TJournalRoom> Read(std::vector<std::string>& skipped);
  void WriteLoop();
  void Commit(std::deque<TOp>& batch);
  void Apply(TOp& op);
  void Sweep();

  const std::size_t maxPending_;
  const int lock_;
  TConnection db_;
  TStatement append_, open_, trim_, remove_, load_, sweep_, lastId_;
  // The connection, its statements and what follows are used under this lock.
  std::mutex dbMutex_;
  std::unordered_map<std::string, TRoomLog> rooms_;
  int64_t sweepFrom_ = 0;
  int appendsSinceSweep_ = 0;

  std::mutex mutex_;
  std::condition_variable wake_, settledWake_;
  std::deque<TOp> queue_;
  uint64_t queued_ = 0, settled_ = 0;
  bool closing_ = false;
  std::thread writer_;
};

std::vector<TJournalRoom> TSqliteJournal::Read(std::vector<std::string>& skipped) {
  rooms_.clear();
  std::vector<TJournalRoom> rooms;
  bool broken = false;  // the room being read is left out
  const auto finish = [&] {
    if (!rooms.empty() && broken) {
      skipped.push_back(rooms.back().Code);
      rooms.pop_back();
    }
    broken = false;
  };
  while (load_.Step() == SQLITE_ROW) {
    std::string code = load_.Text(0);
    const int64_t seq = load_.Int(1);
    if (rooms.empty() || rooms.back().Code != code) {
      finish();
      rooms_[code] = TRoomLog{seq, {}};
      rooms.push_back(TJournalRoom{std::move(code), {}});
    }
    TJournalRoom& room = rooms.back();
    TRoomLog& log = rooms_[room.Code];
    const bool gap = seq != log.Next();
    log.Ids.push_back(load_.Int(3));
    if (broken) continue;
    std::string text = load_.Text(2);
    if (gap || text.size() > MaxJournalText || room.Entries.size() >= MaxJournalEntries) {
      broken = true;
      room.Entries.clear();
      continue;
    }
    room.Entries.push_back(TJournalEntry{seq, std::move(text)});
  }
  finish();
  load_.Reset();
  return rooms;
}

void TSqliteJournal::Apply(TOp& op) {
  switch (op.Kind) {
    case okAppend: {
      const auto it = rooms_.find(op.Room);
      // Somebody wrote that number first, or it skips one.
      if ((it == rooms_.end() ? 0 : it->second.Next()) != op.Seq) return;
      append_.Bind(1, op.Room);
      append_.Bind(2, op.Seq);
      append_.Bind(3, op.Text);
      op.Kept = append_.Step() == SQLITE_DONE;
      append_.Reset();
      if (!op.Kept) return;
      const int64_t id = sqlite3_last_insert_rowid(db_.Db);
      if (it == rooms_.end()) {
        open_.Bind(1, op.Room);
        open_.Bind(2, id);
        op.Kept = open_.Step() == SQLITE_DONE;
        open_.Reset();
        if (op.Kept) rooms_[op.Room] = TRoomLog{op.Seq, {id}};
      } else {
        it->second.Ids.push_back(id);
      }
      ++appendsSinceSweep_;
      break;
    }
    case okTrim: {
      const auto it = rooms_.find(op.Room);
      if (it == rooms_.end() || op.Seq <= it->second.First || op.Seq >= it->second.Next()) return;
      TRoomLog& log = it->second;
      log.Ids.erase(log.Ids.begin(), log.Ids.begin() + (op.Seq - log.First));
      log.First = op.Seq;
      trim_.Bind(1, op.Room);
      trim_.Bind(2, log.Ids.front());
      trim_.Step();
      trim_.Reset();
      break;
    }
    case okRemove:
      remove_.Bind(1, op.Room);
      remove_.Step();
      remove_.Reset();
      rooms_.erase(op.Room);
      break;
  }
}

// Deletes the dead rows of the next window of the log, from its start again
// once past its end: a window for every SweepEvery appends.
void TSqliteJournal::Sweep() {
  appendsSinceSweep_ -= SweepEvery;
  int64_t last = 0;
  if (lastId_.Step() == SQLITE_ROW) last = lastId_.Int(0);
  lastId_.Reset();
  if (sweepFrom_ > last) sweepFrom_ = 0;
  sweep_.Bind(1, sweepFrom_);
  sweep_.Bind(2, sweepFrom_ + SweepWindow);
  sweep_.Step();
  sweep_.Reset();
  sweepFrom_ += SweepWindow;
}

void TSqliteJournal::Commit(std::deque<TOp>& batch) {
  std::lock_guard lock(dbMutex_);
  const bool begun = sqlite3_exec(db_.Db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (begun) {
    for (TOp& op : batch) Apply(op);
    while (appendsSinceSweep_ >= SweepEvery) Sweep();
  }
  if (!begun || sqlite3_exec(db_.Db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Nothing of the batch is kept; where each room stands is read again.
    for (TOp& op : batch) op.Kept = false;
    std::vector<std::string> ignored;
    Read(ignored);
  }
}

void TSqliteJournal::WriteLoop() {
  for (;;) {
    std::deque<TOp> batch;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !queue_.empty() || closing_; });
      if (queue_.empty()) return;
      batch.swap(queue_);
    }
    Commit(batch);
    for (TOp& op : batch)
      if (op.Done) op.Done(op.Kept);
    {
      std::lock_guard lock(mutex_);
      settled_ += batch.size();
    }
    settledWake_.notify_all();
  }
}

}  // namespace

std::unique_ptr<TJournal> OpenSqliteJournal(const std::string& path, std::string& error,
                                            std::size_t maxPending) {
  sqlite3* db = OpenSqlite(path, Schema, error);
  if (!db) return nullptr;
  const int lock = LockFile(path, error);
  if (lock < 0) {
    sqlite3_close(db);
    return nullptr;
  }
  auto journal = std::make_unique<TSqliteJournal>(db, lock, maxPending);
  if (!journal->Ready()) {
    error = "cannot prepare the queries on " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  journal->Run();
  return journal;
}

}  // namespace pegloft::server
