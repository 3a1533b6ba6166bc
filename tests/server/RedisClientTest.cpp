// The Redis client against a real redis-server: commands and pub/sub, a
// restart and a hang of Redis (the client comes back by itself, renewing
// its subscriptions), and the bounds on what one reply may cost.
#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <future>
#include <mutex>
#include <thread>

#include "server/redis/RedisClient.h"
#include "tools/engines/RedisEngine.h"

namespace pegloft::server::testing {
namespace {

using namespace std::chrono_literals;
namespace net = boost::asio;

// An io_context run by two threads, as the server runs its own.
class TIoThreads {
 public:
  TIoThreads() {
    for (int i = 0; i < 2; ++i) threads_.emplace_back([this] { ioc_.run(); });
  }
  ~TIoThreads() {
    work_.reset();
    ioc_.stop();
    for (auto& t : threads_) t.join();
  }
  net::any_io_executor Executor() { return ioc_.get_executor(); }

 private:
  net::io_context ioc_;
  net::executor_work_guard<net::io_context::executor_type> work_{ioc_.get_executor()};
  std::vector<std::thread> threads_;
};

// What the client reports, kept for the test thread to wait on.
class TWatcher {
 public:
  void State(bool up) {
    std::lock_guard lock(mutex_);
    up_ = up;
    ups_ += up;
    changed_.notify_all();
  }
  void Message(const std::string& channel, const std::string& payload) {
    std::lock_guard lock(mutex_);
    messages_.push_back(channel + "=" + payload);
    changed_.notify_all();
  }
  bool WaitUp(bool up, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return up_ == up; });
  }
  int Ups() {
    std::lock_guard lock(mutex_);
    return ups_;
  }
  // Until the client has come up (again) after the first ups.
  bool WaitUpAfter(int ups, std::chrono::milliseconds timeout = 20s) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return up_ && ups_ > ups; });
  }
  std::vector<std::string> WaitMessages(std::size_t n, std::chrono::milliseconds timeout = 10s) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return messages_.size() >= n; });
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool up_ = false;
  int ups_ = 0;
  std::vector<std::string> messages_;
};

TRedisSettings SettingsFor(const engines::TRedisEngine& redis) {
  TRedisSettings s;
  s.Port = redis.Port();
  s.ReplyTimeout = 500ms;
  s.PingEvery = 200ms;
  s.RetryMost = 200ms;
  return s;
}

TRedisReply Call(TRedisClient& client, std::vector<std::string> argv) {
  auto done = std::make_shared<std::promise<TRedisReply>>();
  auto answer = done->get_future();
  client.Command(std::move(argv), [done](TRedisReply r) { done->set_value(std::move(r)); });
  if (answer.wait_for(20s) != std::future_status::ready) return FailedReply("test: no answer");
  return answer.get();
}

struct TClientUnderTest {
  TClientUnderTest(net::any_io_executor ex, const TRedisSettings& settings)
      : client(std::move(ex), settings) {
    client.OnState([this](bool up, const std::string&) { watcher.State(up); });
    client.Start();
  }
  TRedisReply Call(std::vector<std::string> argv) { return server::testing::Call(client, argv); }
  void Subscribe(const std::string& channel) {
    client.Subscribe(channel, [this, channel](const std::string& payload) {
      watcher.Message(channel, payload);
    });
  }
  TWatcher watcher;
  TRedisClient client;
};

// A redis-server of the test's own and the threads that run the client.
class RedisClient : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(redis.Start()) << redis.Error(); }
  engines::TRedisEngine redis;
  TIoThreads io;
};

