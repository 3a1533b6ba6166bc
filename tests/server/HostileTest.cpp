// Clients that try to hurt the others: rooms nobody plays in, a reader that
// never reads, a flood of moves, and Hall of Fame entries that run into the
// rate limits. Each is stopped without costing the honest players.
#include <gtest/gtest.h>

#include <thread>

#include "ServerFixture.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

TEST(ServerHostile, RoomsNobodyPlayedInCloseSoonGamesWait) {
  TTestServer server({}, [](TServer& s) { s.SetRoomGrace(std::chrono::minutes(2), 100ms); });
  auto idle = std::make_unique<TWsTestClient>(server.Port());
  auto player = std::make_unique<TWsTestClient>(server.Port());
  ASSERT_TRUE(idle->Hello("Idle") && player->Hello("Ann"));
  idle->Send("create");
  const std::string unstarted = RoomCode(*idle);
  player->Send("create");
  const std::string started = RoomCode(*player);
  player->Send("start");  // against the computer
  ASSERT_TRUE(player->Expect("live"));
  idle.reset();
  player.reset();
  std::this_thread::sleep_for(300ms);
  server.Server().Lobby().Sweep();

  TWsTestClient look(server.Port());
  ASSERT_TRUE(look.Hello("Look"));
  look.Send("watch " + unstarted);
  EXPECT_EQ(look.Read(), "err There is no room " + unstarted + ".");
  // A game in progress keeps its seat for the player's return.
  look.Send("watch " + started);
  EXPECT_EQ(RoomCode(look), started);
  EXPECT_EQ(server.Server().Lobby().Count(), 1u);
}

TEST(ServerHostile, AReaderThatFallsBehindIsClosedAndLoggedOnce) {
  TTestServer server({}, [](TServer& s) { s.SetPeerLimits(TPeerLimits{1e6, 1e6, 0.5, 5}); });
  TWsTestClient honest(server.Port());
  TWsTestClient silent(server.Port(), TClientOptions{nullptr, "", 4096});
  ASSERT_TRUE(honest.Hello("Ann") && silent.Hello("Sid"));
  // Each line asks for an answer of about forty bytes: far more than the
  // kernel's buffers and the server's outgoing bound together.
  const std::string ask = MaskedFrame(1, "perfect x");
  std::string burst;
  for (int i = 0; i < 200; ++i) burst += ask;
  for (int i = 0; i < 100; ++i) silent.SendRaw(burst);
  // Not a byte is read until the server has made up its mind.
  for (int i = 0; i < 400 && server.LogCount("reads too slowly") == 0; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(silent.WaitClosed());
  EXPECT_EQ(server.LogCount("closed (reads too slowly)"), 1);
  honest.Send("rooms");
  EXPECT_EQ(honest.Read(), "rooms 0");
}

TEST(ServerHostile, AFloodIsCutAndNotAnsweredLineForLine) {
  TTestServer server({}, [](TServer& s) { s.SetPeerLimits(TPeerLimits{5, 10, 0.5, 5}); });
  TWsTestClient flood(server.Port());
  ASSERT_TRUE(flood.Hello("Flo"));
  std::string lines;
  for (int i = 0; i < 400; ++i) lines += MaskedFrame(1, "mv 0 k");
  flood.SendRaw(lines);
  int refusals = 0;
  while (const auto line = flood.Read()) refusals += *line == "rej";
  EXPECT_TRUE(flood.WaitClosed());
  // The lines within the burst are refused as moves outside a room; of the
  // 390 dropped, only a few are answered.
  EXPECT_GE(refusals, 10);
  EXPECT_LE(refusals, 10 + 5);
  EXPECT_EQ(server.LogCount("closed (keeps sending faster than allowed)"), 1);
}

TEST(ServerHostile, HallOfFameEntriesThatMeetTheLimitsAreAnswered) {
  TTestServer server({}, [](TServer& s) { s.SetPeerLimits(TPeerLimits{5, 10, 0.5, 5}); });
  // Twenty chunks, twice the message burst, still reach the Hall of Fame.
  TWsTestClient many(server.Port());
  ASSERT_TRUE(many.Hello("Ann"));
  EXPECT_EQ(SubmitPerfect(many, std::string(24000, '1'), "Ann"),
            "perfect err the record does not replay as a game of cribbage");
  // Chunks past a record's own budget are lost, and the entry says so.
  TWsTestClient flood(server.Port());
  ASSERT_TRUE(flood.Hello("Ann"));
  for (int i = 0; i < 110; ++i) flood.Send("pfx 1");
  flood.Send("perfect Ann");
  EXPECT_EQ(flood.Expect("perfect"),
            "perfect err part of the record came faster than the server takes it");
  // The name line itself past the message limit is answered too.
  TWsTestClient busy(server.Port());
  ASSERT_TRUE(busy.Hello("Ann"));
  for (int i = 0; i < 9; ++i) busy.Send("ping");
  busy.Send("perfect Ann");
  EXPECT_EQ(busy.Expect("perfect"),
            "perfect err it came faster than the server takes messages: try again later");
}

}  // namespace
}  // namespace pegloft::server::testing
