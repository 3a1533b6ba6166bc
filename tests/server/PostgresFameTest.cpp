// The Hall of Fame in a real PostgreSQL shared by several stores and by
// several server processes: one 29 is filed once however many accept it at
// once, deals are seen by all, and while PostgreSQL is stopped an entry is
// refused with "try again later" and never taken and then lost.
#include <gtest/gtest.h>

#include <future>
#include <regex>
#include <thread>

#include "HttpGet.h"
#include "ServerProcess.h"
#include "WsTestClient.h"
#include "rules/RulesTestUtil.h"
#include "server/fame/FameDesk.h"
#include "tools/engines/PostgresEngine.h"

namespace pegloft::server::testing {
namespace {

const std::string Perfect = pegloft::testing::WinningPerfectRecord;
constexpr const char* TryLater = "the Hall of Fame could not be written; try again later";

std::unique_ptr<TFameStore> Open(const engines::TPostgresEngine& pg) {
  std::string error;
  auto store = OpenPostgresFameStore(pg.ConnInfo(), error);
  EXPECT_TRUE(store) << error;
  return store;
}

TRecordHeader HeaderOf(const std::string& record) {
  TRecordHeader h;
  std::vector<std::string_view> pieces;
  EXPECT_TRUE(ParseRecord(record, h, pieces));
  return h;
}

// Until store sees the deal (another store writes it in the background).
bool SeesDeal(TFameStore& store, const TRecordHeader& h) {
  for (int i = 0; i < 400; ++i) {
    if (store.WasDealt(h)) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

TEST(PostgresFame, TwoStoresAcceptingOneTwentyNineAtOnceFileItOnce) {
  engines::TPostgresEngine pg;
  ASSERT_TRUE(pg.Start()) << pg.Error();
  auto a = Open(pg), b = Open(pg);
  ASSERT_TRUE(a && b);
  TFameDesk deskA(*a), deskB(*b);
  // The same game written two ways: the database keys it by its canonical form.
  std::string doubled = Perfect;
  doubled.insert(doubled.find(':') + 1, ",,");

  std::vector<std::future<TFameAnswer>> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      return (i % 2 ? deskB : deskA)
          .Submit(i % 3 ? Perfect : doubled, false, "P" + std::to_string(i), 0);
    }));
  int added = 0;
  for (auto& f : answers) {
    const TFameAnswer r = f.get();
    EXPECT_TRUE(r.Ok) << r.Reason;
    EXPECT_EQ(r.Rank, 1);
    added += r.Added;
  }
  EXPECT_EQ(added, 1);
  for (TFameStore* s : {a.get(), b.get()}) EXPECT_EQ(s->Newest(10).size(), 1u);

  // Refused duplicates leave no gap: the next entry is number 2.
  TFameEntry next = a->Newest(1).at(0);
  next.Name = "Zed";
  ASSERT_TRUE(b->Add("another record's hash", "another record", next));
  EXPECT_EQ(next.Rank, 2);
  const auto list = a->Newest(10);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].Name, "Zed");
  EXPECT_EQ(list[1].Day, "1970-01-01");
  EXPECT_EQ(list[1].HandNo, 5);
  EXPECT_FALSE(list[1].DealtHere);
  // The key is the database's: filing it again through either store is refused.
  TFameEntry again = next;
  EXPECT_FALSE(a->Add("another record's hash", "another record", again));
  EXPECT_EQ(again.Rank, 2);
}

TEST(PostgresFame, DealsReachEveryStoreAndWaitOutAnAbsentPostgres) {
  engines::TPostgresEngine pg;
  ASSERT_TRUE(pg.Start()) << pg.Error();
  auto a = Open(pg), b = Open(pg);
  ASSERT_TRUE(a && b);
  const TRecordHeader perfect = HeaderOf(Perfect);
  TRecordHeader other = perfect;
  other.Seed += 1;

  a->RememberDeal(perfect);
  EXPECT_TRUE(a->WasDealt(perfect));  // at once, before it is written
  EXPECT_TRUE(SeesDeal(*b, perfect));
  EXPECT_FALSE(b->WasDealt(other));

  // Dealt while PostgreSQL is away: kept, and written once it is back.
  pg.Stop();
  a->RememberDeal(other);
  EXPECT_TRUE(a->WasDealt(other));
  EXPECT_FALSE(b->WasDealt(other));
  ASSERT_TRUE(pg.Start()) << pg.Error();
  EXPECT_TRUE(SeesDeal(*b, other));

  // The entry from b learns that a dealt the game, though b never did.
  TFameDesk desk(*b);
  const TFameAnswer r = desk.Submit(Perfect, false, "Ann", 0);
  ASSERT_TRUE(r.Ok) << r.Reason;
  ASSERT_EQ(a->Newest(1).size(), 1u);
  EXPECT_TRUE(a->Newest(1)[0].DealtHere);
}

std::string Submit(int port, const std::string& record, const std::string& name) {
  TWsTestClient c(port);
  if (!c.Hello(name)) return "(no hello)";
  for (std::size_t at = 0; at < record.size(); at += 1200) c.Send("pfx " + record.substr(at, 1200));
  c.Send("perfect " + name);
  return c.Expect("perfect").value_or("(no answer)");
}

TEST(PostgresFame, TwoServerProcessesShareOneHallOfFame) {
  engines::TPostgresEngine pg;
  ASSERT_TRUE(pg.Start()) << pg.Error();
  TServerProcess one({"--postgres", pg.ConnInfo()}), two({"--postgres", pg.ConnInfo()});
  ASSERT_TRUE(one.Port() && two.Port());

  // PostgreSQL stopped: refused with a reason to try later, and nothing
  // of it turns up once PostgreSQL is back.
  pg.Stop();
  EXPECT_EQ(Submit(one.Port(), Perfect, "Ann"), std::string("perfect err ") + TryLater);
  ASSERT_TRUE(pg.Start()) << pg.Error();
  EXPECT_EQ(HttpGet(two.Port(), "/pegloft/play/scores.json").Body, "{\"entries\":[]}\n");

  // Tried again through both servers at once, it is filed once.
  auto first = std::async(std::launch::async, [&] { return Submit(one.Port(), Perfect, "Ann"); });
  EXPECT_EQ(Submit(two.Port(), Perfect, "Bob"), "perfect ok 1");
  EXPECT_EQ(first.get(), "perfect ok 1");
  for (const int port : {one.Port(), two.Port()}) {
    const std::string json = HttpGet(port, "/pegloft/play/scores.json").Body;
    EXPECT_NE(json.find("\"rank\":1,"), std::string::npos) << json;
    EXPECT_EQ(json.find("\"rank\":2,"), std::string::npos) << json;
  }
  // Stopped again, the page keeps showing what it showed last.
  pg.Stop();
  EXPECT_NE(HttpGet(two.Port(), "/pegloft/play/scores.json").Body.find("\"rank\":1,"),
            std::string::npos);
  EXPECT_EQ(one.Stop(), 0);
  EXPECT_EQ(two.Stop(), 0);
}

}  // namespace
}  // namespace pegloft::server::testing
