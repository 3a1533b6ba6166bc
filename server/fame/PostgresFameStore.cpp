// The Hall of Fame and the dealt games in PostgreSQL, shared by every
// server of one service. The database itself files a record once: its hash
// is a unique key, and an entry that meets it is not inserted again.
#include <algorithm>
#include <condition_variable>
#include <ctime>
#include <deque>
#include <mutex>
#include <set>
#include <thread>
#include <tuple>

#include "server/fame/FameRow.h"
#include "server/fame/FameStore.h"
#include "server/postgres/PgSession.h"

namespace pegloft::server {

namespace {

// Two servers starting at once must not both create the tables: the
// first takes this lock for its transaction, the second then finds them.
constexpr const char* SchemaLock = "SELECT pg_advisory_xact_lock(7346110229)";

constexpr const char* Schema[] = {
    "CREATE TABLE IF NOT EXISTS dealt ("
    " seed INTEGER NOT NULL, players SMALLINT NOT NULL, teams SMALLINT NOT NULL,"
    " target SMALLINT NOT NULL, muggins SMALLINT NOT NULL,"
    " dealt_at TIMESTAMPTZ NOT NULL DEFAULT now(),"
    " PRIMARY KEY (seed, players, teams, target, muggins))",
    "CREATE INDEX IF NOT EXISTS dealt_by_time ON dealt (dealt_at)",
    "CREATE TABLE IF NOT EXISTS fame ("
    " rank BIGINT PRIMARY KEY, record_key TEXT NOT NULL UNIQUE,"
    " name TEXT NOT NULL, day TEXT NOT NULL,"
    " seed INTEGER NOT NULL, players SMALLINT NOT NULL, teams SMALLINT NOT NULL,"
    " target SMALLINT NOT NULL, muggins SMALLINT NOT NULL,"
    " hand_no INTEGER NOT NULL, is_crib SMALLINT NOT NULL, seat SMALLINT NOT NULL,"
    " c0 SMALLINT NOT NULL, c1 SMALLINT NOT NULL, c2 SMALLINT NOT NULL, c3 SMALLINT NOT NULL,"
    " starter SMALLINT NOT NULL, dealt_here SMALLINT NOT NULL, record TEXT NOT NULL)",
};

#define PEGLOFT_HEADER_MATCH                                                    \
  "seed = $1::integer AND players = $2::smallint AND teams = $3::smallint AND " \
  "target = $4::smallint AND muggins = $5::smallint"

constexpr const char* WasDealtSql = "SELECT 1 FROM dealt WHERE " PEGLOFT_HEADER_MATCH;

// Ranks count entries in the order they came, with no gaps: the lock lets
// one insertion at a time take the next number (29s are rare, so nobody
// waits long), and the unique key still turns a second filing of the same
// record into nothing.
constexpr const char* InsertSql =
    "INSERT INTO fame (rank, record_key, name, day, seed, players, teams, target, muggins,"
    " hand_no, is_crib, seat, c0, c1, c2, c3, starter, dealt_here, record)"
    " SELECT COALESCE(MAX(rank), 0) + 1, $6, $7, $8, $1, $2, $3, $4, $5,"
    " $9, $10, $11, $12, $13, $14, $15, $16,"
    " CASE WHEN $17::smallint = 1 OR EXISTS (SELECT 1 FROM dealt WHERE " PEGLOFT_HEADER_MATCH
    ") THEN 1 ELSE 0 END, $18 FROM fame"
    " ON CONFLICT (record_key) DO NOTHING RETURNING rank, dealt_here";

constexpr const char* NewestSql =
    "SELECT rank, name, day, seed, players, teams, target, muggins, hand_no, is_crib,"
    " seat, c0, c1, c2, c3, starter, dealt_here FROM fame ORDER BY rank DESC LIMIT $1";

// Deals waiting to be written go in batches of this many, and at most so
// many wait while PostgreSQL is away (the oldest are then forgotten: an
// entry from such a game is still taken, as one checked by replay).
constexpr std::size_t DealBatch = 1000;
constexpr std::size_t MaxWaitingDeals = 200000;

using THeaderKey = std::tuple<int, int, bool, int, bool>;

struct TWaitingDeal {
  TRecordHeader Header;
  std::time_t When = 0;
};

THeaderKey KeyOf(const TRecordHeader& h) {
  return {h.Seed, h.Players, h.Teams, h.Target, h.Muggins};
}

TPgParams HeaderParams(const TRecordHeader& h) {
  return {std::to_string(h.Seed), std::to_string(h.Players), h.Teams ? "1" : "0",
          std::to_string(h.Target), h.Muggins ? "1" : "0"};
}

// "{1,2,3}": a PostgreSQL array of numbers, as text.
template <class TField>
std::string Array(const std::deque<TWaitingDeal>& batch, std::size_t n, TField field) {
  std::string out = "{";
  for (std::size_t i = 0; i < n; ++i) out += (i ? "," : "") + std::to_string(field(batch[i]));
  return out + "}";
}

// Once more on a fresh connection when the first try failed: a server
// restarted since the last query leaves a dead connection behind.
template <class TRun>
auto Retried(TRun run) {
  auto result = run();
  if (!result) result = run();
  return result;
}

class TPostgresFameStore : public TFameStore {
 public:
  explicit TPostgresFameStore(const std::string& conninfo)
      : queries_(conninfo), deals_(conninfo), writer_([this] { WriteDeals(); }) {}

