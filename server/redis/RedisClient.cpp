/*
 * Joins two links to one Redis server, one for commands and one for subscriptions, into a single
 * client with one up or down state. The public methods post their work to a strand, so the shared
 * state needs no lock; abandoned, which the destructor sets directly, is atomic instead. Each time
 * the subscription link comes up, the channels map is sent again, and up waits until Redis has
 * confirmed those channels.
 */
#include "server/redis/RedisClient.h"

#include <atomic>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <map>
#include <set>

#include "server/redis/RedisLink.h"

namespace pegloft::server {

namespace net = boost::asio;

namespace {

// Channels named in one SUBSCRIBE, so a command stays of modest size.
constexpr std::size_t ChannelsPerCommand = 500;

}  // namespace

struct TRedisClient::TState : std::enable_shared_from_this<TState> {
  TState(net::any_io_executor executor, TRedisSettings s, TRedisLog l)
      : strand(net::make_strand(executor)), settings(std::move(s)), log(std::move(l)) {}

  void Start() {
    // The links keep these hooks and the state owns the links, so a shared pointer here would make
    // a cycle that is never freed.
    std::weak_ptr<TState> weak = shared_from_this();
    commands =
        std::make_shared<TRedisLink>(strand, settings,
                                     TRedisLinkHooks{[weak] {
                                                       if (auto s = weak.lock()) s->Changed();
                                                     },
                                                     [weak](const std::string& why, bool wasUp) {
                                                       if (auto s = weak.lock())
                                                         s->CommandsDown(why, wasUp);
                                                     },
                                                     {}},
                                     true);
    pushes = std::make_shared<TRedisLink>(strand, settings,
                                          TRedisLinkHooks{[weak] {
                                                            if (auto s = weak.lock())
                                                              s->Resubscribe();
                                                          },
                                                          [weak](const std::string&, bool) {
                                                            if (auto s = weak.lock()) s->Changed();
                                                          },
                                                          [weak](const TRedisReply& r) {
                                                            if (auto s = weak.lock()) s->Pushed(r);
                                                          }},
                                          false);
    commands->Start();
    pushes->Start();
  }

  void Close() {
    closed = true;
    // Dropped before the links close, so nothing they report while closing reaches the owner.
    onState = nullptr;
    channels.clear();
    if (commands) commands->Close();
    if (pushes) pushes->Close();
  }

  // A hung Redis shows first on the commands' connection, whose PING goes
  // unanswered; the subscriptions share its fate.
  void CommandsDown(const std::string& why, bool wasUp) {
    // The first failed try of an outage is told too, the start's included.
    const bool first = wasUp || !complained;
    if (wasUp)
      Log("redis: lost " + Where() + " (" + why + "); connecting again");
    else if (first)
      Log("redis: cannot reach " + Where() + " (" + why + "); trying on");
    // With Redis away at the start, the first failed try has wasUp and complained both false, so
    // it is logged and told; the second finds complained true and stays quiet. Changed clears the
    // flag once up.
    complained = true;
    lastWhy = why;
    if (pushes) pushes->Drop("the commands' connection was lost");
    // At the start up is already false, so without the forced tell the first failure would not
    // reach onState.
    Changed(first);
  }

  // A new connection begins with no subscriptions in Redis, so the whole map is sent and earlier
  // confirmations count for nothing.
  void Resubscribe() {
    unconfirmed.clear();
    std::vector<std::string> argv = {"SUBSCRIBE"};
    for (const auto& [channel, handler] : channels) {
      unconfirmed.insert(channel);
      argv.push_back(channel);
      // argv holds the command word too, so 1200 channels go out as 500, 500 and 200. With exactly
      // 500, only the word is left and the check after the loop sends nothing.
      if (argv.size() > ChannelsPerCommand) {
        pushes->Push(argv);
        argv.resize(1);
      }
    }
    if (argv.size() > 1) pushes->Push(argv);
    Changed();
  }

