// One connection to Redis: hiredis's asynchronous context driven by the
// server's own io_context through hiredis's adapter hooks (addRead, delRead,
// addWrite, delWrite, cleanup) on a posix::stream_descriptor. The socket
// stays hiredis's; Asio only waits for it to be ready. A lost connection is
// made again after a doubling pause.
//
// Everything runs on the given strand: call every member there, and every
// handler and hook is called there. Replies are handed out by a post, never
// from inside hiredis, so a handler may do anything (even close the link).
#pragma once

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/redis/RedisBudget.h"
#include "server/redis/RedisReply.h"
#include "server/redis/RedisSettings.h"

struct redisAsyncContext;

namespace pegloft::server {

using TRedisStrand = boost::asio::strand<boost::asio::any_io_executor>;
using TReplyHandler = std::function<void(TRedisReply)>;

struct TRedisLinkHooks {
  std::function<void()> OnUp;  // a new connection is ready
  // A connection was lost (wasUp) or could not be made.
  std::function<void(const std::string& why, bool wasUp)> OnDown;
  // Replies to Push commands and the messages of subscriptions.
  std::function<void(const TRedisReply&)> OnPush;
};

class TRedisLink : public std::enable_shared_from_this<TRedisLink> {
 public:
  TRedisLink(TRedisStrand strand, TRedisSettings settings, TRedisLinkHooks hooks, bool ping);
  ~TRedisLink();
  TRedisLink(const TRedisLink&) = delete;
  TRedisLink& operator=(const TRedisLink&) = delete;

  void Start();
  // For good: commands waiting fail, no reconnecting.
  void Close();
  // Drops this connection (commands waiting fail); a new one follows.
  void Drop(const std::string& why);
  bool Up() const { return up_; }

  // One command; done gets its reply, or a Failed one when there is no
  // connection, too many wait, or the connection is lost first.
  void Send(const std::vector<std::string>& argv, TReplyHandler done);
  // A subscription command, whose replies and messages go to OnPush.
  void Push(const std::vector<std::string>& argv);

 private:
  struct TWaiting {
    TReplyHandler Done;
    std::chrono::steady_clock::time_point Sent;
  };

  void Resolve();
  void Open(const std::string& ip);
  void Retry(const std::string& why);
  void Watch();
  bool Issue(const std::vector<std::string>& argv,
             void (*callback)(redisAsyncContext*, void*, void*));
  void ArmRead();
  void ArmWrite();
  void Answer(void* reply);
  void Pushed(void* reply);
  void Connected(int status);
  void Probe();
  void Ready();
  void Detach();
  void Lost(const std::string& why, bool wasUp);
  std::string Why() const;
  void Deliver(TReplyHandler done, TRedisReply reply);

  static void HookAddRead(void* self);
  static void HookDelRead(void* self);
  static void HookAddWrite(void* self);
  static void HookDelWrite(void* self);
  static void HookCleanup(void* self);
  static void OnConnect(const redisAsyncContext* ac, int status);
  static void OnReply(redisAsyncContext* ac, void* reply, void* self);
  static void OnPushReply(redisAsyncContext* ac, void* reply, void* self);

  TRedisStrand strand_;
  const TRedisSettings settings_;
  const TRedisLinkHooks hooks_;
  const bool ping_;
  boost::asio::ip::tcp::resolver resolver_;
  boost::asio::posix::stream_descriptor socket_;
  boost::asio::steady_timer connectTimer_;
  boost::asio::steady_timer retryTimer_;
  boost::asio::steady_timer watchTimer_;
  TReplyBudget budget_;
  redisAsyncContext* ac_ = nullptr;
  unsigned generation_ = 0;  // one per connection, so stale waits know they are
  std::deque<TWaiting> waiting_;
  std::string dropWhy_;
  std::chrono::milliseconds pause_;
  std::chrono::steady_clock::time_point lastHeard_{};
  bool wantRead_ = false;
  bool wantWrite_ = false;
  bool reading_ = false;
  bool writing_ = false;
  bool up_ = false;
  bool started_ = false;
  bool closed_ = false;
  bool dying_ = false;
};

}  // namespace pegloft::server
