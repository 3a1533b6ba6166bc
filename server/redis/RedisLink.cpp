/*
 * Keeps one hiredis connection going on the strand: Resolve finds the address, Open makes the
 * context and sets its event hooks, and Ready announces it, on a link with ping_ only after Probe
 * got PONG. Send queues a handler in waiting_, and Answer pairs replies with handlers by order
 * alone. Once ac_ is set, its end goes through hiredis's cleanup into Detach, which posts Lost;
 * that reports OnDown and starts again at Resolve unless the link is closed. generation_ tells
 * handlers still under way that their connection is gone.
 */
#include "server/redis/RedisLink.h"

#include <hiredis/async.h>

#include <algorithm>
#include <boost/asio/post.hpp>

namespace pegloft::server {

namespace net = boost::asio;
using TSteady = std::chrono::steady_clock;

namespace {

// How often a Redis still reading its data back is asked again.
constexpr auto ProbePause = std::chrono::milliseconds(100);

}  // namespace

// Starts nothing itself: Start's handlers need shared_from_this(), which works only once a
// shared_ptr owns the link.
TRedisLink::TRedisLink(TRedisStrand strand, TRedisSettings settings, TRedisLinkHooks hooks,
                       bool ping)
    : strand_(std::move(strand)),
      settings_(std::move(settings)),
      hooks_(std::move(hooks)),
      ping_(ping),
      resolver_(strand_),
      socket_(strand_),
      connectTimer_(strand_),
      retryTimer_(strand_),
      watchTimer_(strand_),
      budget_(settings_.Bounds),
      pause_(settings_.RetryFirst) {}

TRedisLink::~TRedisLink() {
  // Nothing is handed out any more: the handlers' owners may be gone.
  dying_ = true;
  // The free calls the pending callbacks and Detach before it returns; dying_ keeps them from
  // shared_from_this(), which throws once the last owner is gone.
  if (ac_) redisAsyncFree(ac_);
}

void TRedisLink::Start() {
  if (started_ || closed_) return;
  started_ = true;
  Resolve();
  Watch();
}

// closed_ goes first: Drop leads to Lost, which then still reports OnDown but sets no retry timer.
void TRedisLink::Close() {
  closed_ = true;
  resolver_.cancel();
  retryTimer_.cancel();
  watchTimer_.cancel();
  connectTimer_.cancel();
  Drop("the connection to Redis was closed");
}

void TRedisLink::Drop(const std::string& why) {
  if (!ac_) return;
  dropWhy_ = why;
  // Fails every command waiting, then calls the cleanup hook (Detach).
  redisAsyncFree(ac_);
}

void TRedisLink::Resolve() {
  if (closed_) return;
  resolver_.async_resolve(
      settings_.Host, std::to_string(settings_.Port),
      [self = shared_from_this()](const boost::system::error_code& ec,
                                  const net::ip::tcp::resolver::results_type& results) {
        if (self->closed_) return;
        if (ec || results.empty())
          return self->Retry("cannot find the Redis host " + self->settings_.Host + ": " +
                             ec.message());
        // The first address alone is tried; a retry resolves again, so a changed address is picked
        // up.
        self->Open(results.begin()->endpoint().address().to_string());
      });
}

void TRedisLink::Open(const std::string& ip) {
  redisAsyncContext* ac = redisAsyncConnect(ip.c_str(), settings_.Port);
  if (!ac) return Retry("out of memory");
  if (ac->err) {
    const std::string why = ac->errstr;
    // The cleanup hook is not set yet, so this free reaches no Detach and the retry is started by
    // hand.
    redisAsyncFree(ac);
    return Retry(why);
  }
  boost::system::error_code ec;
  socket_.assign(ac->c.fd, ec);
  if (ec) {
    redisAsyncFree(ac);
    return Retry(ec.message());
  }
  ac_ = ac;
  // Detach raises it too, so a stale handler mismatches both between connections and after: the
  // first connection is 1, its loss makes 2, the next is 3.
  ++generation_;
  dropWhy_.clear();
  // The hooks, ac_ and generation_ must be set before the connect callback, whose setting calls
  // addWrite and so ArmWrite.
  ac->ev.data = this;
  ac->ev.addRead = &HookAddRead;
  ac->ev.delRead = &HookDelRead;
  ac->ev.addWrite = &HookAddWrite;
  ac->ev.delWrite = &HookDelWrite;
  ac->ev.cleanup = &HookCleanup;
  budget_.Install(ac->c.reader);
  // Asks for a write event: the non-blocking connect's end.
  redisAsyncSetConnectCallback(ac, &OnConnect);
  connectTimer_.expires_after(settings_.ConnectTimeout);
  connectTimer_.async_wait(
      [self = shared_from_this(), gen = generation_](const boost::system::error_code& e) {
        if (!e && gen == self->generation_ && !self->up_)
          self->Drop("no connection to Redis within " +
                     std::to_string(self->settings_.ConnectTimeout.count()) + " ms");
      });
}

void TRedisLink::Retry(const std::string& why) { Lost(why, false); }

void TRedisLink::Lost(const std::string& why, bool wasUp) {
  if (hooks_.OnDown) hooks_.OnDown(why, wasUp);
  if (closed_) return;
  // With the default settings the pauses run 50, 100, 200, 400, 800, 1600 and then 2000 ms, until
  // Ready resets them.
  retryTimer_.expires_after(pause_);
  pause_ = std::min(pause_ * 2, settings_.RetryMost);
  retryTimer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (!ec && !self->closed_ && !self->ac_) self->Resolve();
  });
}

