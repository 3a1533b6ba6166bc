// The server's Redis client: commands on one connection, subscriptions on
// another (a subscribed connection takes no other commands), both made
// again whenever they are lost, on whichever io_context it is given.
//
// Every member may be called from any thread; handlers are called on the
// client's own strand, so a caller on another strand posts back to it.
// Pub/sub keeps nothing for a connection that is away: while the client is
// down, messages are lost. OnState(true) after a gap tells a caller to
// catch up by other means (a room by its sequence numbers and a resync).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/redis/RedisReply.h"
#include "server/redis/RedisSettings.h"

namespace pegloft::server {

using TRedisMessageHandler = std::function<void(const std::string& payload)>;
// up, or why not: the reason the last connection was lost or refused.
using TRedisStateHandler = std::function<void(bool up, const std::string& why)>;

class TRedisClient {
 public:
  TRedisClient(boost::asio::any_io_executor executor, TRedisSettings settings, TRedisLog log = {});
  // Closes; from then on no handler of the owner's is called (one that is
  // running on another thread may still finish).
  ~TRedisClient();
  TRedisClient(const TRedisClient&) = delete;
  TRedisClient& operator=(const TRedisClient&) = delete;

  // Called with true once both connections are up and every subscription
  // is in place (again), with false when either is lost or the first try
  // to connect fails. Set before Start.
  void OnState(TRedisStateHandler handler);
  void Start();
  // For good: commands waiting fail.
  void Close();

  // One command, such as {"SET", key, value}; done gets the reply, or a
  // Failed one (no connection, no answer in time, a reply past the bounds).
  void Command(std::vector<std::string> argv, std::function<void(TRedisReply)> done);
  // Messages published on channel go to onMessage until Unsubscribe.
  void Subscribe(const std::string& channel, TRedisMessageHandler onMessage);
  void Unsubscribe(const std::string& channel);

  struct TState;

 private:
  std::shared_ptr<TState> state_;
};

}  // namespace pegloft::server
