// The options that join a server to other services: --redis and
// --postgres are checked before anything starts, and a connection string
// (which may hold a password) is never repeated in a message.
#include <gtest/gtest.h>

#include <regex>

#include "HttpGet.h"
#include "ProcessRun.h"
#include "server/app/ServerOptions.h"
#include "tools/engines/EngineProcess.h"
#include "tools/engines/RedisEngine.h"

namespace pegloft::server::testing {
namespace {

const std::string Bin = PEGLOFT_SERVER_BIN;

TEST(ServiceOptions, RedisAddressIsHostAndPortWithinBounds) {
  const std::string longest(253, 'a');
  // The cases sit on both sides of each bound: ports 1 and 65535 pass while 0 and 65536 fail, and
  // a host of 253 bytes passes while 254 fail. An IPv6 address needs its brackets, since its own
  // colons would blur where the port begins.
  const struct {
    std::string Text;
    bool Ok;
  } cases[] = {
      {"127.0.0.1:6379", true},
      {"redis.example.org:1", true},
      {"[::1]:65535", true},
      {longest + ":6379", true},
      {longest + "a:6379", false},  // one byte past the longest host
                                    // name
      {"127.0.0.1:0", false},
      {"127.0.0.1:65536", false},
      {"127.0.0.1:", false},
      {":6379", false},
      {"127.0.0.1", false},
      {"redis_host:6379", false},
      {"redis host:6379", false},
      {"::1:6379", false},
      {"127.0.0.1:6379 ", false},
  };
  for (const auto& c : cases) {
    std::string host;
    int port = 0;
    EXPECT_EQ(ParseServiceAddress(c.Text, host, port), c.Ok) << c.Text;
  }
  std::string host;
  int port = 0;
  // The brackets only mark off the address in the text; the host comes back without them.
  ASSERT_TRUE(ParseServiceAddress("[::1]:7000", host, port));
  EXPECT_EQ(host, "::1");
  EXPECT_EQ(port, 7000);
}

// Runs the real program with strings that fail at different stages: two that do not parse, two
// that parse but reach no database, and one a byte over the length limit of 4096.
TEST(ServiceOptions, ConnectionStringsAreNeverRepeated) {
  const std::string secret = "hunter2secret";
  // A port with no listener, so well-formed strings get as far as connecting and fail there.
  const int nothing = engines::FreeLoopbackPort();
  const struct {
    std::string ConnInfo;
    const char* Says;
  } cases[] = {
      // Not a connection string at all: refused before any connection.
      {secret, "pegloft-server: --postgres: not a PostgreSQL connection string"},
      {"host=127.0.0.1 password=" + secret + " bogus", "--postgres: not a PostgreSQL"},
      {"postgresql://ann:" + secret + "@127.0.0.1:" + std::to_string(nothing) + "/x",
       "pegloft-server: cannot set up the Hall of Fame in PostgreSQL: cannot connect"},
      {"host=127.0.0.1 port=" + std::to_string(nothing) + " password=" + secret,
       "pegloft-server: cannot set up the Hall of Fame in PostgreSQL: cannot connect"},
      {std::string(4097, 'x'), "--postgres takes a PostgreSQL connection string of 1 to 4096"},
  };
  for (const auto& c : cases) {
    const TProcessResult r = RunProcess({Bin, "--listen", "127.0.0.1:0", "--postgres", c.ConnInfo},
                                        std::chrono::seconds(30));
    // Each of these failures ends the program with code 2 before it serves anything.
    EXPECT_EQ(r.ExitCode, 2) << r.Err;
    EXPECT_NE(r.Err.find(c.Says), std::string::npos) << r.Err;
    EXPECT_EQ(r.Err.find(secret), std::string::npos) << r.Err;
    // Exactly one newline means one line of explanation, so a longer message from the database
    // library cannot slip through behind it.
    EXPECT_EQ(std::count(r.Err.begin(), r.Err.end(), '\n'), 1) << r.Err;
  }
}

TEST(ServiceOptions, StartsOnlyWithARedisThatAnswers) {
  // Nothing listens on this port, so the program has to give up at startup rather than run without
  // Redis.
  const std::string nowhere = "127.0.0.1:" + std::to_string(engines::FreeLoopbackPort());
  const TProcessResult refused =
      RunProcess({Bin, "--listen", "127.0.0.1:0", "--redis", nowhere}, std::chrono::seconds(30));
  EXPECT_EQ(refused.ExitCode, 2);
  // Searching backwards from position 0 can match only at the start, so this checks the prefix and
  // leaves the reason after it open.
  EXPECT_EQ(refused.Err.rfind("pegloft-server: Redis at " + nowhere + " does not answer: ", 0), 0u)
      << refused.Err;

  engines::TRedisEngine redis;
  ASSERT_TRUE(redis.Start()) << redis.Error();
  // Declared after redis and before server, so on leaving the test the child goes first, then its
  // folder, then Redis.
  engines::TTempFolder data("pegloft-server-redis");
  TChild server(
      {Bin, "--listen", "127.0.0.1:0", "--data", data.Path().string(), "--redis", redis.Address()});
  // With port 0 in --listen the system picks the port, and this first line is where the test
  // learns it.
  const std::string first = server.ErrLine(std::chrono::seconds(30));
  std::smatch m;
  ASSERT_TRUE(std::regex_match(first, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
      << first;
  // Served before it is stopped: the line comes a moment before the
  // server's signal handlers are in place.
  EXPECT_EQ(HttpGet(std::stoi(m[1]), "/healthz").Body, "ok\n");
  EXPECT_EQ(server.Stop(), 0);
}

}  // namespace
}  // namespace pegloft::server::testing