// Runs on through reconnects, and its handler holds the link, so a started link lives until Close
// or until the io_context drops its handlers.
void TRedisLink::Watch() {
  // The defaults give min(1000, 2000) / 4 = 250 ms, so a missing reply is noticed after about 2000
  // to 2250 ms; the floor keeps tiny settings from spinning.
  const auto tick = std::max(std::chrono::milliseconds(10),
                             std::min(settings_.PingEvery, settings_.ReplyTimeout) / 4);
  watchTimer_.expires_after(tick);
  watchTimer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (ec || self->closed_) return;
    const auto now = TSteady::now();
    if (self->ac_ && !self->waiting_.empty() &&
        now - self->waiting_.front().Sent > self->settings_.ReplyTimeout) {
      self->Drop("Redis did not answer within " +
                 std::to_string(self->settings_.ReplyTimeout.count()) + " ms");
    } else if (self->ping_ && self->up_ && self->waiting_.empty() &&
               now - self->lastHeard_ >= self->settings_.PingEvery) {
      self->Send({"PING"}, [](TRedisReply) {});
    }
    self->Watch();
  });
}

// Explicit lengths let arguments hold any byte, zeros included; hiredis formats the command into
// its own buffer before returning, so the pointers need not outlive the call.
bool TRedisLink::Issue(const std::vector<std::string>& argv,
                       void (*callback)(redisAsyncContext*, void*, void*)) {
  std::vector<const char*> args;
  std::vector<std::size_t> lengths;
  for (const std::string& a : argv) {
    args.push_back(a.data());
    lengths.push_back(a.size());
  }
  return redisAsyncCommandArgv(ac_, callback, this, static_cast<int>(args.size()), args.data(),
                               lengths.data()) == REDIS_OK;
}

void TRedisLink::Send(const std::vector<std::string>& argv, TReplyHandler done) {
  if (!ac_) return Deliver(std::move(done), FailedReply("not connected to Redis"));
  if (waiting_.size() >= settings_.MaxWaiting)
    return Deliver(std::move(done), FailedReply("too many commands are waiting for Redis"));
  waiting_.push_back({std::move(done), TSteady::now()});
  if (Issue(argv, &OnReply)) return;
  // hiredis will not answer a refused command; left in the queue, its entry would shift later
  // replies to the wrong handlers.
  TReplyHandler refused = std::move(waiting_.back().Done);
  waiting_.pop_back();
  Deliver(std::move(refused), FailedReply("the connection to Redis is closing"));
}

// Takes no place in waiting_, as one subscription brings many messages; without a connection the
// command is dropped, not kept for the next.
void TRedisLink::Push(const std::vector<std::string>& argv) {
  if (ac_) Issue(argv, &OnPushReply);
}

void TRedisLink::Deliver(TReplyHandler done, TRedisReply reply) {
  if (dying_ || !done) return;
  // Holds no reference to the link, so the handler still runs if the link is destroyed first.
  net::post(strand_, [done = std::move(done), reply = std::move(reply)]() mutable {
    done(std::move(reply));
  });
}

std::string TRedisLink::Why() const {
  if (!dropWhy_.empty()) return dropWhy_;
  // hiredis calls a refused reply "out of memory".
  if (ac_ && budget_.Exceeded(ac_->c.reader))
    return "a reply from Redis is past the bounds (" +
           std::to_string(budget_.Bounds().MaxReplyBytes) + " bytes, " +
           std::to_string(budget_.Bounds().MaxReplyElements) + " values)";
  if (ac_ && ac_->err && ac_->errstr) return ac_->errstr;
  return "the connection to Redis was lost";
}

// --- hiredis's callbacks ---

void TRedisLink::OnConnect(const redisAsyncContext* ac, int status) {
  static_cast<TRedisLink*>(ac->ev.data)->Connected(status);
}

void TRedisLink::Connected(int status) {
  // A failure frees the context right after this; the cleanup reports it.
  if (status != REDIS_OK) return;
  lastHeard_ = TSteady::now();
  connectTimer_.cancel();
  if (!ping_) return Ready();
  Probe();
}

