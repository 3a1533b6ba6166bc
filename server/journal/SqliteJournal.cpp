// The journal in SQLite. Rooms queue their entries; one writer thread takes
// everything queued meanwhile and commits it in one transaction (group
// commit), then tells each room which of its entries are kept. In WAL mode
// with synchronous = NORMAL a commit is in the kernel's hands before the
// rooms hear of it, so killing the server loses nothing a client has seen.
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "server/journal/Journal.h"
#include "server/sqlite/Sqlite.h"

namespace pegloft::server {

namespace {

constexpr const char* Schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS entries (
  room TEXT NOT NULL, seq INTEGER NOT NULL, entry TEXT NOT NULL,
  PRIMARY KEY (room, seq)) WITHOUT ROWID;
)";

enum TOpKind { okAppend, okTrim, okRemove };

struct TOp {
  TOpKind Kind = okAppend;
  std::string Room;
  int64_t Seq = 0;
  std::string Text;
  TAppendDone Done;
  bool Kept = false;
};

class TSqliteJournal : public TJournal {
 public:
  TSqliteJournal(sqlite3* db, std::size_t maxPending)
      : maxPending_(maxPending),
        db_{db},
        insert_(db, "INSERT INTO entries (room, seq, entry) VALUES (?1, ?2, ?3)"),
        last_(db, "SELECT max(seq) FROM entries WHERE room = ?1"),
        trim_(db, "DELETE FROM entries WHERE room = ?1 AND seq < ?2"),
        remove_(db, "DELETE FROM entries WHERE room = ?1"),
        load_(db, "SELECT room, seq, entry FROM entries ORDER BY room, seq") {}

  ~TSqliteJournal() override {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    wake_.notify_one();
    if (writer_.joinable()) writer_.join();
  }

  bool Ready() const {
    return insert_.Ok() && last_.Ok() && trim_.Ok() && remove_.Ok() && load_.Ok();
  }
  void Run() {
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

  std::vector<TJournalRoom> Load(std::vector<std::string>& skipped) override;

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

  void WriteLoop();
  void Commit(std::deque<TOp>& batch);
  void Apply(TOp& op, std::unordered_set<std::string>& touched);
  int64_t NextSeq(const std::string& room);

  const std::size_t maxPending_;
  TConnection db_;
  TStatement insert_, last_, trim_, remove_, load_;
  // The connection, its statements and next_ are used under this lock.
  std::mutex dbMutex_;
  // The next number each room's journal expects.
  std::unordered_map<std::string, int64_t> next_;

  std::mutex mutex_;
  std::condition_variable wake_, settledWake_;
  std::deque<TOp> queue_;
  uint64_t queued_ = 0, settled_ = 0;
  bool closing_ = false;
  std::thread writer_;
};

std::vector<TJournalRoom> TSqliteJournal::Load(std::vector<std::string>& skipped) {
  std::lock_guard lock(dbMutex_);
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
      rooms.push_back(TJournalRoom{std::move(code), {}});
    }
    TJournalRoom& room = rooms.back();
    next_[room.Code] = seq + 1;
    if (broken) continue;
    const bool gap = !room.Entries.empty() && seq != room.Entries.back().Seq + 1;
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

int64_t TSqliteJournal::NextSeq(const std::string& room) {
  const auto it = next_.find(room);
  if (it != next_.end()) return it->second;
  last_.Bind(1, room);
  int64_t next = 0;
  if (last_.Step() == SQLITE_ROW && !last_.IsNull(0)) {
    next = last_.Int(0) + 1;
  }
  last_.Reset();
  return next_[room] = next;
}

void TSqliteJournal::Apply(TOp& op, std::unordered_set<std::string>& touched) {
  switch (op.Kind) {
    case okAppend:
      if (NextSeq(op.Room) != op.Seq) return;  // somebody wrote it first, or a gap
      insert_.Bind(1, op.Room);
      insert_.Bind(2, op.Seq);
      insert_.Bind(3, op.Text);
      op.Kept = insert_.Step() == SQLITE_DONE;
      insert_.Reset();
      if (op.Kept) next_[op.Room] = op.Seq + 1;
      break;
    case okTrim:
      trim_.Bind(1, op.Room);
      trim_.Bind(2, op.Seq);
      trim_.Step();
      trim_.Reset();
      break;
    case okRemove:
      remove_.Bind(1, op.Room);
      remove_.Step();
      remove_.Reset();
      next_.erase(op.Room);
      break;
  }
  touched.insert(op.Room);
}

void TSqliteJournal::Commit(std::deque<TOp>& batch) {
  std::lock_guard lock(dbMutex_);
  std::unordered_set<std::string> touched;
  const bool begun = sqlite3_exec(db_.Db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (begun) {
    for (TOp& op : batch) Apply(op, touched);
  }
  if (!begun || sqlite3_exec(db_.Db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_exec(db_.Db, "ROLLBACK", nullptr, nullptr, nullptr);
    // Nothing of the batch is kept; what each room expects next is read
    // again from the database.
    for (TOp& op : batch) op.Kept = false;
    for (const std::string& room : touched) next_.erase(room);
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
  auto journal = std::make_unique<TSqliteJournal>(db, maxPending);
  if (!journal->Ready()) {
    error = "cannot prepare the queries on " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  journal->Run();
  return journal;
}

}  // namespace pegloft::server
