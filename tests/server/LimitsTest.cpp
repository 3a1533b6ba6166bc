// Each limit sits exactly on its edge with every other limit far away: the
// last one allowed gets in, the next is turned away, and a neighbour that
// another limit would catch is not.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ServerFixture.h"
#include "WsTestClient.h"
#include "server/rooms/TokenBucket.h"

namespace pegloft::server::testing {
namespace {

constexpr int Far = 1000;

// Every limit far away; the test brings one of them close.
void AllFar(TServerOptions& o) {
  o.MaxConnections = Far;
  o.MaxPerAddress = Far;
  o.MaxRooms = Far;
  o.RoomsPerAddress = Far;
}

std::unique_ptr<TWsTestClient> ClientFrom(int port, const std::string& source) {
  return std::make_unique<TWsTestClient>(port, TClientOptions{nullptr, source, 0});
}

TEST(ServerLimits, ConnectionsFromOneAddress) {
  TTestServer server([](TServerOptions& o) {
    AllFar(o);
    o.MaxPerAddress = 3;
  });
  std::vector<std::unique_ptr<TWsTestClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(ClientFrom(server.Port(), "127.0.0.1"));
    ASSERT_TRUE(held.back()->Ok()) << i;
  }
  const auto fourth = ClientFrom(server.Port(), "127.0.0.1");
  EXPECT_FALSE(fourth->Ok());
  EXPECT_EQ(fourth->Status(), "HTTP/1.1 503 Service Unavailable");
  // Another address is counted on its own.
  EXPECT_TRUE(ClientFrom(server.Port(), "127.0.0.2")->Ok());
}

TEST(ServerLimits, ConnectionsInAll) {
  TTestServer server([](TServerOptions& o) {
    AllFar(o);
    o.MaxConnections = 3;
  });
  std::vector<std::unique_ptr<TWsTestClient>> held;
  for (const char* source : {"127.0.0.1", "127.0.0.2", "127.0.0.3"}) {
    held.push_back(ClientFrom(server.Port(), source));
    ASSERT_TRUE(held.back()->Ok()) << source;
  }
  const auto fourth = ClientFrom(server.Port(), "127.0.0.4");
  EXPECT_FALSE(fourth->Ok());
  EXPECT_EQ(fourth->Status(), "HTTP/1.1 503 Service Unavailable");
}

TEST(ServerLimits, RoomsInAll) {
  TTestServer server([](TServerOptions& o) {
    AllFar(o);
    o.MaxRooms = 3;
  });
  std::vector<std::unique_ptr<TWsTestClient>> hosts;
  for (int i = 0; i < 4; ++i) {
    hosts.push_back(ClientFrom(server.Port(), "127.0.0." + std::to_string(i + 1)));
    ASSERT_TRUE(hosts.back()->Hello("Host"));
  }
  for (int i = 0; i < 3; ++i) {
    hosts[i]->Send("create");
    EXPECT_NE(RoomCode(*hosts[i]), "") << i;
  }
  hosts[3]->Send("create");
  EXPECT_EQ(hosts[3]->Read(), "err The server has no room for another game: try later.");
  // The limit counts rooms held: one given up makes room for another. (An
  // answer to the leaver's next line shows its leave was taken.)
  hosts[0]->Send("leave");
  hosts[0]->Send("rooms");
  ASSERT_TRUE(hosts[0]->Expect("rooms"));
  hosts[3]->Send("create");
  EXPECT_NE(RoomCode(*hosts[3]), "");
}

TEST(ServerLimits, RoomsOpenedFromOneAddress) {
  TTestServer server([](TServerOptions& o) {
    AllFar(o);
    o.RoomsPerAddress = 3;
  });
  const auto ann = ClientFrom(server.Port(), "127.0.0.1");
  ASSERT_TRUE(ann->Hello("Ann"));
  // Each create leaves the room before, so no more than one is ever held.
  for (int i = 0; i < 3; ++i) {
    ann->Send("create");
    EXPECT_NE(RoomCode(*ann), "") << i;
  }
  ann->Send("create");
  EXPECT_EQ(ann->Expect("err"), "err You are opening rooms too fast: wait a minute.");
  // The allowance is the address's, whichever connection asks, and a
  // "quick" that must open a room is refused the same way.
  const auto again = ClientFrom(server.Port(), "127.0.0.1");
  ASSERT_TRUE(again->Hello("Ann"));
  again->Send("quick");
  EXPECT_EQ(again->Read(), "err You are opening rooms too fast: wait a minute.");
  const auto bob = ClientFrom(server.Port(), "127.0.0.2");
  ASSERT_TRUE(bob->Hello("Bob"));
  bob->Send("create");
  EXPECT_NE(RoomCode(*bob), "");
}

TEST(ServerLimits, WatchersOfOneRoom) {
  TTestServer server(AllFar);
  TWsTestClient host(server.Port());
  ASSERT_TRUE(host.Hello("Host"));
  host.Send("create");
  const std::string code = RoomCode(host);
  std::vector<std::unique_ptr<TWsTestClient>> watchers;
  for (int i = 0; i < MaxSpectators; ++i) {
    watchers.push_back(std::make_unique<TWsTestClient>(server.Port()));
    ASSERT_TRUE(watchers.back()->Hello("W" + std::to_string(i)));
    watchers.back()->Send("watch " + code);
    const auto room = watchers.back()->Expect("room");
    ASSERT_TRUE(room) << i;
    EXPECT_EQ(Words(*room).at(2), "-1") << i;
  }
  TWsTestClient oneMore(server.Port());
  ASSERT_TRUE(oneMore.Hello("Late"));
  oneMore.Send("watch " + code);
  EXPECT_EQ(oneMore.Read(), "err Room " + code + " has as many watchers as it can take.");
  // A place given up is a place free again.
  watchers.front()->Send("leave");
  watchers.front()->Send("rooms");
  ASSERT_TRUE(watchers.front()->Expect("rooms"));
  oneMore.Send("watch " + code);
  EXPECT_TRUE(oneMore.Expect("room"));
}

TEST(ServerLimits, MessagesUpToTheBurstAndNotOneMore) {
  // Hardly any refill while the test runs: the burst alone decides.
  TTestServer server({}, [](TServer& s) { s.SetPeerLimits(TPeerLimits{0.01, 6, 0.5, 5}); });
  TWsTestClient c(server.Port());
  ASSERT_TRUE(c.Hello("Ann"));  // the first message of six
  for (int i = 0; i < 5; ++i) {
    c.Send("rooms");
    EXPECT_EQ(c.Read(), "rooms 0") << i;
  }
  c.Send("rooms");
  EXPECT_EQ(c.Read(), "err You are sending too much too fast: slow down.");
  EXPECT_EQ(c.Read(500ms), std::nullopt);
}

TEST(TokenBucket, GrantsTheBurstThenTheRate) {
  const TClock::time_point t0{};
  TTokenBucket bucket(2, 5, t0);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(bucket.Take(t0)) << i;
  EXPECT_FALSE(bucket.Take(t0));
  // Half a second brings one token at two a second, not before.
  TTokenBucket early = bucket;
  EXPECT_FALSE(early.Take(t0 + 499ms));
  EXPECT_TRUE(bucket.Take(t0 + 500ms));
  EXPECT_FALSE(bucket.Take(t0 + 500ms));
  // However long the wait, no more than the burst comes back.
  EXPECT_FALSE(bucket.Full(t0 + 2400ms));
  EXPECT_TRUE(bucket.Full(t0 + 3s));
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(bucket.Take(t0 + 1h)) << i;
  EXPECT_FALSE(bucket.Take(t0 + 1h));
}

}  // namespace
}  // namespace pegloft::server::testing
