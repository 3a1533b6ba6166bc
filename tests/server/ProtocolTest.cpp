// The connection and room side of the protocol over real sockets: the
// upgrade the game's client sends, the greeting, rooms, seats, settings,
// chat and the limits that keep one client from hurting the others.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "ServerFixture.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

// The room line's words: code, seat, host flag, token.
struct TRoomLine {
  std::string Code;
  int Seat = -2;
  bool Host = false;
  std::string Token;
};

TRoomLine ExpectRoom(TWsTestClient& c) {
  const auto line = c.Expect("room");
  EXPECT_TRUE(line);
  if (!line) return {};
  const auto w = Words(*line);
  EXPECT_EQ(w.size(), 5u) << *line;
  if (w.size() != 5) return {};
  return TRoomLine{w[1], std::stoi(w[2]), w[3] == "1", w[4]};
}

std::string ExpectLobby(TWsTestClient& c) {
  const auto line = c.Expect("lobby");
  EXPECT_TRUE(line);
  return line.value_or("");
}

// A watcher's room line: seat -1 and no token; then the room as it is.
void ExpectWatcher(TWsTestClient& c, const std::string& lobby) {
  const TRoomLine r = ExpectRoom(c);
  EXPECT_EQ(r.Seat, -1);
  EXPECT_EQ(r.Token, "-");
  EXPECT_EQ(ExpectLobby(c), lobby);
}

// Ann opens a room for two and Bob takes its second seat; Ann's room line.
TRoomLine AnnAndBobSit(TWsTestClient& ann, TWsTestClient& bob) {
  ann.Send("create");
  const TRoomLine a = ExpectRoom(ann);
  bob.Send("join " + a.Code);
  EXPECT_EQ(ExpectRoom(bob).Seat, 1);
  EXPECT_EQ(ExpectLobby(bob), "lobby 2 0 0 1 0 0 lobby +Ann +Bob # # 0");
  return a;
}

// Sends the game client's exact upgrade request byte for byte and reads
// the answer and the first frames as that client would.
TEST(ServerProtocol, AcceptsTheClientsUpgradeRequestAsSent) {
  TTestServer server;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(server.Port()));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string request =
      "GET /ws HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(server.Port()) +
      "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
      "Sec-WebSocket-Key: x3JJHMbDL1EzLkh9GBhXDw==\r\n"
      "Sec-WebSocket-Version: 13\r\n\r\n";
  ASSERT_EQ(::send(fd, request.data(), request.size(), 0), static_cast<ssize_t>(request.size()));
  std::string got;
  char buf[4096];
  while (got.find("\r\n\r\n") == std::string::npos && got.size() < 8192) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 10000), 0);
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got.substr(0, 12), "HTTP/1.1 101");
  EXPECT_NE(got.find("HSmrc0sMlYUkAGmm5OPpG2HaGWk="), std::string::npos) << got;
  got.erase(0, got.find("\r\n\r\n") + 4);

  const std::string hello = MaskedFrame(1, "hello 101 0.1.0 Ann");
  ASSERT_EQ(::send(fd, hello.data(), hello.size(), 0), static_cast<ssize_t>(hello.size()));
  while (got.size() < 4) {
    pollfd p{fd, POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 10000), 0);
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    ASSERT_GT(n, 0);
    got.append(buf, static_cast<std::size_t>(n));
  }
  // One unmasked, final text frame of two bytes: "ok".
  EXPECT_EQ(got.substr(0, 4), std::string("\x81\x02ok", 4));
  ::close(fd);
}

TEST(ServerProtocol, GreetsAndRefusesOtherProtocols) {
  TTestServer server;
  TWsTestClient early(server.Port());
  ASSERT_TRUE(early.Ok()) << early.Status();
  early.Send("create");
  EXPECT_EQ(early.Read(), "err Say hello first.");
  early.Send("ping");
  EXPECT_EQ(early.Read(), "pong");
  EXPECT_TRUE(early.Hello("Ann"));

  TWsTestClient old(server.Port());
  old.Send("hello 100 0.0.9 Bob");
  EXPECT_EQ(old.Read(), "reload 0.1.0");
  EXPECT_TRUE(old.WaitClosed());
}