TEST_F(RedisClient, RunsCommandsAndDeliversMessages) {
  TClientUnderTest t(io.Executor(), SettingsFor(redis));
  t.Subscribe("room:A");
  t.Subscribe("room:B");
  ASSERT_TRUE(t.watcher.WaitUp(true));

  // Values are bytes: a NUL, line ends and a space survive both ways.
  const std::string odd("a\0b\r\nc d", 8);
  EXPECT_EQ(t.Call({"SET", "k", odd}).Text, "OK");
  const TRedisReply got = t.Call({"GET", "k"});
  EXPECT_EQ(got.Kind, TRedisKind::String);
  EXPECT_EQ(got.Text, odd);
  EXPECT_EQ(t.Call({"GET", "missing"}).Kind, TRedisKind::Nil);
  const TRedisReply n = t.Call({"INCRBY", "n", "41"});
  EXPECT_EQ(n.Kind, TRedisKind::Integer);
  EXPECT_EQ(n.Integer, 41);
  const TRedisReply wrong = t.Call({"INCR", "k"});
  EXPECT_EQ(wrong.Kind, TRedisKind::Error);
  EXPECT_FALSE(wrong.Ok());
  EXPECT_EQ(t.Call({"RPUSH", "l", "x", "y"}).Integer, 2);
  const TRedisReply list = t.Call({"LRANGE", "l", "0", "-1"});
  ASSERT_EQ(list.Elements.size(), 2u);
  EXPECT_EQ(list.Elements[1].Text, "y");

  // Each publication reaches the one subscribed channel, in order.
  EXPECT_EQ(t.Call({"PUBLISH", "room:A", "mv 1"}).Integer, 1);
  EXPECT_EQ(t.Call({"PUBLISH", "room:B", odd}).Integer, 1);
  EXPECT_EQ(t.Call({"PUBLISH", "room:C", "nobody"}).Integer, 0);
  EXPECT_EQ(t.Call({"PUBLISH", "room:A", "mv 2"}).Integer, 1);
  EXPECT_EQ(t.watcher.WaitMessages(3),
            (std::vector<std::string>{"room:A=mv 1", "room:B=" + odd, "room:A=mv 2"}));

  // Unsubscribed, a channel has no listener left (PUBLISH counts them).
  t.client.Unsubscribe("room:A");
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    gone = t.Call({"PUBSUB", "NUMSUB", "room:A"}).Elements.at(1).Integer == 0;
    if (!gone) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(gone);
  EXPECT_EQ(t.Call({"PUBLISH", "room:B", "still"}).Integer, 1);
  EXPECT_EQ(t.watcher.WaitMessages(4).back(), "room:B=still");
}

TEST_F(RedisClient, ComesBackAfterRedisRestartsAndRenewsSubscriptions) {
  TClientUnderTest t(io.Executor(), SettingsFor(redis));
  t.Subscribe("room:R");
  ASSERT_TRUE(t.watcher.WaitUp(true));
  EXPECT_EQ(t.Call({"PUBLISH", "room:R", "before"}).Integer, 1);

  redis.Stop();
  ASSERT_TRUE(t.watcher.WaitUp(false));
  // Without Redis a command fails at once instead of waiting.
  const TRedisReply down = t.Call({"PING"});
  EXPECT_EQ(down.Kind, TRedisKind::Failed);
  EXPECT_FALSE(down.Text.empty());

  ASSERT_TRUE(redis.Start()) << redis.Error();
  ASSERT_TRUE(t.watcher.WaitUp(true));
  EXPECT_EQ(t.Call({"PING"}).Text, "PONG");
  // The subscription was made again on the new connection.
  EXPECT_EQ(t.Call({"PUBLISH", "room:R", "after"}).Integer, 1);
  EXPECT_EQ(t.watcher.WaitMessages(2), (std::vector<std::string>{"room:R=before", "room:R=after"}));
}

