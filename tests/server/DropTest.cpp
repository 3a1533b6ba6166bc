// Cutting every game connection from the server's side (SIGUSR1 in the
// program): the connections end, the rooms and seats stay, and the players
// come back with their tokens to the same game.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

TEST(ServerDrop, CutsEveryGameConnectionAndKeepsTheRooms) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port()), idle(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && idle.Hello("Cy"));
  ann.Send("create");
  const auto room = ann.Expect("room");
  ASSERT_TRUE(room);
  const auto w = Words(*room);
  const std::string code = w.at(1), token = w.at(4);
  bob.Send("join " + code);
  ASSERT_TRUE(bob.Expect("room"));
  ann.Send("start");
  ASSERT_TRUE(ann.Expect("live"));

  EXPECT_EQ(server.Server().DropConnections(), 3);
  EXPECT_TRUE(ann.WaitClosed());
  EXPECT_TRUE(bob.WaitClosed());
  EXPECT_TRUE(idle.WaitClosed()) << "a connection in no room is cut too";

  // The seat is kept for its token: the game so far comes back.
  TWsTestClient back(server.Port());
  ASSERT_TRUE(back.Hello("Ann"));
  back.Send("join " + code + " " + token);
  EXPECT_EQ(back.Read(), "room " + code + " 0 1 " + token);
  EXPECT_TRUE(back.Expect("start"));
  EXPECT_TRUE(back.Expect("live"));
  EXPECT_EQ(server.Server().DropConnections(), 1);
  EXPECT_TRUE(back.WaitClosed());
}

}  // namespace
}  // namespace pegloft::server::testing