// A Redis that has just started takes connections while it still reads
// its data back, and answers every command but a few (SUBSCRIBE among
// them) with "LOADING" meanwhile: commands may go only once PING is
// answered. (The subscriptions' link needs no such wait.)
void TRedisLink::Probe() {
  Send({"PING"}, [self = shared_from_this(), gen = generation_](const TRedisReply& r) {
    // A lost connection is reported by its cleanup.
    if (gen != self->generation_ || r.Kind == TRedisKind::Failed) return;
    if (r.Kind == TRedisKind::Status && r.Text == "PONG") return self->Ready();
    // connectTimer_ is free once Connected has cancelled it, and Detach cancels it with the
    // connection, which ends the probing.
    self->connectTimer_.expires_after(ProbePause);
    self->connectTimer_.async_wait([self, gen](const boost::system::error_code& ec) {
      if (!ec && gen == self->generation_ && self->ac_) self->Probe();
    });
  });
}

void TRedisLink::Ready() {
  up_ = true;
  // Reset here and not at connect, so a Redis that takes connections but never answers PONG still
  // meets growing pauses.
  pause_ = settings_.RetryFirst;
  if (hooks_.OnUp && !dying_)
    net::post(strand_, [self = shared_from_this()] {
      if (self->up_) self->hooks_.OnUp();
    });
}

void TRedisLink::OnReply(redisAsyncContext*, void* reply, void* self) {
  static_cast<TRedisLink*>(self)->Answer(reply);
}

// A null reply means the connection is ending. A real one is copied, as hiredis frees it once the
// callback returns.
void TRedisLink::Answer(void* reply) {
  if (waiting_.empty()) return;
  TWaiting w = std::move(waiting_.front());
  waiting_.pop_front();
  lastHeard_ = TSteady::now();
  Deliver(std::move(w.Done),
          reply ? CopyReply(*static_cast<redisReply*>(reply)) : FailedReply(Why()));
}

void TRedisLink::OnPushReply(redisAsyncContext*, void* reply, void* self) {
  static_cast<TRedisLink*>(self)->Pushed(reply);
}

void TRedisLink::Pushed(void* reply) {
  // No reply: the connection is going, which the cleanup reports.
  if (!reply || dying_ || !hooks_.OnPush) return;
  lastHeard_ = TSteady::now();
  net::post(strand_, [self = shared_from_this(), r = CopyReply(*static_cast<redisReply*>(reply))] {
    self->hooks_.OnPush(r);
  });
}

// --- The adapter: hiredis says what it waits for, Asio waits ---

void TRedisLink::HookAddRead(void* self) {
  auto* link = static_cast<TRedisLink*>(self);
  link->wantRead_ = true;
  link->ArmRead();
}

void TRedisLink::HookDelRead(void* self) { static_cast<TRedisLink*>(self)->wantRead_ = false; }

void TRedisLink::HookAddWrite(void* self) {
  auto* link = static_cast<TRedisLink*>(self);
  link->wantWrite_ = true;
  link->ArmWrite();
}

void TRedisLink::HookDelWrite(void* self) { static_cast<TRedisLink*>(self)->wantWrite_ = false; }

void TRedisLink::HookCleanup(void* self) { static_cast<TRedisLink*>(self)->Detach(); }

// A wait fires once, so its handler arms the next; reading_ keeps it to one at a time however
// often hiredis asks.
void TRedisLink::ArmRead() {
  if (!wantRead_ || reading_ || !ac_ || dying_) return;
  reading_ = true;
  socket_.async_wait(
      net::posix::stream_descriptor::wait_read,
      [self = shared_from_this(), gen = generation_](const boost::system::error_code& ec) {
        if (gen != self->generation_) return;  // a wait of a connection already gone
        self->reading_ = false;
        if (ec) return self->Drop("cannot wait for Redis: " + ec.message());
        if (self->wantRead_) redisAsyncHandleRead(self->ac_);
        if (gen != self->generation_) return;  // hiredis closed it
        if (self->budget_.Exceeded(self->ac_->c.reader)) return self->Drop(self->Why());
        self->ArmRead();
      });
}

// A socket is writable nearly all the time, so this loop rests only because hiredis calls delWrite
// once its output is sent.
void TRedisLink::ArmWrite() {
  if (!wantWrite_ || writing_ || !ac_ || dying_) return;
  writing_ = true;
  socket_.async_wait(
      net::posix::stream_descriptor::wait_write,
      [self = shared_from_this(), gen = generation_](const boost::system::error_code& ec) {
        if (gen != self->generation_) return;
        self->writing_ = false;
        if (ec) return self->Drop("cannot wait for Redis: " + ec.message());
        if (self->wantWrite_) redisAsyncHandleWrite(self->ac_);
        if (gen == self->generation_) self->ArmWrite();
      });
}

void TRedisLink::Detach() {
  const std::string why = Why();
  const bool wasUp = up_;
  // Waits cancelled by the release end with an error; the new number makes them return instead of
  // dropping the next connection.
  ++generation_;
  wantRead_ = wantWrite_ = reading_ = writing_ = up_ = false;
  // The descriptor stays hiredis's, which closes it right after this.
  socket_.release();
  ac_ = nullptr;
  connectTimer_.cancel();
  if (dying_) return;
  // Posted, as hiredis is still freeing the context; it also comes after the failed replies posted
  // before it.
  net::post(strand_, [self = shared_from_this(), why, wasUp] { self->Lost(why, wasUp); });
}

}  // namespace pegloft::server