TEST(ServerProtocol, RoomsSeatsSettingsAndWatchers) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port()), cat(server.Port()), dan(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && cat.Hello("Cat Lee") && dan.Hello("Dan"));

  ann.Send("create");
  const TRoomLine a = ExpectRoom(ann);
  EXPECT_EQ(a.Seat, 0);
  EXPECT_TRUE(a.Host);
  EXPECT_EQ(a.Token.size(), 32u);
  EXPECT_EQ(ExpectLobby(ann), "lobby 2 0 0 1 0 0 lobby +Ann # # # 0");

  // The code is case-blind; the joiner takes the free seat.
  std::string lower = a.Code;
  for (char& ch : lower) ch = static_cast<char>(std::tolower(ch));
  bob.Send("join " + lower);
  const TRoomLine b = ExpectRoom(bob);
  EXPECT_EQ(b.Code, a.Code);
  EXPECT_EQ(b.Seat, 1);
  EXPECT_FALSE(b.Host);
  EXPECT_NE(b.Token, a.Token);
  EXPECT_EQ(ExpectLobby(bob), "lobby 2 0 0 1 0 0 lobby +Ann +Bob # # 0");
  EXPECT_EQ(ExpectLobby(ann), "lobby 2 0 0 1 0 0 lobby +Ann +Bob # # 0");

  // Only the host configures, and only sensible settings.
  bob.Send("config 4 1 3 1 60 1");
  EXPECT_EQ(bob.Expect("err"), "err Only the host can change the settings.");
  const struct {
    const char* Line;
    const char* Error;
  } bad[] = {
      {"config 5 0 0 1 0 0", "err A game has 2, 3 or 4 players."},
      {"config 3 1 0 1 0 0", "err Teams need four players."},
      {"config 2 0 4 1 0 0", "err The game options are 0 to 3."},
      {"config 2 0 0 2 0 0", "err The computer's skill is 0 (easy), 1 (normal) or 6 (expert)."},
      {"config 2 0 0 5 0 0", "err The computer's skill is 0 (easy), 1 (normal) or 6 (expert)."},
      {"config 2 0 0 7 0 0", "err The computer's skill is 0 (easy), 1 (normal) or 6 (expert)."},
      {"config 2 0 0 -1 0 0", "err The computer's skill is 0 (easy), 1 (normal) or 6 (expert)."},
      {"config 2 0 0 1 3601 0", "err The turn timer is 0 (none) to 3600 seconds."},
  };
  for (const auto& c : bad) {
    ann.Send(c.Line);
    EXPECT_EQ(ann.Expect("err"), c.Error) << c.Line;
  }
  // Expert bots are the skill's own number, as the settings file keeps it.
  ann.Send("config 2 0 0 6 0 0");
  EXPECT_EQ(ExpectLobby(ann), "lobby 2 0 0 6 0 0 lobby +Ann +Bob # # 0");
  EXPECT_EQ(ExpectLobby(bob), "lobby 2 0 0 6 0 0 lobby +Ann +Bob # # 0");
  ann.Send("config 4 1 3 1 60 1");
  EXPECT_EQ(ExpectLobby(ann), "lobby 4 1 3 1 60 1 lobby +Ann +Bob # # 0");
  EXPECT_EQ(ExpectLobby(bob), "lobby 4 1 3 1 60 1 lobby +Ann +Bob # # 0");

  // Moving seats keeps the token.
  bob.Send("seat 3");
  const TRoomLine b3 = ExpectRoom(bob);
  EXPECT_EQ(b3.Seat, 3);
  EXPECT_EQ(b3.Token, b.Token);
  EXPECT_EQ(ExpectLobby(bob), "lobby 4 1 3 1 60 1 lobby +Ann # # +Bob 0");
  // The refusals count seats from 1, as the game's screens do.
  bob.Send("seat 0");
  EXPECT_EQ(bob.Expect("err"), "err Seat 1 is taken.");
  bob.Send("seat 4");
  EXPECT_EQ(bob.Expect("err"), "err This game has no seat 5.");
  ann.Send("config 3 0 3 1 60 1");
  EXPECT_EQ(ann.Expect("err"), "err Seat 4 is taken: that player must move first.");

  // A watcher is seat -1 without a token, and may then sit down.
  cat.Send("watch " + a.Code);
  ExpectWatcher(cat, "lobby 4 1 3 1 60 1 lobby +Ann # # +Bob 1");
  cat.Send("seat 1");
  const TRoomLine c1 = ExpectRoom(cat);
  EXPECT_EQ(c1.Seat, 1);
  EXPECT_EQ(c1.Token.size(), 32u);
  EXPECT_EQ(ExpectLobby(cat), "lobby 4 1 3 1 60 1 lobby +Ann +Cat\u00a0Lee # +Bob 0");

  // The public room is listed; an unknown code is not a room.
  dan.Send("rooms");
  EXPECT_EQ(dan.Read(), "rooms 1");
  EXPECT_EQ(dan.Read(), "rl " + a.Code + " lobby 4 3 0 60 Ann");
  dan.Send("join ZZZZZZ");
  EXPECT_EQ(dan.Read(), "err There is no room ZZZZZZ.");
  dan.Send("join <b>");
  EXPECT_EQ(dan.Read(), "err There is no such room.");

  // Only the host starts; when the host leaves, the lowest connected
  // person becomes host and hears it.
  bob.Send("start");
  EXPECT_EQ(bob.Expect("err"), "err Only the host can start the game.");
  ann.Send("leave");
  const TRoomLine host = ExpectRoom(cat);
  EXPECT_EQ(host.Seat, 1);
  EXPECT_TRUE(host.Host);
  EXPECT_EQ(ExpectLobby(cat), "lobby 4 1 3 1 60 1 lobby # +Cat\u00a0Lee # +Bob 0");

  // "quick" fills the free seats of the public room, then opens a new one.
  TWsTestClient eve(server.Port());
  ASSERT_TRUE(eve.Hello("Eve"));
  dan.Send("quick");
  const TRoomLine d = ExpectRoom(dan);
  EXPECT_EQ(d.Code, a.Code);
  EXPECT_EQ(d.Seat, 0);
  eve.Send("quick");
  const TRoomLine e = ExpectRoom(eve);
  EXPECT_EQ(e.Code, a.Code);
  EXPECT_EQ(e.Seat, 2);
  ann.Send("quick");
  const TRoomLine fresh = ExpectRoom(ann);
  EXPECT_NE(fresh.Code, a.Code);
  EXPECT_EQ(fresh.Seat, 0);
  EXPECT_TRUE(fresh.Host);
  EXPECT_EQ(ExpectLobby(ann), "lobby 2 0 0 1 0 1 lobby +Ann # # # 0");
  EXPECT_TRUE(ann.Violations().empty() && bob.Violations().empty() && cat.Violations().empty());
}

