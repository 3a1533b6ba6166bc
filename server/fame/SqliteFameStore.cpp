// The Hall of Fame in SQLite, through prepared statements only.
#include <sqlite3.h>

#include <mutex>

#include "server/fame/FameStore.h"

namespace pegloft::server {

namespace {

constexpr const char* Schema = R"(
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS dealt (
  seed INTEGER NOT NULL, players INTEGER NOT NULL, teams INTEGER NOT NULL,
  target INTEGER NOT NULL, muggins INTEGER NOT NULL,
  PRIMARY KEY (seed, players, teams, target, muggins)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS fame (
  rank INTEGER PRIMARY KEY AUTOINCREMENT,
  record_key TEXT NOT NULL UNIQUE,
  name TEXT NOT NULL, day TEXT NOT NULL,
  seed INTEGER NOT NULL, players INTEGER NOT NULL, teams INTEGER NOT NULL,
  target INTEGER NOT NULL, muggins INTEGER NOT NULL,
  hand_no INTEGER NOT NULL, is_crib INTEGER NOT NULL, seat INTEGER NOT NULL,
  c0 INTEGER NOT NULL, c1 INTEGER NOT NULL, c2 INTEGER NOT NULL, c3 INTEGER NOT NULL,
  starter INTEGER NOT NULL, dealt_here INTEGER NOT NULL, record TEXT NOT NULL);
)";

constexpr const char* HeaderColumns =
    "seed = ?1 AND players = ?2 AND teams = ?3 AND "
    "target = ?4 AND muggins = ?5";

// A prepared statement, reset after every use.
class TStatement {
 public:
  TStatement(sqlite3* db, const std::string& sql) {
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~TStatement() { sqlite3_finalize(stmt_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  sqlite3_stmt* Get() const { return stmt_; }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void Bind(int i, const std::string& v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void BindHeader(const TRecordHeader& h) {
    Bind(1, h.Seed), Bind(2, h.Players), Bind(3, h.Teams), Bind(4, h.Target), Bind(5, h.Muggins);
  }
  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  std::string Text(int col) const {
    const auto* p = sqlite3_column_text(stmt_, col);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
             : std::string();
  }
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Owns the connection. Declared before the statements, so it closes only
// after they are finalised.
struct TConnection {
  sqlite3* Db;
  ~TConnection() { sqlite3_close(Db); }
};

class TSqliteFameStore : public TFameStore {
 public:
  explicit TSqliteFameStore(sqlite3* db)
      : db_{db},
        remember_(db, "INSERT OR IGNORE INTO dealt VALUES (?1, ?2, ?3, ?4, ?5)"),
        wasDealt_(db, std::string("SELECT 1 FROM dealt WHERE ") + HeaderColumns),
        findKey_(db, "SELECT rank FROM fame WHERE record_key = ?1"),
        insert_(
            db,
            "INSERT INTO fame (record_key, name, day, seed, players, teams, target, muggins, "
            "hand_no, is_crib, seat, c0, c1, c2, c3, starter, dealt_here, record) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18)"),
        newest_(db,
                "SELECT rank, name, day, seed, players, teams, target, muggins, hand_no, is_crib, "
                "seat, c0, c1, c2, c3, starter, dealt_here FROM fame ORDER BY rank DESC LIMIT ?1") {
  }

  bool Ready() const {
    return remember_.Ok() && wasDealt_.Ok() && findKey_.Ok() && insert_.Ok() && newest_.Ok();
  }

  void RememberDeal(const TRecordHeader& header) override {
    std::lock_guard lock(mutex_);
    remember_.BindHeader(header);
    remember_.Step();
    remember_.Reset();
  }

  bool WasDealt(const TRecordHeader& header) override {
    std::lock_guard lock(mutex_);
    wasDealt_.BindHeader(header);
    const bool found = wasDealt_.Step() == SQLITE_ROW;
    wasDealt_.Reset();
    return found;
  }

  bool Add(const std::string& key, const std::string& record, TFameEntry& e) override {
    std::lock_guard lock(mutex_);
    findKey_.Bind(1, key);
    const bool known = findKey_.Step() == SQLITE_ROW;
    if (known) e.Rank = findKey_.Int(0);
    findKey_.Reset();
    if (known) return false;
    int i = 1;
    insert_.Bind(i++, key);
    insert_.Bind(i++, e.Name);
    insert_.Bind(i++, e.Day);
    for (const int64_t v :
         {int64_t{e.Header.Seed}, int64_t{e.Header.Players}, int64_t{e.Header.Teams},
          int64_t{e.Header.Target}, int64_t{e.Header.Muggins}, int64_t{e.HandNo}, int64_t{e.IsCrib},
          int64_t{e.Seat}})
      insert_.Bind(i++, v);
    for (const int card : e.Cards) insert_.Bind(i++, card);
    insert_.Bind(i++, e.DealtHere);
    insert_.Bind(i++, record);
    const bool ok = insert_.Step() == SQLITE_DONE;
    insert_.Reset();
    e.Rank = ok ? sqlite3_last_insert_rowid(db_.Db) : 0;
    return ok;
  }

  std::vector<TFameEntry> Newest(int limit) override {
    std::lock_guard lock(mutex_);
    std::vector<TFameEntry> list;
    newest_.Bind(1, limit);
    while (newest_.Step() == SQLITE_ROW) {
      TFameEntry e;
      int c = 0;
      e.Rank = newest_.Int(c++);
      e.Name = newest_.Text(c++);
      e.Day = newest_.Text(c++);
      e.Header.Seed = static_cast<int>(newest_.Int(c++));
      e.Header.Players = static_cast<int>(newest_.Int(c++));
      e.Header.Teams = newest_.Int(c++) != 0;
      e.Header.Target = static_cast<int>(newest_.Int(c++));
      e.Header.Muggins = newest_.Int(c++) != 0;
      e.HandNo = static_cast<int>(newest_.Int(c++));
      e.IsCrib = newest_.Int(c++) != 0;
      e.Seat = static_cast<int>(newest_.Int(c++));
      for (int& card : e.Cards) card = static_cast<int>(newest_.Int(c++));
      e.DealtHere = newest_.Int(c++) != 0;
      list.push_back(std::move(e));
    }
    newest_.Reset();
    return list;
  }

 private:
  TConnection db_;
  std::mutex mutex_;
  TStatement remember_, wasDealt_, findKey_, insert_, newest_;
};

}  // namespace

std::unique_ptr<TFameStore> OpenSqliteFameStore(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  sqlite3_busy_timeout(db, 5000);
  char* message = nullptr;
  if (sqlite3_exec(db, Schema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = "cannot set up " + path + ": " + (message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  auto store = std::make_unique<TSqliteFameStore>(db);
  if (!store->Ready()) {
    error = "cannot prepare the queries on " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

}  // namespace pegloft::server
