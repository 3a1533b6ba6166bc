// Servers that share Redis: a room's people connected to different
// servers play one game, the public rooms of one are found through
// another, and a game whose owner is killed goes on at another server.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "GameMirror.h"
#include "ServerProcess.h"
#include "TwoPlayers.h"
#include "WsTestClient.h"
#include "tools/engines/RedisEngine.h"

namespace pegloft::server::testing {
namespace {

class Cluster : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis.Start()) << redis.Error(); }

  std::unique_ptr<TServerProcess> Server() {
    return std::make_unique<TServerProcess>(
        std::vector<std::string>{"--redis", redis.Address(), "--computer-delay", "20"});
  }

  engines::TRedisEngine redis;
};

// Seat 0 moves on the show of a computer's hand too, as a person at the
// table may (seat 2 is the computer's when there is one).
bool AnnsMove(TGameMirror& m, TCribMove& move) {
  return m.MyMove(0, move) || (m.Game.Phase == phShow && m.MyMove(2, move));
}

// Both play their seats at once until stop says so.
template <class TStop>
void PlayBoth(TWsTestClient& ann, TGameMirror& annView, TWsTestClient& bob, TGameMirror& bobView,
              TStop stop) {
  auto bobPlays =
      std::async(std::launch::async, [&] { return PlaySeat(bob, bobView, 1, stop).Error; });
  EXPECT_EQ(PlayWith(ann, annView, AnnsMove, stop).Error, "");
  EXPECT_EQ(bobPlays.get(), "");
}

// Comes back to a seat through port with its token: the room's welcome
// with the game so far.
std::unique_ptr<TWsTestClient> Rejoin(int port, const std::string& name, const TSeated& seated,
                                      TGameMirror& mirror) {
  auto c = std::make_unique<TWsTestClient>(port);
  EXPECT_TRUE(c->Hello(name));
  c->Send("join " + seated.Code + " " + seated.Token);
  // A room whose server died is waited for until its lease has run out.
  EXPECT_EQ(c->Read(std::chrono::seconds(20)),
            "room " + seated.Code + " " + std::to_string(seated.Seat) +
                (seated.Seat == 0 ? " 1 " : " 0 ") + seated.Token);
  ReadWelcome(*c, mirror);
  return c;
}

