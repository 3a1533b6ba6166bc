// A seat kept through what a player meets, end to end against the real
// server: the game killed and started again, game after game in one room,
// the server restarted under a game, and a frame that stops halfway.
#include <algorithm>

#include "OnlineGameFixture.h"
#include "StallProxy.h"

namespace pegloft::test {
namespace {

using KeepingTheSeatTest = OnlineGameTest;

// Compares whole lines, so a join with another room code or token is not counted.
int Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

TEST_F(KeepingTheSeatTest, AGameKilledMidGameIsBackInItsSeatAfterARestart) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  const std::string code = StartTwo(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= 10; }));
  // Until makes no decisions for the players, unlike PlayUntil, so Ann starts no new move while
  // the echo of her last one is awaited.
  ASSERT_TRUE(Until([&] { return ann.Settled() && !ann.C->AwaitingEcho; }));
  const std::string token = ann.C->Client->SeatToken;

  ann.Restart(99);  // its connection ends with it; online.ini stays
  // Once Bob is told, the server has noticed the lost connection, so the rejoin below meets a seat
  // already marked as left.
  ASSERT_TRUE(Until([&] { return bob.C->PresenceText().starts_with("Ann has left the table"); }));
  ASSERT_EQ(ann.C->Mode, mdOnline) << "the first screen offers the seat";
  EXPECT_EQ(ann.C->OnlineMessage(), "Your game in room " + code + " is still open.");
  ASSERT_TRUE(ann.Click("Rejoin"));
  ASSERT_TRUE(Until([&] { return ann.C->OnlineGame && ann.Settled(); })) << ann.C->ClientError();
  EXPECT_EQ(ann.C->MySeat, 0);
  EXPECT_EQ(ann.C->Client->SeatToken, token);
  // Exactly one join with the old token: the seat was taken back at the first try, not given out
  // anew.
  EXPECT_EQ(Count(ann.Sent, "join " + code + " " + token), 1);
  EXPECT_GT(ann.C->LogCount, 0) << "what happened is told again";
  ExpectSameGame(ann, bob);
  ASSERT_TRUE(Until([&] { return bob.C->PresenceText().empty(); }));

  // Playing on to the end shows that the regained seat can still make moves, not just display the
  // game.
  ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }));
  ExpectSameGame(ann, bob);
  EXPECT_TRUE(ann.C->Notice.empty()) << ann.C->Notice;
}

TEST_F(KeepingTheSeatTest, ThreeGamesInARowInOneRoom) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  const std::string code = StartTwo(ann, bob);
  for (int game = 1; game <= 3; ++game) {
    SCOPED_TRACE(game);
    ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }));
    ExpectSameGame(ann, bob);
    // The third game needs no rematch, so the steps below run twice.
    if (game == 3) break;
    ASSERT_TRUE(Until([&] { return ann.Find("Rematch") != nullptr; }));
    EXPECT_NE(bob.Find("Waiting for the host to start a rematch"), nullptr);
    EXPECT_EQ(bob.Find("Rematch"), nullptr) << "only the host starts it";
    ASSERT_TRUE(ann.Click("Rematch"));
    // Both must have left mdOver before the next round, or its PlayUntil would hold at once on the
    // game just finished.
    ASSERT_TRUE(Until([&] {
      return ann.C->Mode == mdPlaying && bob.C->Mode == mdPlaying && ann.Settled() && bob.Settled();
    }));
    EXPECT_EQ(ann.C->Client->RoomCode, code);
    EXPECT_EQ(bob.C->Client->RoomCode, code);
  }
  EXPECT_TRUE(ann.C->Notice.empty() && bob.C->Notice.empty());
}

TEST_F(KeepingTheSeatTest, ARoomLostToAServerRestartEndsTheGameWithLeave) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  const std::string code = StartTwo(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= 6; }));
  // Killed, and started again without its data (another machine, a lost
  // disk): the room is gone.
  Server.Stop(true);
  ASSERT_TRUE(Server.Restart(true)) << Server.Log();
  const std::string lost = "This game is lost: the server no longer has room " + code;
  // The notice must reach both players, and it gets 120 seconds instead of the usual StepSeconds.
  // The prefix match leaves room for further text after the room code.
  ASSERT_TRUE(Until(
      [&] { return ann.C->Notice.starts_with(lost) && bob.C->Notice.starts_with(lost); }, 120))
      << ann.C->Notice;
  EXPECT_TRUE(ann.OnlineIni().empty()) << "no seat left to rejoin";
  ASSERT_TRUE(ann.Click("Leave the table"));
  EXPECT_EQ(ann.C->Mode, mdMenu);
}

TEST_F(KeepingTheSeatTest, AFrameThatStallsHalfwayEndsInARejoin) {
  TStallProxy proxy(Server.Port());
  ASSERT_GT(proxy.Port(), 0);
  TPlayer& ann = Add("Ann");
  ann.StallMs = 1500;
  // Ann alone goes through the proxy, and this has to be set before StartTwo connects her. Bob
  // keeps the server's own address, so the stall hits one side of the game.
  ann.Answer(2, "127.0.0.1:" + std::to_string(proxy.Port()));
  TPlayer& bob = Add("Bob");
  const std::string code = StartTwo(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= 6; }));
  // Built from the token held before the stall, so the count below proves a return to the same
  // seat.
  const std::string join = "join " + code + " " + ann.C->Client->SeatToken;
  proxy.StallNextFrame();
  // PlayUntil keeps the moves coming, which gives the proxy a frame to stop. Waiting for the join
  // as well as the stall shows that the link gave up by itself.
  ASSERT_TRUE(PlayUntil([&] { return proxy.Stalls() == 1 && Count(ann.Sent, join) == 1; }))
      << "the stalled connection is given up and the seat taken again: " << proxy.Stalls()
      << " stalls, " << Count(ann.Sent, join) << " joins, last sent " << ann.Sent.back()
      << ", phase " << ann.C->Client->ClientPhase << ", " << ann.C->ClientError();
  // The players make no decisions during this wait, so both records stand still when they are
  // compared.
  ASSERT_TRUE(Until([&] { return CaughtUp(ann, bob); }));
  ExpectSameGame(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }));
  ExpectSameGame(ann, bob);
}

}  // namespace
}  // namespace pegloft::test