// A Redis that has just started takes connections while it reads its data
// back, refusing commands with "LOADING" meanwhile. The client is up again
// only once commands go through: what its owner sends on coming up (a
// room's journal entries that waited) must be taken, not refused.
TEST(RedisClientRestart, IsUpAgainOnlyOnceRedisHasReadItsDataBack) {
  engines::TRedisEngine redis(engines::TRedisSettings{true, "always"});
  ASSERT_TRUE(redis.Start()) << redis.Error();
  TIoThreads io;
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<TRedisReply> firsts;  // the answer to the first command of each coming up
  TRedisClient client(io.Executor(), SettingsFor(redis));
  client.OnState([&](bool up, const std::string&) {
    if (!up) return;
    client.Command({"INCR", "ups"}, [&](TRedisReply r) {
      std::lock_guard lock(mutex);
      firsts.push_back(std::move(r));
      answered.notify_all();
    });
  });
  client.Subscribe("room:L", [](const std::string&) {});
  client.Start();
  const auto waitFirsts = [&](std::size_t n) {
    std::unique_lock lock(mutex);
    return answered.wait_for(lock, 30s, [&] { return firsts.size() >= n; });
  };
  ASSERT_TRUE(waitFirsts(1));

  // Enough data, read back slowly, that the client reconnects meanwhile.
  EXPECT_EQ(Call(client, {"EVAL", "for i = 1, ARGV[1] do redis.call('SET', 'k' .. i, 'v') end", "0",
                          "10000"})
                .Kind,
            TRedisKind::Nil);
  EXPECT_TRUE(Call(client, {"BGREWRITEAOF"}).Ok());
  bool rewritten = false;
  for (int i = 0; i < 500 && !rewritten; ++i) {
    const std::string info = Call(client, {"INFO", "persistence"}).Text;
    rewritten = info.find("aof_rewrite_in_progress:0") != std::string::npos &&
                info.find("aof_rewrite_scheduled:0") != std::string::npos;
    if (!rewritten) std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(rewritten);
  redis.Stop();
  ASSERT_TRUE(
      redis.Start({"--key-load-delay", "100", "--loading-process-events-interval-bytes", "1024"}))
      << redis.Error();
  ASSERT_TRUE(waitFirsts(2));
  std::lock_guard lock(mutex);
  EXPECT_EQ(firsts[1].Kind, TRedisKind::Integer) << firsts[1].Text;
  EXPECT_EQ(firsts[1].Integer, 2);
  EXPECT_EQ(firsts.size(), 2u);
}

TEST_F(RedisClient, GivesUpOnAHungRedisWithinTheReplyTimeout) {
  TClientUnderTest t(io.Executor(), SettingsFor(redis));
  ASSERT_TRUE(t.watcher.WaitUp(true));

  const int ups = t.watcher.Ups();
  redis.Freeze(true);
  // The connection stays open, yet the command fails instead of hanging.
  const TRedisReply r = t.Call({"SET", "k", "v"});
  EXPECT_EQ(r.Kind, TRedisKind::Failed);
  EXPECT_NE(r.Text.find("did not answer"), std::string::npos) << r.Text;
  EXPECT_TRUE(t.watcher.WaitUp(false));
  redis.Freeze(false);
  ASSERT_TRUE(t.watcher.WaitUpAfter(ups));
  EXPECT_EQ(t.Call({"ECHO", "back"}).Text, "back");
}

TEST(RedisClientAlone, NotStartedOrUnreachableFailsAtOnce) {
  TIoThreads io;
  TRedisSettings settings;
  settings.Port = engines::FreeLoopbackPort();  // nothing listens there
  TRedisClient idle(io.Executor(), settings);
  std::promise<TRedisReply> first;
  idle.Command({"PING"}, [&](TRedisReply r) { first.set_value(std::move(r)); });
  auto f = first.get_future();
  ASSERT_EQ(f.wait_for(10s), std::future_status::ready);
  EXPECT_EQ(f.get().Text, "the Redis client is not started");

  TClientUnderTest t(io.Executor(), settings);
  const TRedisReply r = t.Call({"PING"});
  EXPECT_EQ(r.Kind, TRedisKind::Failed);
  EXPECT_FALSE(t.watcher.WaitUp(true, 300ms));
}

// A reply is refused past its bounds and costs the connection, which the
// client makes again; at the bound exactly it is taken.
TEST_F(RedisClient, RefusesRepliesPastTheirBounds) {
  TRedisSettings settings = SettingsFor(redis);
  settings.Bounds.MaxReplyBytes = 100000;
  settings.Bounds.MaxReplyElements = 1000;
  TClientUnderTest t(io.Executor(), settings);
  ASSERT_TRUE(t.watcher.WaitUp(true));

  const std::size_t most = settings.Bounds.MaxReplyBytes;
  EXPECT_EQ(t.Call({"SET", "fits", std::string(most, 'x')}).Text, "OK");
  EXPECT_EQ(t.Call({"SET", "big", std::string(most + 1, 'x')}).Text, "OK");
  EXPECT_EQ(t.Call({"GET", "fits"}).Text.size(), most);
  int ups = t.watcher.Ups();
  const TRedisReply big = t.Call({"GET", "big"});
  EXPECT_EQ(big.Kind, TRedisKind::Failed);
  EXPECT_EQ(big.Text, "a reply from Redis is past the bounds (100000 bytes, 1000 values)");
  ASSERT_TRUE(t.watcher.WaitUpAfter(ups));
  EXPECT_EQ(t.Call({"STRLEN", "big"}).Integer, static_cast<long long>(most + 1));

  // An array counts itself and each element: 999 elements fill 1000.
  std::vector<std::string> push = {"RPUSH", "l"};
  for (int i = 0; i < 999; ++i) push.push_back("e");
  EXPECT_EQ(t.Call(push).Integer, 999);
  EXPECT_EQ(t.Call({"LRANGE", "l", "0", "-1"}).Elements.size(), 999u);
  EXPECT_EQ(t.Call({"RPUSH", "l", "e"}).Integer, 1000);
  ups = t.watcher.Ups();
  EXPECT_EQ(t.Call({"LRANGE", "l", "0", "-1"}).Text,
            "a reply from Redis is past the bounds (100000 bytes, 1000 values)");
  ASSERT_TRUE(t.watcher.WaitUpAfter(ups));
  EXPECT_EQ(t.Call({"LLEN", "l"}).Integer, 1000);
}

}  // namespace
}  // namespace pegloft::server::testing