  ~TPostgresFameStore() override {
    {
      std::lock_guard lock(dealsMutex_);
      stopping_ = true;
    }
    dealsWake_.notify_all();
    writer_.join();
  }

  bool MakeSchema(std::string& error) {
    std::lock_guard lock(queriesMutex_);
    bool ok = queries_.Exec("BEGIN") && queries_.Exec(SchemaLock);
    for (const char* sql : Schema) ok = ok && queries_.Exec(sql);
    ok = ok && queries_.Exec("COMMIT");
    if (!ok) {
      error = "cannot set up the Hall of Fame in PostgreSQL: " + queries_.Error();
      queries_.Exec("ROLLBACK");
    }
    return ok;
  }

  // Kept in memory until written, so that a game just dealt counts at once
  // and a slow or absent PostgreSQL never holds up a game's start.
  void RememberDeal(const TRecordHeader& header, std::time_t when) override {
    {
      std::lock_guard lock(dealsMutex_);
      if (!waitingKeys_.insert(KeyOf(header)).second) return;
      waitingDeals_.push_back(TWaitingDeal{header, when});
      if (waitingDeals_.size() > MaxWaitingDeals) {
        waitingKeys_.erase(KeyOf(waitingDeals_.front().Header));
        waitingDeals_.pop_front();
      }
    }
    dealsWake_.notify_one();
  }

  // In the background as well, after the deals waiting before it.
  void ForgetDealsBefore(std::time_t before) override {
    {
      std::lock_guard lock(dealsMutex_);
      forgetBefore_ = std::max(forgetBefore_, before);
    }
    dealsWake_.notify_one();
  }

  bool WasDealt(const TRecordHeader& header) override {
    {
      std::lock_guard lock(dealsMutex_);
      if (waitingKeys_.count(KeyOf(header))) return true;
    }
    std::lock_guard lock(queriesMutex_);
    const TPgResult r = Retried([&] { return queries_.Exec(WasDealtSql, HeaderParams(header)); });
    return r && r.Rows() > 0;
  }

  bool Add(const std::string& key, const std::string& record, TFameEntry& e) override {
    std::lock_guard lock(queriesMutex_);
    bool added = false;
    e.Rank = 0;
    Retried([&] {
      const bool ok = AddOnce(key, record, e, added);
      if (!ok) queries_.Exec("ROLLBACK");
      return ok;
    });
    return added;
  }

  // While PostgreSQL is away the page shows what it showed last.
  std::vector<TFameEntry> Newest(int limit) override {
    std::lock_guard lock(queriesMutex_);
    const TPgResult r = Retried([&] { return queries_.Exec(NewestSql, {std::to_string(limit)}); });
    std::vector<TFameEntry> list;
    if (!r || r.Columns() != static_cast<int>(FameRowFields)) {
      list = lastNewest_;
      if (list.size() > static_cast<std::size_t>(std::max(limit, 0))) list.resize(limit);
      return list;
    }
    for (int row = 0; row < r.Rows(); ++row) {
      TFameRow fields;
      for (std::size_t c = 0; c < FameRowFields; ++c) fields[c] = r.Text(row, static_cast<int>(c));
      TFameEntry e;
      if (FameEntryFromRow(fields, e)) list.push_back(std::move(e));
    }
    lastNewest_ = list;
    return list;
  }

