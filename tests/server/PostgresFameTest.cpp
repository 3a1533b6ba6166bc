// The Hall of Fame in a real PostgreSQL shared by several stores and by
// several server processes: one 29 is filed once however many accept it at
// once, deals are seen by all, while PostgreSQL is stopped an entry is
// refused with "try again later" and never taken and then lost, and no
// wait on PostgreSQL is unbounded.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <regex>
#include <thread>

#include "HttpGet.h"
#include "ServerProcess.h"
#include "WsTestClient.h"
#include "rules/RulesTestUtil.h"
#include "server/fame/FameDesk.h"
#include "server/postgres/PgSession.h"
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

TEST(PostgresFame, DealsReachEveryStoreWaitOutAnAbsentPostgresAndAgeOut) {
  engines::TPostgresEngine pg;
  ASSERT_TRUE(pg.Start()) << pg.Error();
  auto a = Open(pg), b = Open(pg);
  ASSERT_TRUE(a && b);
  const TRecordHeader perfect = HeaderOf(Perfect);
  TRecordHeader other = perfect;
  other.Seed += 1;

  const std::time_t t0 = 1800000000;
  a->RememberDeal(perfect, t0);
  EXPECT_TRUE(a->WasDealt(perfect));  // at once, before it is written
  EXPECT_TRUE(SeesDeal(*b, perfect));
  EXPECT_FALSE(b->WasDealt(other));

  // Dealt while PostgreSQL is away: kept, and written once it is back.
  pg.Stop();
  a->RememberDeal(other, t0 + 1);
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

  // Told to forget what was dealt before a second, a store does so in the
  // background: the deal of the second before goes, that of the second
  // itself stays.
  a->ForgetDealsBefore(t0 + 1);
  bool gone = false;
  for (int i = 0; i < 400 && !gone; ++i) {
    gone = !b->WasDealt(perfect);
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(gone);
  EXPECT_TRUE(b->WasDealt(other));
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

// A listening socket that never answers: a PostgreSQL that hangs.
class TSilentPort {
 public:
  TSilentPort() {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(fd_, 8);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~TSilentPort() { close(fd_); }
  int Port() const { return port_; }

 private:
  int fd_ = socket(AF_INET, SOCK_STREAM, 0);
  int port_ = 0;
};

TEST(PgSession, EveryWaitIsBoundedAndTheNextQueryWorks) {
  const TPgSettings quick{std::chrono::milliseconds(300), std::chrono::milliseconds(300)};
  TSilentPort silent;
  TPgSession hung("host=127.0.0.1 port=" + std::to_string(silent.Port()), quick);
  EXPECT_FALSE(hung.Exec("SELECT 1"));
  EXPECT_EQ(hung.Error(), "no connection to PostgreSQL within 300 ms");

  engines::TPostgresEngine pg;
  ASSERT_TRUE(pg.Start()) << pg.Error();
  // A busy machine may take longer than the query's bound just to connect.
  const TPgSettings slowQuery{std::chrono::milliseconds(10000), quick.QueryTimeout};
  TPgSession session(pg.ConnInfo(), slowQuery);
  EXPECT_FALSE(session.Exec("SELECT pg_sleep(30)"));
  EXPECT_EQ(session.Error(), "PostgreSQL did not answer within 300 ms");
  // The next query gets a fresh connection; the slow one was cancelled.
  TPgSession watcher(pg.ConnInfo());
  bool cancelled = false;
  for (int i = 0; i < 200 && !cancelled; ++i) {
    const TPgResult r = watcher.Exec(
        "SELECT count(*) FROM pg_stat_activity WHERE query = 'SELECT pg_sleep(30)' AND "
        "state = 'active'");
    cancelled = r && r.Text(0, 0) == "0";
    if (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(cancelled);
  const TPgResult r = session.Exec("SELECT $1::integer + 1", {"41"});
  ASSERT_TRUE(r) << session.Error();
  EXPECT_EQ(r.Text(0, 0), "42");
  EXPECT_FALSE(session.Exec("SELECT no_such_column"));
  EXPECT_NE(session.Error().find("no_such_column"), std::string::npos);
}

}  // namespace
}  // namespace pegloft::server::testing
