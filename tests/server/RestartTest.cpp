// Rooms kept in the journal: a game goes on after the server stops and
// starts again, a journal that does not replay is not trusted, and no line
// leaves a room before the journal has kept what it tells.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <future>
#include <mutex>
#include <thread>

#include "GameMirror.h"
#include "ServerFixture.h"
#include "TwoPlayers.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

const auto After = [](int moves) {
  return [moves](const TGameMirror& m) { return m.NextSeq >= moves; };
};

// Both seats play until the game has that many moves.
void PlayTo(TTwoPlayers& t, TGameMirror& annView, TGameMirror& bobView, int moves) {
  auto bob = std::async(std::launch::async,
                        [&] { return PlaySeat(t.bob, bobView, 1, After(moves)).Error; });
  EXPECT_EQ(PlaySeat(t.ann, annView, 0, After(moves)).Error, "");
  EXPECT_EQ(bob.get(), "");
}

bool Logged(const TTestServer& server, const std::string& text) {
  for (const auto& line : server.Logs())
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST(ServerRestart, AGameGoesOnAfterAStopFromWhereItWas) {
  TTestServer server;
  auto t = std::make_unique<TTwoPlayers>(server.Port(), "config 2 0 1 0 0 0");
  TGameMirror annView, bobView;
  PlayTo(*t, annView, bobView, 7);
  ASSERT_EQ(annView.Moves.size(), 7u);
  const TSeated a = t->a, b = t->b;

  server.Restart();
  EXPECT_TRUE(t->ann.WaitClosed());
  t.reset();
  EXPECT_TRUE(Logged(server, "restored 1 rooms"));
  // The journal keeps hashes of the seat tokens, never the tokens.
  for (const auto& file : std::filesystem::directory_iterator(server.Dir())) {
    std::ifstream in(file.path(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(a.Token), std::string::npos) << file.path();
    EXPECT_EQ(bytes.find(b.Token), std::string::npos) << file.path();
  }

  // Each comes back with the token: the same seat, the game so far, and a
  // "live" check value that matches it.
  TWsTestClient ann(server.Port()), bob(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob"));
  ann.Send("join " + a.Code + " " + a.Token);
  EXPECT_EQ(ann.Read(), "room " + a.Code + " 0 1 " + a.Token);
  EXPECT_NE(ann.Read().value_or("").find("playing +Ann ~Bob "), std::string::npos);
  TGameMirror annBack, bobBack;
  ReadWelcome(ann, annBack);
  EXPECT_EQ(annBack.Moves, annView.Moves);
  bob.Send("join " + b.Code + " " + b.Token);
  EXPECT_EQ(bob.Read(), "room " + b.Code + " 1 0 " + b.Token);
  ReadWelcome(bob, bobBack);
  EXPECT_EQ(bobBack.Moves, annView.Moves);

  // And the game plays on to its end.
  auto bobEnd = std::async(std::launch::async, [&] { return PlaySeat(bob, bobBack, 1, Never); });
  EXPECT_EQ(PlaySeat(ann, annBack, 0, Never).Error, "");
  EXPECT_EQ(bobEnd.get().Error, "");
  ASSERT_TRUE(annBack.Over);
  EXPECT_EQ(annBack.Moves, bobBack.Moves);
  ExpectReplayMatches(annBack);
}

TEST(ServerRestart, TheLobbyTheComputersAndTheTimersComeBackToo) {
  TTestServer server;
  TSeated lobbyHost, player;
  {
    TWsTestClient host(server.Port()), ann(server.Port());
    ASSERT_TRUE(host.Hello("Host") && ann.Hello("Ann"));
    host.Send("create");
    lobbyHost = ExpectSeat(host);
    host.Send("config 3 0 1 1 0 1");
    ASSERT_TRUE(host.Expect("lobby"));
    // Ann plays against two computers with a turn timer of a second, and
    // goes away: her turns run out and computers take them.
    ann.Send("create");
    player = ExpectSeat(ann);
    ann.Send("config 3 0 1 1 1 0");
    ann.Send("start");
    ASSERT_TRUE(ann.Expect("live"));
  }
  server.Restart();

  TWsTestClient host(server.Port()), ann(server.Port()), cy(server.Port());
  ASSERT_TRUE(host.Hello("Host") && ann.Hello("Ann") && cy.Hello("Cy"));
  host.Send("join " + lobbyHost.Code + " " + lobbyHost.Token);
  EXPECT_EQ(host.Read(), "room " + lobbyHost.Code + " 0 1 " + lobbyHost.Token);
  EXPECT_EQ(host.Read(), "lobby 3 0 1 1 0 1 lobby +Host # # # 0");
  TWsTestClient dan(server.Port());
  ASSERT_TRUE(dan.Hello("Dan"));
  dan.Send("quick");  // the public lobby is listed again
  EXPECT_EQ(ExpectSeat(dan).Code, lobbyHost.Code);

  // Cy watches Ann's game: her timer runs again and a computer moves for her.
  cy.Send("watch " + player.Code);
  TGameMirror view;
  ReadWelcome(cy, view);
  bool timedOut = false, movedForHer = false;
  for (int i = 0; i < 400 && !movedForHer && !view.Over; ++i) {
    const auto line = cy.Read();
    ASSERT_TRUE(line);
    ASSERT_TRUE(view.Take(*line)) << view.Error;
    timedOut |= *line == "timeout 0";
    movedForHer = timedOut && line->rfind("mv ", 0) == 0 && Words(*line)[2] == "0";
  }
  EXPECT_TRUE(movedForHer || view.Over);
  // Ann comes back to the same game, then leaves it to the computers, who
  // finish it.
  ann.Send("join " + player.Code + " " + player.Token);
  TGameMirror annView;
  ReadWelcome(ann, annView);
  ann.Send("leave");
  const TPlayResult r = PlaySeat(cy, view, -1, Never);
  EXPECT_EQ(r.Error, "");
  EXPECT_TRUE(view.Over);
  ExpectReplayMatches(view);
}

TEST(ServerRestart, AJournalThatDoesNotReplayIsNotTrusted) {
  TTestServer server;
  auto t = std::make_unique<TTwoPlayers>(server.Port(), "config 2 0 1 0 0 0");
  TGameMirror annView, bobView;
  PlayTo(*t, annView, bobView, 5);
  const TSeated a = t->a;
  t.reset();
  // The last move's check value is no longer the one it was relayed with.
  server.Restart([&] {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((server.Dir() / "journal.sqlite").c_str(), &db), SQLITE_OK);
    const char* sql =
        "UPDATE log SET entry = rtrim(entry, '0123456789') || '7' "
        "WHERE id = (SELECT max(id) FROM log)";
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
  });
  EXPECT_TRUE(Logged(server, "room " + a.Code + ": cannot be restored (entry "));
  EXPECT_TRUE(Logged(server, "does not give the check value it was relayed with)"));
  TWsTestClient ann(server.Port());
  ASSERT_TRUE(ann.Hello("Ann"));
  ann.Send("join " + a.Code + " " + a.Token);
  EXPECT_EQ(ann.Read(), "err There is no room " + a.Code + ".");
  // Nor does it come back at the next start.
  server.Restart();
  EXPECT_TRUE(Logged(server, "restored 0 rooms"));
}

// The real journal behind a gate the test opens: while held, appends wait;
// released, they go on; refused, the journal says no to them.
class TGateJournal : public TJournal {
 public:
  explicit TGateJournal(std::unique_ptr<TJournal> inner) : inner_(std::move(inner)) {}
  bool Append(const std::string& room, int64_t seq, std::string text, TAppendDone done) override {
    std::lock_guard lock(mutex_);
    if (full_) return false;
    if (!hold_) return inner_->Append(room, seq, std::move(text), std::move(done));
    held_.push_back(THeld{room, seq, std::move(text), std::move(done)});
    return true;
  }
  void Trim(const std::string& room, int64_t below) override { inner_->Trim(room, below); }
  void Remove(const std::string& room) override { inner_->Remove(room); }
  std::vector<TJournalRoom> Load(std::vector<std::string>& skipped) override {
    return inner_->Load(skipped);
  }
  void Flush() override { inner_->Flush(); }

  void Hold() {
    std::lock_guard lock(mutex_);
    hold_ = true;
  }
  // From now on appends are refused at once, as by a journal overloaded or
  // closing.
  void Fill() {
    std::lock_guard lock(mutex_);
    full_ = true;
  }
  // Waits, within bounds, until an append is held.
  bool WaitHeld() {
    for (int i = 0; i < 2000; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (!held_.empty()) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Lets the held appends through, or refuses them.
  void Release(bool refuse = false) {
    std::vector<THeld> held;
    {
      std::lock_guard lock(mutex_);
      hold_ = false;
      held.swap(held_);
    }
    for (THeld& h : held) {
      if (refuse) {
        h.Done(false);
      } else {
        inner_->Append(h.Room, h.Seq, std::move(h.Text), std::move(h.Done));
      }
    }
  }

 private:
  struct THeld {
    std::string Room;
    int64_t Seq;
    std::string Text;
    TAppendDone Done;
  };
  std::unique_ptr<TJournal> inner_;
  std::mutex mutex_;
  bool hold_ = false;
  bool full_ = false;
  std::vector<THeld> held_;
};

// Gives the server its journal in the test's folder, behind a gate.
TGateJournal* UseGate(const TTestServer& server, TServer& s) {
  std::string error;
  auto inner = OpenSqliteJournal((server.Dir() / "journal.sqlite").string(), error);
  EXPECT_TRUE(inner) << error;
  if (!inner) return nullptr;
  auto journal = std::make_unique<TGateJournal>(std::move(inner));
  TGateJournal* gate = journal.get();
  s.UseJournal(std::move(journal));
  return gate;
}

TEST(ServerJournal, NoLineLeavesARoomBeforeTheJournalKeepsWhatItTells) {
  TGateJournal* gate = nullptr;
  TTestServer server([](TServerOptions& o) { o.Journal = false; },
                     [&](TServer& s) { gate = UseGate(server, s); });
  TTwoPlayers t(server.Port(), "config 2 0 0 0 0 0");
  TGameMirror annView;
  ReadWelcome(t.ann, annView);
  ASSERT_TRUE(t.bob.Expect("live"));
  ASSERT_TRUE(t.ann.Expect("lobby") && t.bob.Expect("lobby"));

  // Ann discards while the journal holds: nobody hears of it, not even a
  // chat line sent after it, until the journal has kept it.
  gate->Hold();
  t.ann.Send("mv 0 d 0 1");
  ASSERT_TRUE(gate->WaitHeld());
  t.bob.Send("say hello");
  EXPECT_EQ(t.bob.Read(std::chrono::milliseconds(300)), std::nullopt);
  // Somebody who arrives meanwhile is welcomed once the move is kept, with
  // the move in the game and a matching check value, and hears it once.
  TWsTestClient eve(server.Port());
  ASSERT_TRUE(eve.Hello("Eve"));
  eve.Send("watch " + t.a.Code);
  EXPECT_EQ(eve.Read(std::chrono::milliseconds(300)), std::nullopt);
  gate->Release();
  const auto moved = t.bob.Expect("mv");
  ASSERT_TRUE(moved);
  EXPECT_EQ(t.bob.Expect("chat"), "chat 1 Bob hello");
  TGameMirror eveView;
  ReadWelcome(eve, eveView);
  EXPECT_EQ(eveView.Moves, std::vector<std::string>{*moved});

  // The journal refuses Bob's discard: it is never relayed, and the room
  // stops with a reason instead.
  gate->Hold();
  t.bob.Send("mv 1 d 0 1");
  ASSERT_TRUE(gate->WaitHeld());
  gate->Release(true);
  const std::string stopped =
      "err This game could not be kept on the server, so it has stopped: please start a new one.";
  EXPECT_EQ(t.ann.Expect("err"), stopped);
  EXPECT_EQ(eve.Expect("err"), stopped);
  for (const auto& line : eve.Skipped()) EXPECT_NE(line.rfind("mv ", 0), 0u) << line;
  t.ann.Send("mv 2 k");
  EXPECT_EQ(t.ann.Expect("rej"), "rej");
  TWsTestClient late(server.Port());
  ASSERT_TRUE(late.Hello("Late"));
  late.Send("watch " + t.a.Code);
  EXPECT_EQ(late.Read(), "err Room " + t.a.Code + " has closed.");
}

TEST(ServerJournal, AMoveTheJournalRefusesAtOnceIsNeverRelayed) {
  TGateJournal* gate = nullptr;
  TTestServer server([](TServerOptions& o) { o.Journal = false; },
                     [&](TServer& s) { gate = UseGate(server, s); });
  TTwoPlayers t(server.Port(), "config 2 0 0 0 0 0");
  ASSERT_TRUE(t.ann.Expect("live") && t.bob.Expect("live"));
  gate->Fill();
  t.ann.Send("mv 0 d 0 1");
  EXPECT_EQ(t.bob.Expect("err"),
            "err This game could not be kept on the server, so it has stopped: please start a "
            "new one.");
  for (const auto& line : t.bob.Skipped()) EXPECT_NE(line.rfind("mv ", 0), 0u) << line;
  // And nothing follows the reason.
  EXPECT_EQ(t.bob.Read(std::chrono::milliseconds(300)), std::nullopt);
}

}  // namespace
}  // namespace pegloft::server::testing