 private:
  // One transaction; true once it is committed (added or found).
  bool AddOnce(const std::string& key, const std::string& record, TFameEntry& e, bool& added) {
    if (!queries_.Exec("BEGIN") || !queries_.Exec("LOCK TABLE fame IN SHARE ROW EXCLUSIVE MODE"))
      return false;
    TPgParams p = HeaderParams(e.Header);
    for (const std::string& v : {key, e.Name, e.Day, std::to_string(e.HandNo),
                                 std::to_string(e.IsCrib ? 1 : 0), std::to_string(e.Seat)})
      p.push_back(v);
    for (const int card : e.Cards) p.push_back(std::to_string(card));
    p.push_back(e.DealtHere ? "1" : "0");
    p.push_back(record);
    const TPgResult inserted = queries_.Exec(InsertSql, p);
    if (!inserted) return false;
    int64_t rank = 0;
    const bool fresh = inserted.Rows() == 1;
    if (fresh) {
      if (!RankFromText(inserted.Text(0, 0), rank)) return false;
      e.DealtHere = inserted.Text(0, 1) == "1";
    } else {
      const TPgResult found = queries_.Exec("SELECT rank FROM fame WHERE record_key = $1", {key});
      if (!found || found.Rows() != 1 || !RankFromText(found.Text(0, 0), rank)) return false;
    }
    // Only a committed entry is reported: never taken, then lost.
    if (!queries_.Exec("COMMIT")) return false;
    e.Rank = rank;
    added = fresh;
    return true;
  }

  // Writes the deals waiting, a batch at a time; then forgets the old ones
  // when asked to.
  bool WriteSome(std::unique_lock<std::mutex>& lock) {
    if (waitingDeals_.empty()) {
      const std::time_t before = forgetBefore_;
      lock.unlock();
      const bool ok = static_cast<bool>(deals_.Exec(
          "DELETE FROM dealt WHERE dealt_at < to_timestamp($1)", {std::to_string(before)}));
      lock.lock();
      if (ok && forgetBefore_ == before) forgetBefore_ = 0;
      return ok;
    }
    const std::size_t n = std::min(DealBatch, waitingDeals_.size());
    const TPgParams p = {
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return d.Header.Seed; }),
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return d.Header.Players; }),
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return int{d.Header.Teams}; }),
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return d.Header.Target; }),
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return int{d.Header.Muggins}; }),
        Array(waitingDeals_, n, [](const TWaitingDeal& d) { return int64_t{d.When}; })};
    lock.unlock();
    const bool ok = static_cast<bool>(deals_.Exec(
        "INSERT INTO dealt (seed, players, teams, target, muggins, dealt_at)"
        " SELECT s, p, t, g, m, to_timestamp(w) FROM unnest($1::integer[], $2::smallint[],"
        " $3::smallint[], $4::smallint[], $5::smallint[], $6::bigint[]) AS d (s, p, t, g, m, w)"
        " ON CONFLICT (seed, players, teams, target, muggins)"
        " DO UPDATE SET dealt_at = excluded.dealt_at",
        p));
    lock.lock();
    if (ok) {
      // Should the queue have overflowed meanwhile, a few deals not yet
      // written go too: as forgotten as the overflow's own.
      for (std::size_t i = 0; i < n && !waitingDeals_.empty(); ++i) {
        waitingKeys_.erase(KeyOf(waitingDeals_.front().Header));
        waitingDeals_.pop_front();
      }
    }
    return ok;
  }

  void WriteDeals() {
    auto pause = std::chrono::milliseconds(100);
    std::unique_lock lock(dealsMutex_);
    while (true) {
      dealsWake_.wait(lock,
                      [&] { return stopping_ || !waitingDeals_.empty() || forgetBefore_ > 0; });
      if (waitingDeals_.empty() && forgetBefore_ == 0) return;
      const bool last = stopping_;
      if (WriteSome(lock)) {
        pause = std::chrono::milliseconds(100);
      } else if (last) {
        return;
      } else {
        dealsWake_.wait_for(lock, pause, [&] { return stopping_; });
        pause = std::min(pause * 2, std::chrono::milliseconds(5000));
      }
    }
  }

  std::mutex queriesMutex_;
  TPgSession queries_;
  std::vector<TFameEntry> lastNewest_;
  TPgSession deals_;  // the writer's own, so a query never waits behind a batch
  std::mutex dealsMutex_;
  std::condition_variable dealsWake_;
  std::deque<TWaitingDeal> waitingDeals_;
  std::set<THeaderKey> waitingKeys_;
  std::time_t forgetBefore_ = 0;  // 0: nothing to forget
  bool stopping_ = false;
  std::thread writer_;  // last: it starts once the rest is ready
};

}  // namespace

std::unique_ptr<TFameStore> OpenPostgresFameStore(const std::string& conninfo, std::string& error) {
  if (!TPgSession::CheckConnInfo(conninfo, error)) return nullptr;
  auto store = std::make_unique<TPostgresFameStore>(conninfo);
  if (!store->MakeSchema(error)) return nullptr;
  return store;
}

}  // namespace pegloft::server
