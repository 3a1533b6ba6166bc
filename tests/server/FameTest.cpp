// The Hall of Fame: records replayed on arrival, filed once, and shown on a
// page (over HTTP, as JSON, and once in a real browser).
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "HttpGet.h"
#include "ProcessRun.h"
#include "ServerFixture.h"
#include "TempDir.h"
#include "WsTestClient.h"
#include "rules/RulesTestUtil.h"
#include "server/fame/FameDesk.h"

namespace pegloft::server::testing {
namespace {

// Most tests here start a server of their own, send a finished game over a WebSocket connection
// and then look at the answer, the store behind the server, the page or the JSON. Two tests open
// the SQLite store directly instead, so that they can choose the times at which deals are
// remembered and forgotten. A deal is identified by its record header: seed, players, teams,
// target and muggins. The winning record below is the shared input, and the refused records are
// mostly small changes to it.
const std::string Perfect = pegloft::testing::WinningPerfectRecord;

TEST(ServerFame, AcceptsAProvedTwentyNineOnceAndRefusesTheRest) {
  TTestServer server;
  TWsTestClient c(server.Port());
  ASSERT_TRUE(c.Hello("Ann"));
  EXPECT_EQ(SubmitPerfect(c, Perfect, "Ann <Lee> & co"), "perfect ok 1");
  // The same game again, written a little differently, keeps its number.
  std::string doubled = Perfect;
  // Empty moves right after the header, as in "2460.2.0.61.0:,,0d2.3", change the text but not the
  // game, so a comparison of the raw strings would file it twice.
  doubled.insert(doubled.find(':') + 1, ",,");
  EXPECT_EQ(SubmitPerfect(c, doubled, "Ann"), "perfect ok 1");

  std::string forged = Perfect;
  forged.replace(0, 4, "2461");  // another deal: the moves no longer make a 29
  // "0d3.5" is the first discard of the fifth deal, so this keeps four whole deals that still
  // replay but stop before the 29.
  std::string noPerfect = Perfect.substr(0, Perfect.find("0d3.5"));
  const struct {
    std::string Record;
    const char* Answer;
  } refused[] = {
      {forged, "perfect err "},
      {"1.2.3:", "perfect err the record does not replay as a game of cribbage"},
      {"7.2.0.121.0:0p9,", "perfect err the record does not replay as a game of cribbage"},
      {noPerfect, "perfect err there is no hand of 29 in the record"},
      {"", "perfect err no record came with the name"},
      {std::string(60001, '1'), "perfect err the record is longer than 60000 characters"},
  };
  // Each answer is matched as a prefix, because the forged record pins only that it is refused,
  // not the reason. The failure text is cut to 60 characters on account of the 60001-character
  // record.
  for (const auto& r : refused) {
    const std::string answer = SubmitPerfect(c, r.Record, "Eve");
    EXPECT_EQ(answer.rfind(r.Answer, 0), 0u) << answer << " for " << r.Record.substr(0, 60);
  }
  // After a refusal the next entry starts afresh.
  EXPECT_EQ(SubmitPerfect(c, Perfect, "Ann"), "perfect ok 1");

  // Asking for up to ten entries lets a wrongly filed duplicate show up in the count.
  const auto entries = server.Server().Store().Newest(10);
  ASSERT_EQ(entries.size(), 1u);
  // The name of the first submission stays, although later ones said only "Ann". Blanks are stored
  // as no-break spaces, while < and & are stored as they came and escaped only for the page.
  EXPECT_EQ(entries[0].Name, "Ann\u00a0<Lee>\u00a0&\u00a0co");
  EXPECT_FALSE(entries[0].DealtHere);
  // Deals count from one: the 29 is in the fifth.
  EXPECT_EQ(entries[0].HandNo, 5);
}

TEST(ServerFame, ShowsEntriesOnThePageAndAsJson) {
  TTestServer server;
  // This has to come before any submission, while the store is still empty.
  const THttpAnswer empty = HttpGet(server.Port(), "/pegloft/play/scores");
  EXPECT_EQ(empty.Status, 200);
  EXPECT_NE(empty.Body.find("No perfect hand"), std::string::npos);

  // This server dealt the game: the entry says so.
  TRecordHeader header;
  std::vector<std::string_view> pieces;
  ASSERT_TRUE(ParseRecord(Perfect, header, pieces));
  server.Server().Store().RememberDeal(header, std::time(nullptr));
  TWsTestClient c(server.Port());
  ASSERT_TRUE(c.Hello("x"));
  EXPECT_EQ(SubmitPerfect(c, Perfect, "<b>Ann</b> & co"), "perfect ok 1");

  const THttpAnswer page = HttpGet(server.Port(), "/pegloft/play/scores?from=app");
  EXPECT_EQ(page.Status, 200);
  EXPECT_NE(page.Head.find("text/html; charset=utf-8"), std::string::npos);
  EXPECT_NE(page.Body.find("name=\"viewport\""), std::string::npos);
  // The whole page is searched, so a <b> in the page's own markup would fail this as well as an
  // unescaped name.
  EXPECT_EQ(page.Body.find("<b>"), std::string::npos);
  EXPECT_NE(page.Body.find("&lt;b&gt;Ann&lt;/b&gt;\u00a0&amp;\u00a0co"), std::string::npos);
  EXPECT_NE(page.Body.find("dealt here"), std::string::npos);
  EXPECT_NE(page.Body.find(UtcDay(std::time(nullptr))), std::string::npos);

  const THttpAnswer json = HttpGet(server.Port(), "/pegloft/play/scores.json");
  EXPECT_EQ(json.Status, 200);
  EXPECT_NE(json.Head.find("application/json"), std::string::npos);
  // Three Fives and the Jack of the starter's suit: the only 29.
  std::smatch m;
  // The groups capture suits: 1 to 3 of the Fives, 4 of the Jack, 5 of the starter. They point
  // into json.Body, which must outlive m.
  ASSERT_TRUE(std::regex_search(
      json.Body, m,
      std::regex("\"hand\":\"5([^ ]+) 5([^ ]+) 5([^ ]+) J([^ ]+), starter 5([^\"]+)\"")))
      << json.Body;
  EXPECT_EQ(m[4], m[5]);
  EXPECT_NE(json.Body.find("\"dealtHere\":true"), std::string::npos);
  // JSON needs no HTML escaping, so the same name appears here with its < and & unchanged.
  EXPECT_NE(json.Body.find("\"name\":\"<b>Ann</b>\u00a0&\u00a0co\""), std::string::npos);

  EXPECT_EQ(HttpGet(server.Port(), "/healthz").Body, "ok\n");
  EXPECT_EQ(HttpGet(server.Port(), "/etc/passwd").Status, 404);
}

// Dealt games are kept for DealtKeepSeconds, to the second, and then go.
TEST(ServerFame, ForgetsDealtGamesAfterNinetyDays) {
  TTempDir dir;
  const std::time_t t0 = 1800000000;
  // The two headers differ only in the seed, which is enough to make them separate deals.
  const TRecordHeader old{11, 2, false, 121, false}, fresh{12, 2, false, 121, false};
  {
    std::string error;
    auto store = OpenSqliteFameStore(dir / "edge.sqlite", error);
    ASSERT_TRUE(store) << error;
    store->RememberDeal(old, t0);
    // The limit is exclusive: a deal remembered at t0 survives a limit of t0 and goes with t0 + 1.
    store->ForgetDealsBefore(t0);
    EXPECT_TRUE(store->WasDealt(old));
    store->ForgetDealsBefore(t0 + 1);
    EXPECT_FALSE(store->WasDealt(old));
  }
  // The desk forgets on its own as games are dealt: a game dealt exactly
  // ninety days before the newest is kept, one a second older is not.
  for (const std::time_t age : {DealtKeepSeconds, DealtKeepSeconds + 1}) {
    std::string error;
    // Each age gets a database file of its own, so the first round leaves nothing behind for the
    // second.
    auto store = OpenSqliteFameStore(dir / ("desk" + std::to_string(age) + ".sqlite"), error);
    ASSERT_TRUE(store) << error;
    TFameDesk desk(*store);
    desk.Dealt(old, t0);
    // The time passed with this newer deal is what the old one is measured against, so the test
    // needs neither waiting nor the real clock.
    desk.Dealt(fresh, t0 + age);
    EXPECT_EQ(store->WasDealt(old), age == DealtKeepSeconds) << age;
    EXPECT_TRUE(store->WasDealt(fresh));
  }
}

// A database from before dealt games were dated keeps them, counted from
// the day of the upgrade.
TEST(ServerFame, AnOlderDatabaseKeepsItsDealtGames) {
  TTempDir dir;
  const std::string path = dir / "old.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // This table has no column for a date. Its one row holds the same five values as the header
  // looked up below.
  ASSERT_EQ(sqlite3_exec(db,
                         "CREATE TABLE dealt (seed INTEGER NOT NULL, players INTEGER NOT NULL, "
                         "teams INTEGER NOT NULL, target INTEGER NOT NULL, muggins INTEGER NOT "
                         "NULL, PRIMARY KEY (seed, players, teams, target, muggins)) WITHOUT ROWID;"
                         "INSERT INTO dealt VALUES (5, 2, 0, 121, 1);",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(db);
  const TRecordHeader header{5, 2, false, 121, true};
  // Taken before the first opening, so the date given in the upgrade cannot be earlier. A limit of
  // now - 60 must therefore spare the deal, and now + 60 must remove it, which shows that it did
  // get a date.
  const std::time_t now = std::time(nullptr);
  for (int open = 0; open < 2; ++open) {  // the second opening changes nothing
    std::string error;
    auto store = OpenSqliteFameStore(path, error);
    ASSERT_TRUE(store) << error;
    EXPECT_TRUE(store->WasDealt(header));
    store->ForgetDealsBefore(now - 60);
    EXPECT_TRUE(store->WasDealt(header));
  }
  std::string error;
  auto store = OpenSqliteFameStore(path, error);
  store->ForgetDealsBefore(now + 60);
  EXPECT_FALSE(store->WasDealt(header));
}

// Returns the first path that may be executed, or an empty string, on which the browser test skips
// itself.
std::string FindChromium() {
  for (const char* path : {"/usr/bin/chromium", "/usr/bin/chromium-browser"})
    if (access(path, X_OK) == 0) return path;
  return "";
}

TEST(ServerFame, ThePageRendersInAHeadlessBrowser) {
  const std::string chromium = FindChromium();
  if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (scripts/deps.sh installs it)";
  TTestServer server;
  TWsTestClient c(server.Port());
  ASSERT_TRUE(c.Hello("Ann"));
  ASSERT_EQ(SubmitPerfect(c, Perfect, "Ann"), "perfect ok 1");
  // A profile directory under the server's own keeps the browser away from the user's real
  // profile.
  const auto dir = server.Dir() / "browser";
  const auto shot = server.Dir() / "scores.png";
  const TProcessResult r = RunProcess(
      {chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking",
       "--disable-component-update", "--disable-sync", "--no-first-run",
       "--user-data-dir=" + dir.string(), "--window-size=412,915", "--screenshot=" + shot.string(),
       "http://127.0.0.1:" + std::to_string(server.Port()) + "/pegloft/play/scores"},
      std::chrono::seconds(120));
  ASSERT_EQ(r.ExitCode, 0) << r.Err;
  ASSERT_TRUE(std::filesystem::exists(shot)) << r.Err;
  std::ifstream in(shot, std::ios::binary);
  std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The height read below ends at byte 23, so anything shorter would be read out of bounds.
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
  // The picture is as wide as the phone-sized window asked for.
  const auto be32 = [&](std::size_t at) {
    // A PNG stores numbers with the high byte first. The casts stop a signed char from spreading
    // its sign: 412 is 00 00 01 9c, and 9c must count as 156 to give 256 + 156.
    return (static_cast<unsigned char>(png[at]) << 24) |
           (static_cast<unsigned char>(png[at + 1]) << 16) |
           (static_cast<unsigned char>(png[at + 2]) << 8) | static_cast<unsigned char>(png[at + 3]);
  };
  // After the 8-byte signature come the header chunk's length and type, 4 bytes each, so the width
  // is at 16 and the height at 20.
  EXPECT_EQ(be32(16), 412u);
  EXPECT_GT(be32(20), 0u);
  bool fetched = false;
  // A browser's error page would also give a picture of this size, so the log has to show that the
  // scores page was really fetched.
  for (const auto& line : server.Logs())
    fetched |= line.find("GET /pegloft/play/scores 200") != std::string::npos;
  EXPECT_TRUE(fetched);
}

}  // namespace
}  // namespace pegloft::server::testing