// A seat is given back only for its whole token: not a prefix, not one
// hex digit, not a digit more or a letter in capitals.
TEST(ServerProtocol, ARejoinNeedsTheWholeToken) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port()), eve(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && eve.Hello("Eve"));
  const TRoomLine a = AnnAndBobSit(ann, bob);
  ann.Close();
  EXPECT_EQ(ExpectLobby(bob), "lobby 2 0 0 1 0 0 lobby ~Ann +Bob # # 0");

  const std::string t = a.Token;
  std::string upper = t, last = t;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  last.back() = last.back() == '0' ? '1' : '0';
  std::vector<std::string> wrong = {
      t.substr(0, 31), t.substr(0, 16), t.substr(0, 1), t + "0", last, upper, t.substr(1), "-"};
  for (const char digit : std::string("0123456789abcdef")) wrong.emplace_back(1, digit);
  for (const std::string& token : wrong) {
    if (token == t) continue;  // an all-digit token has no capitals
    eve.Send("join " + a.Code + " " + token);
    EXPECT_EQ(eve.Read(), "err Your seat in room " + a.Code + " is gone: join the room again.")
        << token;
  }
  // Bob saw nobody sit down; the whole token still works.
  EXPECT_EQ(bob.Read(std::chrono::milliseconds(300)), std::nullopt);
  eve.Send("join " + a.Code + " " + t);
  EXPECT_EQ(eve.Read(), "room " + a.Code + " 0 1 " + t);
  EXPECT_EQ(ExpectLobby(bob), "lobby 2 0 0 1 0 0 lobby +Eve +Bob # # 0");
}

// At a table for two with both seats taken, a third person watches: no
// seat the game does not have, no token, no moves.
TEST(ServerProtocol, AThirdPersonAtATableForTwoWatches) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port()), cat(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && cat.Hello("Cat"));
  const TRoomLine a = AnnAndBobSit(ann, bob);
  cat.Send("join " + a.Code);
  ExpectWatcher(cat, "lobby 2 0 0 1 0 0 lobby +Ann +Bob # # 1");
  cat.Send("seat 2");  // the third seat: texts count seats from 1
  EXPECT_EQ(cat.Expect("err"), "err This game has no seat 3.");
  ann.Send("start");
  ASSERT_TRUE(cat.Expect("live"));
  cat.Send("mv 0 d 0 1");
  EXPECT_EQ(cat.Expect("rej"), "rej");
}

TEST(ServerProtocol, RemovesRoomsNobodyIsIn) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob"));
  ann.Send("quick");
  const TRoomLine a = ExpectRoom(ann);
  ann.Send("create");  // leaves the first room for a new one
  const TRoomLine second = ExpectRoom(ann);
  bob.Send("join " + a.Code);
  EXPECT_EQ(bob.Read(), "err There is no room " + a.Code + ".");
  bob.Send("rooms");
  EXPECT_EQ(bob.Read(), "rooms 0");
  // A room whose only person lost the connection waits for them.
  ann.Close();
  bob.Send("watch " + second.Code);
  EXPECT_EQ(ExpectRoom(bob).Code, second.Code);
  EXPECT_EQ(server.Server().Lobby().Count(), 1u);
}