  // ["subscribe", channel, n] confirms; ["message", channel, payload] delivers.
  void Pushed(const TRedisReply& r) {
    if (r.Kind != TRedisKind::Array || r.Elements.size() != 3) return;
    const std::string& kind = r.Elements[0].Text;
    const std::string& channel = r.Elements[1].Text;
    if (kind == "subscribe") {
      unconfirmed.erase(channel);
      Changed();
    } else if (kind == "message") {
      const auto it = channels.find(channel);
      // A message still under way after Unsubscribe finds no entry and is dropped. A handler may
      // unsubscribe its own channel, as the erase is posted and cannot destroy it in mid-call.
      if (it != channels.end() && !abandoned) it->second(r.Elements[2].Text);
    }
  }

  // Tells onState when up changes (or when told to anyway).
  void Changed(bool tell = false) {
    const bool now =
        !closed && commands && pushes && commands->Up() && pushes->Up() && unconfirmed.empty();
    if (now == up && !tell) return;
    up = now;
    if (up) {
      Log("redis: connected to " + Where());
      complained = false;
    }
    if (onState && !abandoned) onState(up, up ? std::string() : lastWhy);
  }

  void Log(const std::string& line) const {
    if (log) log(line);
  }
  std::string Where() const { return settings.Host + ":" + std::to_string(settings.Port); }

  TRedisStrand strand;
  const TRedisSettings settings;
  const TRedisLog log;
  TRedisStateHandler onState;
  std::shared_ptr<TRedisLink> commands;
  std::shared_ptr<TRedisLink> pushes;
  std::map<std::string, TRedisMessageHandler> channels;
  std::set<std::string> unconfirmed;
  std::string lastWhy = "not connected yet";
  bool up = false;
  bool complained = false;
  bool closed = false;
  // Set by the destructor, from any thread: the owner's handlers are gone.
  std::atomic<bool> abandoned{false};
};

TRedisClient::TRedisClient(net::any_io_executor executor, TRedisSettings settings, TRedisLog log)
    : state_(std::make_shared<TState>(std::move(executor), std::move(settings), std::move(log))) {}

TRedisClient::~TRedisClient() {
  // Set at once, not posted, so replies and messages already queued on the strand find it. The
  // posted Close holds its own pointer to the state.
  state_->abandoned = true;
  Close();
}

void TRedisClient::OnState(TRedisStateHandler handler) {
  net::post(state_->strand, [s = state_, handler = std::move(handler)]() mutable {
    s->onState = std::move(handler);
  });
}

void TRedisClient::Start() {
  net::post(state_->strand, [s = state_] {
    // A second Start, or one after Close, does nothing.
    if (!s->closed && !s->commands) s->Start();
  });
}

void TRedisClient::Close() {
  net::post(state_->strand, [s = state_] { s->Close(); });
}

void TRedisClient::Command(std::vector<std::string> argv, std::function<void(TRedisReply)> done) {
  net::post(state_->strand, [s = state_, argv = std::move(argv), done = std::move(done)]() mutable {
    TReplyHandler guarded = [s, done = std::move(done)](TRedisReply r) {
      if (!s->abandoned) done(std::move(r));
    };
    // The links do not exist before Start, so done gets a failed reply at once instead of waiting
    // for one.
    if (!s->commands)
      return guarded(FailedReply(s->closed ? "the Redis client is closed"
                                           : "the Redis client is not started"));
    s->commands->Send(argv, std::move(guarded));
  });
}

void TRedisClient::Subscribe(const std::string& channel, TRedisMessageHandler onMessage) {
  net::post(state_->strand, [s = state_, channel, onMessage = std::move(onMessage)]() mutable {
    const bool fresh = s->channels.insert_or_assign(channel, std::move(onMessage)).second;
    // A replaced handler needs no new SUBSCRIBE. While the link is down the map entry is enough,
    // as Resubscribe sends it later.
    if (fresh && s->pushes && s->pushes->Up()) s->pushes->Push({"SUBSCRIBE", channel});
  });
}

void TRedisClient::Unsubscribe(const std::string& channel) {
  net::post(state_->strand, [s = state_, channel] {
    s->unconfirmed.erase(channel);
    if (s->channels.erase(channel) && s->pushes && s->pushes->Up())
      s->pushes->Push({"UNSUBSCRIBE", channel});
    // Dropping the last unconfirmed channel can itself be what makes the client up.
    s->Changed();
  });
}

}  // namespace pegloft::server
