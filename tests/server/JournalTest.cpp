// The SQLite journal: entries kept in order and read back after a reopen,
// numbers that were written already or skip one refused, trims and removals,
// the limits on what it takes and reads back, and many rooms at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "TempDir.h"
#include "server/journal/Journal.h"

namespace pegloft::server::testing {
namespace {

class SqliteJournal : public ::testing::Test {
 protected:
  std::string Path() const { return dir_ / "journal.sqlite"; }
  std::unique_ptr<TJournal> Open(std::size_t maxPending = 200000) {
    std::string error;
    auto journal = OpenSqliteJournal(Path(), error, maxPending);
    EXPECT_TRUE(journal) << error;
    return journal;
  }
  // Runs SQL on the file through a connection of the test's own; the
  // first column of the last row, if any.
  int64_t Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(Path().c_str(), &db), SQLITE_OK);
    int64_t value = -1;
    const auto row = [](void* out, int, char** columns, char**) {
      *static_cast<int64_t*>(out) = columns[0] ? std::atoll(columns[0]) : -1;
      return 0;
    };
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), row, &value, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
    return value;
  }

 private:
  TTempDir dir_;
};

// Appends and returns, once settled, whether each entry was kept.
std::vector<bool> AppendAll(TJournal& journal, const std::string& room,
                            const std::vector<int64_t>& seqs) {
  auto kept = std::make_shared<std::vector<int>>(seqs.size(), -1);
  for (std::size_t i = 0; i < seqs.size(); ++i) {
    const bool queued = journal.Append(room, seqs[i], room + " entry " + std::to_string(seqs[i]),
                                       [kept, i](bool k) { (*kept)[i] = k ? 1 : 0; });
    if (!queued) (*kept)[i] = 0;
  }
  journal.Flush();
  std::vector<bool> out;
  for (const int k : *kept) out.push_back(k == 1);
  return out;
}

std::vector<int64_t> Seqs(const TJournalRoom& room) {
  std::vector<int64_t> out;
  for (const auto& e : room.Entries) out.push_back(e.Seq);
  return out;
}

