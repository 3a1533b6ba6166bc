// The shipped HAProxy configuration: valid as it is, and in front of two
// pegloft-server processes it spreads whole games over both by their
// connections, checks them on /healthz, and sends new players past a
// server that has stopped without them seeing an error.
#include <gtest/gtest.h>

#include <fstream>
#include <future>
#include <sstream>

#include "GameMirror.h"
#include "ServerProcess.h"
#include "WsTestClient.h"
#include "tools/engines/HaproxyEngine.h"

namespace pegloft::server::testing {
namespace {

std::string Shipped() {
  std::ifstream in(PEGLOFT_HAPROXY_EXAMPLE);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The shipped configuration with what only an operator's machine has
// (syslog, the chroot, the haproxy user, running as a daemon, descriptors
// for 100,000 connections) taken out,
// the front on port and the servers at ports. Every line it changes must
// be in the file, exactly once.
std::string ForTest(const std::string& shipped, int port, const std::vector<int>& servers) {
  const std::string serverLines = [&] {
    std::string out;
    for (std::size_t i = 0; i < servers.size(); ++i)
      out += "    server s" + std::to_string(i) + " 127.0.0.1:" + std::to_string(servers[i]) + "\n";
    return out;
  }();
  const std::pair<std::string, std::string> edits[] = {
      {"    log /dev/log local0\n", "    log stdout format raw local0\n"},
      {"    chroot /var/lib/haproxy\n", ""},
      {"    user haproxy\n", ""},
      {"    group haproxy\n", ""},
      {"    daemon\n", ""},
      {"    maxconn 100000\n", "    maxconn 1000\n"},
      {"    bind 0.0.0.0:8766\n", "    bind 127.0.0.1:" + std::to_string(port) + "\n"},
      {"    server one 127.0.0.1:8767\n", serverLines},
      {"    server two 127.0.0.1:8768\n", ""},
  };
  std::string config = shipped;
  for (const auto& [from, to] : edits) {
    const std::size_t at = config.find(from);
    EXPECT_NE(at, std::string::npos) << "the example has no line " << from;
    EXPECT_EQ(config.find(from, at + 1), std::string::npos) << "twice: " << from;
    if (at != std::string::npos) config.replace(at, from.size(), to);
  }
  return config;
}

// One person against the computer to the game's end; "" when it got there.
std::string PlayAgainstTheComputer(TWsTestClient& c) {
  c.Send("create");
  if (!c.Expect("room")) return "no room";
  c.Send("config 2 0 1 0 0 0");
  c.Send("start");
  TGameMirror mirror;
  int sentFor = -1;
  for (int i = 0; i < 5000 && !mirror.Over; ++i) {
    TCribMove move;
    // The only person seated moves every show on, the computer's too.
    const bool show = mirror.Started && !mirror.Game.IsOver() && mirror.Game.Phase == phShow;
    if (show) move = TCribMove{mkContinue, -1, -1};
    if (sentFor != mirror.NextSeq && (show || mirror.MyMove(0, move))) {
      c.Send("mv " + std::to_string(mirror.NextSeq) + " " + MoveText(move));
      sentFor = mirror.NextSeq;
    }
    const auto line = c.Read();
    if (!line) return "no line from the server";
    if (!mirror.Take(*line)) return mirror.Error;
  }
  return mirror.Over ? "" : "the game did not end";
}

// Connects count players through port (each held open before the next
// comes, so the balancer sees them all), then plays their games at once.
std::vector<std::string> PlayGames(int port, int count) {
  std::vector<std::unique_ptr<TWsTestClient>> players;
  for (int i = 0; i < count; ++i) {
    players.push_back(std::make_unique<TWsTestClient>(port));
    EXPECT_TRUE(players.back()->Hello("P" + std::to_string(i))) << players.back()->Status();
  }
  std::vector<std::future<std::string>> games;
  for (auto& p : players)
    games.push_back(
        std::async(std::launch::async, [&c = *p] { return PlayAgainstTheComputer(c); }));
  std::vector<std::string> results;
  for (auto& g : games) results.push_back(g.get());
  return results;
}

int Count(const std::vector<std::string>& lines, const std::string& part) {
  int n = 0;
  for (const auto& line : lines) n += line.find(part) != std::string::npos;
  return n;
}

TEST(Haproxy, TheShippedConfigurationIsValid) {
  engines::THaproxyEngine haproxy;
  EXPECT_TRUE(haproxy.Check(Shipped())) << haproxy.Error();
  EXPECT_TRUE(haproxy.Check(ForTest(Shipped(), 8766, {8767, 8768}))) << haproxy.Error();
  // The check does find faults: a server line without its address.
  EXPECT_FALSE(haproxy.Check(Shipped() + "    server three\n"));
}

TEST(Haproxy, SpreadsGamesOverTwoServersAndPassesAStoppedOneBy) {
  // Behind the proxy every connection comes from its address.
  const std::vector<std::string> options = {"--computer-delay", "0", "--max-per-address", "4096"};
  TServerProcess one(options), two(options);
  ASSERT_TRUE(one.Port() && two.Port());
  engines::THaproxyEngine haproxy;
  ASSERT_TRUE(haproxy.Start([&](int port) {
    return ForTest(Shipped(), port, {one.Port(), two.Port()});
  })) << haproxy.Error();

  for (const std::string& error : PlayGames(haproxy.Port(), 6)) EXPECT_EQ(error, "");
  // Least connections: six held at once make three on each.
  const auto oneLog = one.NewLogLines(), twoLog = two.NewLogLines();
  EXPECT_EQ(Count(oneLog, " from 127.0.0.1 opened"), 3);
  EXPECT_EQ(Count(twoLog, " from 127.0.0.1 opened"), 3);

  // One server stops: new players reach the other without an error, at
  // once, before the health checks have noticed.
  EXPECT_EQ(one.Stop(), 0);
  for (const std::string& error : PlayGames(haproxy.Port(), 4)) EXPECT_EQ(error, "");
  const auto laterLog = two.NewLogLines();
  EXPECT_EQ(Count(laterLog, " from 127.0.0.1 opened"), 4);
  // HAProxy asks the servers for /healthz (every 2 s, the first time at
  // some moment within that).
  int checks = Count(twoLog, ": GET /healthz 200") + Count(laterLog, ": GET /healthz 200");
  for (int i = 0; i < 50 && checks == 0; ++i)
    checks = Count(two.NewLogLines(), ": GET /healthz 200");
  EXPECT_GT(checks, 0);
  EXPECT_TRUE(haproxy.Running());
}

}  // namespace
}  // namespace pegloft::server::testing
