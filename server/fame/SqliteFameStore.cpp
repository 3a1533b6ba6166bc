// The Hall of Fame in SQLite, through prepared statements only.
#include <mutex>

#include "server/fame/FameStore.h"
#include "server/sqlite/Sqlite.h"

namespace pegloft::server {

namespace {

// The dealt table has no dealt_at here on purpose: AddDealtTime adds it, for new databases as
// well, since they start at user_version 0. Naming it in both places would make that ALTER TABLE
// fail. As an INTEGER PRIMARY KEY, rank is the rowid itself, and AUTOINCREMENT keeps a number from
// being used again.
constexpr const char* Schema = R"(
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

// The numbers must agree with the slots BindHeader fills.
constexpr const char* HeaderColumns =
    "seed = ?1 AND players = ?2 AND teams = ?3 AND "
    "target = ?4 AND muggins = ?5";

// Version 1 notes when each game was dealt, so that old ones can go. Games
// dealt before the column existed count from the day of the upgrade.
constexpr const char* AddDealtTime = R"(
ALTER TABLE dealt ADD COLUMN dealt_at INTEGER NOT NULL DEFAULT 0;
UPDATE dealt SET dealt_at = CAST(strftime('%s', 'now') AS INTEGER);
CREATE INDEX dealt_by_time ON dealt (dealt_at);
PRAGMA user_version = 1;
)";

// Brings an older database up to date, once, whoever opens it first.
bool Upgrade(sqlite3* db, std::string& error) {
  // Takes the write lock before the version is read. With a plain BEGIN two openers could both
  // read version 0, and the second would then fail on a column that exists already.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    error = sqlite3_errmsg(db);
    return false;
  }
  int version = 0;
  {
    // The inner block destroys this statement before the schema changes and the transaction ends.
    TStatement read(db, "PRAGMA user_version");
    if (read.Ok() && read.Step() == SQLITE_ROW) version = static_cast<int>(read.Int(0));
  }
  char* message = nullptr;
  // The script sets user_version inside the transaction, so a failure rolls back the column, the
  // times and the version together, and the next opening starts again from version 0. The message
  // is SQLite's own allocation and has to be released with sqlite3_free.
  if (version < 1 && sqlite3_exec(db, AddDealtTime, nullptr, nullptr, &message) != SQLITE_OK) {
    error = message ? message : "unknown error";
    sqlite3_free(message);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
  }
  // For a database already at version 1 this ends a transaction that changed nothing.
  return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Fills slots 1 to 5 for remember_ and wasDealt_. The insertion into fame has its header at slots
// 4 to 8, so it can't use this.
void BindHeader(TStatement& s, const TRecordHeader& h) {
  s.Bind(1, h.Seed), s.Bind(2, h.Players), s.Bind(3, h.Teams), s.Bind(4, h.Target),
      s.Bind(5, h.Muggins);
}

// One connection and one set of prepared statements serve all callers. The mutex is held from the
// first Bind to the Reset, so that two threads can't mix their values or rows in a shared
// statement.
class TSqliteFameStore : public TFameStore {
 public:
  // The statements name dealt_at, so Upgrade must have run before this. Dealing the same header
  // again replaces its time, and its age then counts from the latest deal.
  explicit TSqliteFameStore(sqlite3* db)
      : db_{db},
        remember_(
            db,
            "INSERT INTO dealt (seed, players, teams, target, muggins, dealt_at) VALUES "
            "(?1, ?2, ?3, ?4, ?5, ?6) ON CONFLICT DO UPDATE SET dealt_at = excluded.dealt_at"),
        forget_(db, "DELETE FROM dealt WHERE dealt_at < ?1"),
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

  // Ask this once after construction: a statement that did not prepare is noticed here.
  bool Ready() const {
    return remember_.Ok() && forget_.Ok() && wasDealt_.Ok() && findKey_.Ok() && insert_.Ok() &&
           newest_.Ok();
  }

  void RememberDeal(const TRecordHeader& header, std::time_t when) override {
    std::lock_guard lock(mutex_);
    BindHeader(remember_, header);
    remember_.Bind(6, static_cast<int64_t>(when));
    remember_.Step();
    remember_.Reset();
  }

  void ForgetDealsBefore(std::time_t before) override {
    std::lock_guard lock(mutex_);
    // The comparison is strict: with before at 1000, a game dealt at 1000 stays and one at 999
    // goes.
    forget_.Bind(1, static_cast<int64_t>(before));
    forget_.Step();
    forget_.Reset();
  }

  bool WasDealt(const TRecordHeader& header) override {
    std::lock_guard lock(mutex_);
    BindHeader(wasDealt_, header);
    // The answer is saved before Reset ends the query; an error counts as not found.
    const bool found = wasDealt_.Step() == SQLITE_ROW;
    wasDealt_.Reset();
    return found;
  }

  // Looks the key up first and inserts under the same lock. False with a Rank above 0 means the
  // record was known; false with Rank 0 means the insertion failed, for instance when another
  // connection filed the key in between and the UNIQUE column refused it.
  bool Add(const std::string& key, const std::string& record, TFameEntry& e) override {
    std::lock_guard lock(mutex_);
    findKey_.Bind(1, key);
    const bool known = findKey_.Step() == SQLITE_ROW;
    // The rank has to be read before Reset, while the statement still stands on its row.
    if (known) e.Rank = findKey_.Int(0);
    findKey_.Reset();
    if (known) return false;
    // Slots follow the column list of insert_: 1 to 3 are key, name and day, 4 to 11 the eight
    // numbers, 12 to 16 the cards, 17 the dealt mark and 18 the record.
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
    // The rowid is the rank. SQLite keeps the last one per connection, so it must be read before
    // the mutex lets another insertion in.
    e.Rank = ok ? sqlite3_last_insert_rowid(db_.Db) : 0;
    return ok;
  }

  std::vector<TFameEntry> Newest(int limit) override {
    std::lock_guard lock(mutex_);
    std::vector<TFameEntry> list;
    newest_.Bind(1, limit);
    while (newest_.Step() == SQLITE_ROW) {
      TFameEntry e;
      // Result columns count from 0 in the order newest_ selects them, so a change to that SELECT
      // must be matched here.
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
  // Declared ahead of the statements because members are destroyed in reverse order: the
  // statements go first, the connection after them.
  TConnection db_;
  std::mutex mutex_;
  TStatement remember_, forget_, wasDealt_, findKey_, insert_, newest_;
};

}  // namespace

std::unique_ptr<TFameStore> OpenSqliteFameStore(const std::string& path, std::string& error) {
  sqlite3* db = OpenSqlite(path, Schema, error);
  if (!db) return nullptr;
  if (!Upgrade(db, error)) {
    error = "cannot upgrade " + path + ": " + error;
    // No store holds the connection yet, so it is closed by hand here.
    sqlite3_close(db);
    return nullptr;
  }
  auto store = std::make_unique<TSqliteFameStore>(db);
  if (!store->Ready()) {
    // The message is copied out of db before the return destroys the store.
    error = "cannot prepare the queries on " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  return store;
}

}  // namespace pegloft::server