TEST_F(SqliteJournal, KeepsEntriesInOrderAndRefusesNumbersTakenOrSkipped) {
  {
    auto journal = Open();
    // A new room starts at 0; after that only the next number goes in.
    EXPECT_EQ(AppendAll(*journal, "ABCDE", {0, 1, 2, 2, 1, 4, 3}),
              (std::vector<bool>{true, true, true, false, false, false, true}));
    EXPECT_EQ(AppendAll(*journal, "FGHJK", {1}), (std::vector<bool>{false}));
    EXPECT_EQ(AppendAll(*journal, "FGHJK", {0, 1}), (std::vector<bool>{true, true}));
    journal->Trim("ABCDE", 2);
  }
  // Reopened: the same entries, and numbering goes on where it stopped.
  auto journal = Open();
  std::vector<std::string> skipped;
  const auto rooms = journal->Load(skipped);
  EXPECT_TRUE(skipped.empty());
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0].Code, "ABCDE");
  EXPECT_EQ(Seqs(rooms[0]), (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(rooms[0].Entries[0].Text, "ABCDE entry 2");
  EXPECT_EQ(Seqs(rooms[1]), (std::vector<int64_t>{0, 1}));
  EXPECT_EQ(AppendAll(*journal, "ABCDE", {3, 4, 0}), (std::vector<bool>{false, true, false}));
  // A room removed starts again from 0.
  journal->Remove("ABCDE");
  EXPECT_EQ(AppendAll(*journal, "ABCDE", {5, 0}), (std::vector<bool>{false, true}));
  std::vector<std::string> none;
  const auto after = journal->Load(none);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(Seqs(after[0]), (std::vector<int64_t>{0}));
}

TEST_F(SqliteJournal, TakesTextsUpToTheirLimitOnly) {
  auto journal = Open();
  EXPECT_FALSE(journal->Append("ROOM1", 0, std::string(MaxJournalText + 1, 'x'),
                               [](bool) { ADD_FAILURE() << "a refused append is never settled"; }));
  EXPECT_EQ(AppendAll(*journal, "ROOM1", {0}), (std::vector<bool>{true}));
  bool kept = false;
  EXPECT_TRUE(
      journal->Append("ROOM1", 1, std::string(MaxJournalText, 'x'), [&kept](bool k) { kept = k; }));
  journal->Flush();
  EXPECT_TRUE(kept);
}

// While another connection holds the write lock nothing settles, so the
// entries waiting can be counted exactly.
TEST_F(SqliteJournal, RefusesAppendsPastTheQueuesLimitUntilTheDiskCatchesUp) {
  auto journal = Open(3);
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(Path().c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::vector<int> kept;
  std::mutex mutex;
  const auto done = [&](bool k) {
    std::lock_guard lock(mutex);
    kept.push_back(k);
  };
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(journal->Append("SLOW1", i, "e", done)) << i;
  EXPECT_FALSE(journal->Append("SLOW1", 3, "e", done));
  EXPECT_FALSE(journal->Append("OTHER", 0, "e", done));
  // A trim is never refused: it only ever makes the journal smaller.
  journal->Trim("SLOW1", 0);
  ASSERT_EQ(sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(blocker);
  journal->Flush();
  EXPECT_EQ(kept, (std::vector<int>{1, 1, 1}));
  EXPECT_TRUE(journal->Append("SLOW1", 3, "e", done));
  journal->Flush();
  EXPECT_EQ(kept.size(), 4u);
}

TEST_F(SqliteJournal, LeavesOutRoomsItCannotReadBack) {
  {
    auto journal = Open();
    AppendAll(*journal, "GAPPY", {0, 1, 2});
    std::vector<int64_t> full(MaxJournalEntries), over(MaxJournalEntries + 1);
    for (std::size_t i = 0; i < over.size(); ++i) over[i] = static_cast<int64_t>(i);
    std::copy(over.begin(), over.begin() + static_cast<std::ptrdiff_t>(full.size()), full.begin());
    AppendAll(*journal, "FULLY", full);
    AppendAll(*journal, "OVERS", over);
    AppendAll(*journal, "LONGS", {0});
    AppendAll(*journal, "FINEE", {0, 1});
  }
  Sql("DELETE FROM log WHERE room = 'GAPPY' AND seq = 1");
  Sql("UPDATE log SET entry = printf('%.*c', " + std::to_string(MaxJournalText + 1) +
      ", 'x') WHERE room = 'LONGS'");
  auto journal = Open();
  std::vector<std::string> skipped;
  const auto rooms = journal->Load(skipped);
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, (std::vector<std::string>{"GAPPY", "LONGS", "OVERS"}));
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[0].Code, "FINEE");
  EXPECT_EQ(rooms[1].Code, "FULLY");
  EXPECT_EQ(rooms[1].Entries.size(), MaxJournalEntries);
}

TEST_F(SqliteJournal, BelongsToOneServerAtATime) {
  auto first = Open();
  std::string error;
  EXPECT_EQ(OpenSqliteJournal(Path(), error), nullptr);
  EXPECT_EQ(error, Path() + " is in use by another server");
  first.reset();
  EXPECT_NE(OpenSqliteJournal(Path(), error), nullptr) << error;
}

// What a removed room wrote leaves the file as later rooms write theirs.
TEST_F(SqliteJournal, SweepsOutWhatRoomsNoLongerNeed) {
  auto journal = Open();
  std::vector<int64_t> seqs(3000);
  for (std::size_t i = 0; i < seqs.size(); ++i) seqs[i] = static_cast<int64_t>(i);
  AppendAll(*journal, "GONE1", seqs);
  AppendAll(*journal, "TRIMD", seqs);
  journal->Remove("GONE1");
  journal->Trim("TRIMD", 2999);
  for (int64_t chunk = 0; chunk < 6000; chunk += 500) {
    for (std::size_t i = 0; i < 500; ++i) seqs[i] = chunk + static_cast<int64_t>(i);
    AppendAll(*journal, "LATER", std::vector<int64_t>(seqs.begin(), seqs.begin() + 500));
  }
  journal.reset();
  EXPECT_EQ(Sql("SELECT count(*) FROM log WHERE room = 'GONE1'"), 0);
  EXPECT_EQ(Sql("SELECT count(*) FROM log WHERE room = 'TRIMD'"), 1);
  EXPECT_EQ(Sql("SELECT count(*) FROM log WHERE room = 'LATER'"), 6000);
  std::vector<std::string> skipped;
  const auto rooms = Open()->Load(skipped);
  ASSERT_EQ(rooms.size(), 2u);
  EXPECT_EQ(rooms[1].Code, "TRIMD");
  EXPECT_EQ(Seqs(rooms[1]), std::vector<int64_t>{2999});
}

// Rooms on several threads append at once: every entry is kept, and each
// room hears of its entries in the order it wrote them.
TEST_F(SqliteJournal, ManyRoomsAtOnceKeepEveryEntryInOrder) {
  constexpr int Rooms = 8, Entries = 300;
  auto journal = Open();
  std::mutex mutex;
  std::vector<std::vector<int64_t>> heard(Rooms);
  std::vector<std::thread> threads;
  for (int r = 0; r < Rooms; ++r) {
    threads.emplace_back([&, r] {
      const std::string room = "ROOM" + std::to_string(r);
      for (int i = 0; i < Entries; ++i) {
        ASSERT_TRUE(journal->Append(room, i, "mv " + std::to_string(i), [&, r, i](bool kept) {
          std::lock_guard lock(mutex);
          heard[r].push_back(kept ? i : -1 - i);
        }));
      }
    });
  }
  for (auto& t : threads) t.join();
  journal->Flush();
  std::vector<int64_t> expected(Entries);
  for (int i = 0; i < Entries; ++i) expected[i] = i;
  for (int r = 0; r < Rooms; ++r) EXPECT_EQ(heard[r], expected) << r;
  journal.reset();
  std::vector<std::string> skipped;
  const auto rooms = Open()->Load(skipped);
  ASSERT_EQ(rooms.size(), static_cast<std::size_t>(Rooms));
  for (const auto& room : rooms) EXPECT_EQ(Seqs(room), expected) << room.Code;
}

}  // namespace
}  // namespace pegloft::server::testing