bool Logged(TServerProcess& server, const std::string& text, std::vector<std::string>& seen) {
  for (const auto& line : server.NewLogLines()) seen.push_back(line);
  for (const auto& line : seen)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(Cluster, PeopleOnTwoServersPlayOneGameAndAWatcherOnAThirdSeesIt) {
  auto one = Server(), two = Server(), three = Server();
  TWsTestClient ann(one->Port()), bob(two->Port()), cy(three->Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && cy.Hello("Cy"));
  ann.Send("create");
  const TSeated a = ExpectSeat(ann);
  // Bob's server relays him to Ann's, which seats him as its own.
  bob.Send("join " + a.Code);
  const TSeated b = ExpectSeat(bob);
  EXPECT_EQ(b.Code, a.Code);
  EXPECT_EQ(b.Seat, 1);
  // Ann hears of Bob as of anybody at her table.
  bool heard = false;
  for (int i = 0; i < 10 && !heard; ++i) {
    const auto lobby = ann.Expect("lobby");
    ASSERT_TRUE(lobby);
    heard = lobby->find(" +Ann +Bob ") != std::string::npos;
  }
  EXPECT_TRUE(heard);
  ann.Send("config 2 0 1 0 0 0");
  ann.Send("start");
  TGameMirror annView, bobView, cyView;
  PlayBoth(ann, annView, bob, bobView, [](const TGameMirror& m) { return m.NextSeq >= 9; });

  // Cy watches from the third server: the game so far, then the rest.
  cy.Send("watch " + a.Code);
  ReadWelcome(cy, cyView);
  EXPECT_EQ(cyView.Moves, annView.Moves);
  auto cyWatches = std::async(std::launch::async, [&] { return PlaySeat(cy, cyView, -1, Never); });
  PlayBoth(ann, annView, bob, bobView, Never);
  EXPECT_EQ(cyWatches.get().Error, "");
  ASSERT_TRUE(annView.Over);
  EXPECT_EQ(annView.Moves, bobView.Moves);
  EXPECT_EQ(annView.Moves, cyView.Moves);
  ExpectReplayMatches(annView);

  // A code no server has is refused through the relay as at home.
  cy.Send("join ZZZZZ");
  EXPECT_EQ(cy.Expect("err"), "err There is no room ZZZZZ.");
}

TEST_F(Cluster, PublicRoomsOfOneServerAreListedAndFilledThroughAnother) {
  auto one = Server(), two = Server();
  TWsTestClient dan(one->Port()), eve(two->Port());
  ASSERT_TRUE(dan.Hello("Dan") && eve.Hello("Eve"));
  dan.Send("quick");
  const TSeated d = ExpectSeat(dan);
  // The list is shared every few seconds.
  bool listed = false;
  for (int i = 0; i < 40 && !listed; ++i) {
    eve.Send("rooms");
    const auto head = eve.Expect("rooms");
    ASSERT_TRUE(head);
    const int n = std::stoi(Words(*head).at(1));
    for (int r = 0; r < n; ++r) {
      const auto line = eve.Expect("rl");
      ASSERT_TRUE(line);
      listed |= Words(*line).at(1) == d.Code;
    }
    if (!listed) std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  ASSERT_TRUE(listed);
  eve.Send("quick");
  const TSeated e = ExpectSeat(eve);
  EXPECT_EQ(e.Code, d.Code);
  EXPECT_EQ(e.Seat, 1);
}

TEST_F(Cluster, AGameWhoseServerIsKilledGoesOnAtAnotherWithItsComputerAndItsMoves) {
  auto one = Server(), two = Server();
  TGameMirror annView, bobView;
  TSeated a, b;
  {
    // Ann on the first server hosts three seats, the third a computer's;
    // Bob comes through the second.
    TTwoPlayers t(one->Port(), two->Port(), "config 3 0 1 1 0 0");
    a = t.a;
    b = t.b;
    PlayBoth(t.ann, annView, t.bob, bobView, [](const TGameMirror& m) { return m.NextSeq >= 12; });
    ASSERT_FALSE(annView.Over);

    one->Kill();
    EXPECT_TRUE(t.ann.WaitClosed());
    // The second server finds the first gone and sends Bob to rejoin.
    EXPECT_TRUE(t.bob.WaitClosed(std::chrono::seconds(15)));
  }
  // Both come back through the second server, which takes the room over
  // once its lease has run out: every move they saw, then the rest.
  TGameMirror annBack, bobBack;
  const auto ann = Rejoin(two->Port(), "Ann", a, annBack);
  const auto bob = Rejoin(two->Port(), "Bob", b, bobBack);
  ASSERT_GE(annBack.Moves.size(), annView.Moves.size());
  EXPECT_TRUE(std::equal(annView.Moves.begin(), annView.Moves.end(), annBack.Moves.begin()));
  PlayBoth(*ann, annBack, *bob, bobBack, Never);
  ASSERT_TRUE(annBack.Over);
  EXPECT_EQ(annBack.Moves, bobBack.Moves);
  ExpectReplayMatches(annBack);
  std::vector<std::string> logs;
  EXPECT_TRUE(Logged(*two, "room " + a.Code + ": taken over", logs));
}

TEST_F(Cluster, AServerThatHungPastItsLeaseAppliesNoMoreMovesOfTheRoomItLost) {
  auto one = Server(), two = Server();
  TTwoPlayers t(one->Port(), two->Port(), "config 2 0 1 0 0 0");
  const TSeated a = t.a, b = t.b;
  TWsTestClient& ann = t.ann;
  TGameMirror annView, bobView;
  PlayBoth(ann, annView, t.bob, bobView, [](const TGameMirror& m) { return m.NextSeq >= 6; });
  // The owner hangs: the second server cuts Bob off and takes the room
  // over once the lease has run out.
  one->Freeze(true);
  EXPECT_TRUE(t.bob.WaitClosed(std::chrono::seconds(15)));
  TGameMirror bobBack;
  const auto bob = Rejoin(two->Port(), "Bob", b, bobBack);
  EXPECT_EQ(bobBack.Moves, bobView.Moves);

  // The first server wakes with Ann still connected to it. Whatever she
  // does there, it stops the room without telling a move, and cuts her off.
  one->Freeze(false);
  TCribMove move;
  if (annView.MyMove(0, move))
    ann.Send("mv " + std::to_string(annView.NextSeq) + " " + MoveText(move));
  for (int i = 0; i < 100; ++i) {
    const auto line = ann.Read(std::chrono::seconds(15));
    if (!line) break;
    EXPECT_NE(line->rfind("mv ", 0), 0u) << *line;
  }
  EXPECT_TRUE(ann.WaitClosed(std::chrono::seconds(1)));
  std::vector<std::string> logs;
  EXPECT_TRUE(Logged(*one, "room " + a.Code + ": its lease was lost", logs) ||
              Logged(*one, "room " + a.Code + ": the journal is another server's now", logs));

  // She rejoins through the second, and the game ends there as one game.
  TGameMirror annBack;
  const auto annAgain = Rejoin(two->Port(), "Ann", a, annBack);
  EXPECT_EQ(annBack.Moves, bobBack.Moves);
  PlayBoth(*annAgain, annBack, *bob, bobBack, Never);
  ASSERT_TRUE(annBack.Over);
  EXPECT_EQ(annBack.Moves, bobBack.Moves);
  ExpectReplayMatches(annBack);
}

}  // namespace
}  // namespace pegloft::server::testing
