/*
 * Blocks the caller while a throwaway client runs on a private io_context: once the client is up
 * it sends PING, and the reply or the deadline stops the loop. error is written only on failure.
 */
#include "server/redis/RedisPing.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include "server/redis/RedisClient.h"

namespace pegloft::server {

bool RedisAnswers(const TRedisSettings& settings, std::chrono::milliseconds wait,
                  std::string& error) {
  std::string last = "no answer within " + std::to_string(wait.count()) + " ms";
  bool answered = false;
  // Last, so that it goes first, with the client's handlers in it.
  boost::asio::io_context ioc;
  {
    TRedisSettings s = settings;
    s.ConnectTimeout = s.ReplyTimeout = wait;
    TRedisClient client(ioc.get_executor(), s);
    client.OnState([&](bool up, const std::string& why) {
      // A lost or failed connection does not end the wait: the loop runs on to the deadline, and
      // the latest reason is the one reported.
      if (!up) return void(last = why);
      client.Command({"PING"}, [&](TRedisReply r) {
        answered = r.Kind == TRedisKind::Status && r.Text == "PONG";
        if (!answered) last = r.Text;
        ioc.stop();
      });
    });
    client.Start();
    boost::asio::steady_timer deadline(ioc, wait);
    deadline.async_wait([&](const boost::system::error_code& ec) {
      if (!ec) ioc.stop();
    });
    ioc.run();
  }
  if (!answered)
    error = "Redis at " + settings.Host + ":" + std::to_string(settings.Port) +
            " does not answer: " + last;
  return answered;
}

}  // namespace pegloft::server