TEST(ServerProtocol, RelaysChatAndLimitsIt) {
  TTestServer server;
  TWsTestClient ann(server.Port()), bob(server.Port()), eve(server.Port());
  ASSERT_TRUE(ann.Hello("Ann") && bob.Hello("Bob") && eve.Hello("Eve"));
  ann.Send("say nobody hears this");
  EXPECT_EQ(ann.Read(), "err You are not in a room.");
  ann.Send("create");
  const TRoomLine a = ExpectRoom(ann);
  bob.Send("join " + a.Code);
  ExpectRoom(bob);
  eve.Send("watch " + a.Code);
  ExpectRoom(eve);

  ann.Send("say  hello  there\x07 ");
  EXPECT_EQ(bob.Expect("chat"), "chat 0 Ann hello  there");
  EXPECT_EQ(eve.Expect("chat"), "chat 0 Ann hello  there");
  EXPECT_EQ(ann.Expect("chat"), "chat 0 Ann hello  there");
  eve.Send("say " + std::string(300, 'w'));
  EXPECT_EQ(bob.Expect("chat"), "chat -1 Eve " + std::string(200, 'w'));

  // A burst past the limit: some lines go through, then a clear refusal.
  for (int i = 0; i < 12; ++i) bob.Send("say line " + std::to_string(i));
  EXPECT_EQ(bob.Expect("err"), "err You are chatting too fast: wait a few seconds.");
  int relayed = 0;
  while (const auto line = ann.Read(500ms)) relayed += line->rfind("chat 1 Bob line", 0) == 0;
  EXPECT_GE(relayed, 5);
  EXPECT_LT(relayed, 12);
}

TEST(ServerProtocol, LimitsMessagesAndConnections) {
  TTestServer server(
      [](TServerOptions& o) {
        o.MaxPerAddress = 3;
        o.MaxConnections = 3;
      },
      [](TServer& s) {
        s.SetPeerLimits(TPeerLimits{5, 10, 0.5, 5});
      });
  // A message over the size limit ends the connection.
  TWsTestClient big(server.Port());
  ASSERT_TRUE(big.Hello("Big"));
  big.Send("say " + std::string(5000, 'x'));
  EXPECT_TRUE(big.WaitClosed());

  // A flood is cut off with a warning; the lines over the limit are lost.
  TWsTestClient flood(server.Port());
  ASSERT_TRUE(flood.Hello("Flo"));
  for (int i = 0; i < 40; ++i) flood.Send("rooms");
  flood.Send("mv 0 k");
  EXPECT_EQ(flood.Expect("err"), "err You are sending too much too fast: slow down.");
  // A move lost to the limit is refused, so a client may send it again.
  EXPECT_EQ(flood.Expect("rej"), "rej");
  int answers = 0;
  for (const auto& line : flood.Skipped()) answers += line.rfind("rooms ", 0) == 0;
  while (const auto line = flood.Read(500ms)) answers += line->rfind("rooms ", 0) == 0;
  EXPECT_LT(answers, 40);

  // The third connection from one address is turned away. ("big" is gone,
  // but its place may not be given back yet: wait for a free one.)
  TWsTestClient second(server.Port());
  EXPECT_TRUE(second.Ok());
  std::unique_ptr<TWsTestClient> third;
  for (int i = 0; i < 50 && !(third && third->Ok()); ++i) {
    third = std::make_unique<TWsTestClient>(server.Port());
    if (!third->Ok()) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(third->Ok());
  TWsTestClient fourth(server.Port());
  EXPECT_FALSE(fourth.Ok());
  EXPECT_EQ(fourth.Status(), "HTTP/1.1 503 Service Unavailable");
}

TEST(ServerProtocol, ClosesIdleConnections) {
  TTestServer server([](TServerOptions& o) { o.IdleSeconds = 2; });
  TWsTestClient quiet(server.Port()), chatty(server.Port());
  ASSERT_TRUE(quiet.Hello("Quiet") && chatty.Hello("Chatty"));
  // "ping" keeps a connection alive; silence ends it.
  for (int i = 0; i < 15; ++i) {
    chatty.Send("ping");
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_TRUE(quiet.WaitClosed());
  chatty.Send("rooms");
  EXPECT_EQ(chatty.Expect("rooms"), "rooms 0") << "after the answers to the pings";
  bool logged = false;
  for (const auto& line : server.Logs()) logged |= line.find("idle for 2 s") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace pegloft::server::testing
