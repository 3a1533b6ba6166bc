/*
 * Keeps a server's membership of the cluster alive and routes work between its lobby, Redis and
 * the other servers. Start runs an io_context on one thread; the Redis callbacks, the timers and
 * whatever goes through Post run there, so most members need no lock. A repeating beat renews the
 * alive key and the leases, looks for dead servers, takes over their rooms and exchanges the
 * public room lists. A connection to Redis that comes up starts a beat at once, and one that goes
 * down ends the relays. Only others_ is also read from callers' threads, under listMutex_.
 */
#include "server/cluster/ClusterNode.h"

#include <algorithm>
#include <boost/asio/post.hpp>
#include <charconv>
#include <future>
#include <random>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/ClusterScripts.h"
#include "server/cluster/RelayEnvelope.h"
#include "server/cluster/RelayHost.h"
#include "server/cluster/RelayLink.h"
#include "server/cluster/RoomListText.h"
#include "server/rooms/ServerRandom.h"

namespace pegloft::server {

namespace net = boost::asio;

namespace {

// Leases renewed (or let go) by one script, so none runs for long.
constexpr std::size_t LeasesPerScript = 500;
// Public rooms a server tells the others of.
constexpr std::size_t ListedRooms = 50;

// Splits the codes in the set's order: 1200 codes give chunks of 500, 500 and 200. An empty set
// gives no chunk, so the callers then send no script.
std::vector<std::vector<std::string>> Chunks(const std::set<std::string>& codes) {
  std::vector<std::vector<std::string>> chunks;
  for (const std::string& code : codes) {
    if (chunks.empty() || chunks.back().size() == LeasesPerScript) chunks.emplace_back();
    chunks.back().push_back(code);
  }
  return chunks;
}

// Codes read from another server's set go into key names and log lines, so only 1 to 16 capital
// letters or digits are let through.
bool PlainCode(const std::string& code) {
  return !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  });
}

}  // namespace

// Nothing runs until Start. The parts hold references, so the lobby, desk, host and quota must
// outlive the node.
TClusterNode::TClusterNode(TClusterSettings settings, TClusterParts parts)
    : settings_(std::move(settings)),
      parts_(parts),
      id_(SecureToken().substr(0, ServerIdLength)),
      tick_(ioc_),
      rescan_(ioc_),
      retryTimer_(ioc_) {}

TClusterNode::~TClusterNode() { Stop(); }

// Blocks the caller until the first connection to Redis is up or wait has passed. The node must
// already be held by a shared_ptr, because the callbacks reach it through weak_from_this. On false
// the thread is still running, and Stop or the destructor ends it.
bool TClusterNode::Start(std::chrono::milliseconds wait, std::string& error) {
  auto ready = std::make_shared<std::promise<void>>();
  auto future = ready->get_future();
  redis_.emplace(ioc_.get_executor(), settings_.Redis, settings_.Log);
  std::weak_ptr<TClusterNode> weak = weak_from_this();
  redis_->OnState([weak, ready](bool up, const std::string&) {
    const auto self = weak.lock();
    if (!self) return;
    self->OnState(up);
    // A promise can be set only once, while this callback runs again after each reconnect; joined_
    // lets only the first one through.
    if (up && !self->joined_) {
      self->joined_ = true;
      ready->set_value();
    }
  });
  redis_->Subscribe(keys::Channel(id_), [weak](const std::string& payload) {
    if (const auto self = weak.lock()) self->OnMessage(payload);
  });
  redis_->Start();
  thread_ = std::thread([this] {
    // Without the guard, run() would return as soon as no work was pending, and later posts would
    // never be run.
    const auto guard = net::make_work_guard(ioc_);
    ioc_.run();
  });
  if (future.wait_for(wait) != std::future_status::ready) {
    error = "Redis at " + settings_.Redis.Host + ":" + std::to_string(settings_.Redis.Port) +
            " does not answer";
    return false;
  }
  Log("cluster: joined as server " + id_);
  return true;
}

void TClusterNode::Stop() {
  // The exchange lets one call through, and a node that was never started has no thread to join.
  // It must be called from another thread, since it waits for work posted to the node's own and
  // then joins it.
  if (stopped_.exchange(true) || !thread_.joinable()) return;
  auto left = std::make_shared<std::promise<void>>();
  auto future = left->get_future();
  Post([this, left] {
    tick_.cancel();
    rescan_.cancel();
    DropAllRelays();
    // Appends still waiting are settled as refused, so Flush returns.
    for (auto& [order, append] : retry_) Done(append, false);
    retry_.clear();
    // The count starts at one for this function itself, so early replies cannot bring it to zero
    // while commands are still being added. With 1200 rooms it reaches 5: itself, three release
    // scripts and the DEL. The direct call to one below takes off the first.
    auto waiting = std::make_shared<int>(1);
    auto one = [left, waiting](TRedisReply) {
      if (--*waiting == 0) left->set_value();
    };
    for (auto& chunk : Chunks(owned_)) {
      std::vector<std::string> argv = {"EVAL", scripts::Release, std::to_string(chunk.size())};
      for (const std::string& code : chunk) argv.push_back(keys::Lease(code));
      argv.push_back(id_);
      ++*waiting;
      redis_->Command(std::move(argv), one);
    }
    ++*waiting;
    redis_->Command({"DEL", keys::Alive(id_), keys::Public(id_)}, one);
    one(TRedisReply{});
  });
  // Others see this server gone and its leases free at once; if Redis is
  // away they find out when the leases run out.
  future.wait_for(settings_.Redis.ReplyTimeout + std::chrono::milliseconds(500));
  // The client is destroyed on the thread that uses it, and before ioc_.stop(), since handlers
  // posted in turn run in turn on the single thread.
  Post([this] { redis_.reset(); });
  Post([this] { ioc_.stop(); });
  thread_.join();
}

// Goes over the lists twice, rooms still in the lobby first and the others after, so the limit
// cuts off running games first. With max 3, two lobby rooms and four running ones give both lobby
// rooms and one running one.
std::vector<TRoomSummary> TClusterNode::PublicRooms(std::size_t max) const {
  std::vector<TRoomSummary> rooms;
  std::lock_guard lock(listMutex_);
  for (const bool lobby : {true, false}) {
    for (const auto& [server, list] : others_) {
      for (const TRoomSummary& r : list)
        if ((r.Status == rsLobby) == lobby && rooms.size() < max) rooms.push_back(r);
    }
  }
  return rooms;
}

void TClusterNode::Post(std::function<void()> work) { net::post(ioc_, std::move(work)); }

// For the node's thread only, as redis_ has no lock. Once Stop has destroyed the client, the
// command is dropped and done is not called.
void TClusterNode::Command(std::vector<std::string> argv, std::function<void(TRedisReply)> done) {
  if (redis_) redis_->Command(std::move(argv), std::move(done));
}

void TClusterNode::Publish(const std::string& server, std::string text,
                           std::function<void()> lost) {
  Post([this, channel = keys::Channel(server), text = std::move(text),
        lost = std::move(lost)]() mutable {
    if (!redis_) return;
    redis_->Command({"PUBLISH", channel, std::move(text)},
                    [lost = std::move(lost)](const TRedisReply& r) {
                      // PUBLISH answers with the number of subscribers that got the message, so 0
                      // counts as lost just as an error does.
                      if (lost && !(r.Kind == TRedisKind::Integer && r.Integer > 0)) lost();
                    });
  });
}

void TClusterNode::Log(const std::string& line) const {
  if (settings_.Log) settings_.Log(line);
}

// --- Redis coming and going ---

void TClusterNode::OnState(bool up) {
  up_ = up;
  if (!up) {
    // Messages may have been lost meanwhile: every relay starts afresh
    // through its client's rejoin.
    DropAllRelays();
    return;
  }
  // A beat at once, as the leases and the alive key may have little time left after an outage.
  // Tick also sets the timer anew, and Retry then sends the waiting appends again.
  Tick();
  Retry();
}

void TClusterNode::DropAllRelays() {
  // Forget erases from links_, so the loop goes over a copy, which also keeps each link alive
  // while it is being ended. The keys below are gathered first for the same reason.
  auto links = links_;
  for (auto& [conn, link] : links) link->End(true);
  std::vector<std::string> keys;
  for (const auto& [key, r] : relayed_) keys.push_back(key);
  for (const std::string& key : keys) Unserve(key, false);
}

void TClusterNode::DropPeer(const std::string& server) {
  // Ends both directions: our connections relayed to that server, and its connections served here.
  // The key comparison takes in the space after the name, so server "ab" matches "ab 7" but not
  // "abc 7".
  auto links = links_;
  for (auto& [conn, link] : links)
    if (link->Server() == server) link->End(true);
  std::vector<std::string> keys;
  for (const auto& [key, r] : relayed_)
    if (key.compare(0, server.size() + 1, server + " ") == 0) keys.push_back(key);
  for (const std::string& key : keys) Unserve(key, false);
}

// --- Every third of a lease ---

void TClusterNode::Tick() {
  if (stopped_) return;
  // Setting the expiry cancels a wait still pending, whose handler then gets an error and stops;
  // so there is one chain of beats even when OnState calls in between. It is set before the check
  // of up_, so the beats go on while Redis is away. A lease of 5000 ms gives a beat every 1666 ms,
  // so one missed beat does not lose it.
  tick_.expires_after(settings_.Lease / 3);
  tick_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec) Tick();
  });
  if (!up_) return;
  Heartbeat();
  Renew();
  FindDead();
  ShowRooms();
}

void TClusterNode::Heartbeat() {
  redis_->Command({"SET", keys::Alive(id_), "1", "PX", std::to_string(settings_.Lease.count())},
                  [](TRedisReply) {});
  // Repeated at each beat because another server may have removed this one from the set in
  // ScanDead after taking it for dead.
  redis_->Command({"SADD", keys::Servers(), id_}, [](TRedisReply) {});
}

void TClusterNode::Renew() {
  for (auto& chunk : Chunks(owned_)) {
    std::vector<std::string> argv = {"EVAL", scripts::Renew, std::to_string(chunk.size())};
    for (const std::string& code : chunk) argv.push_back(keys::Lease(code));
    argv.push_back(id_);
    argv.push_back(std::to_string(settings_.Lease.count()));
    // The reply lists the lost leases by position in the chunk, counted from 1: a 3 means
    // chunk[2]. The chunk is captured by value, since owned_ may have changed by the time the
    // reply comes.
    redis_->Command(std::move(argv), [this, chunk](const TRedisReply& r) {
      // No answer says nothing: the lease is kept until Redis says otherwise.
      if (r.Kind != TRedisKind::Array) return;
      for (const TRedisReply& lost : r.Elements) {
        if (lost.Kind == TRedisKind::Integer && lost.Integer >= 1 &&
            lost.Integer <= static_cast<long long>(chunk.size())) {
          Lose(chunk[static_cast<std::size_t>(lost.Integer - 1)]);
        }
      }
    });
  }
}

// The room's lease is somebody else's now: it must not go on here. Its
// people are cut off and find it again through their rejoin.
void TClusterNode::Lose(const std::string& code) {
  // A room already gone from owned_ is passed over, so the lobby is asked to surrender it once
  // only.
  if (!owned_.erase(code)) return;
  Log("room " + code + ": its lease was lost; another server has it now");
  parts_.Lobby.Surrender(code);
}

void TClusterNode::FindDead() {
  redis_->Command({"SMEMBERS", keys::Servers()}, [this](const TRedisReply& r) {
    if (r.Kind != TRedisKind::Array) return;
    std::vector<std::string> servers;
    for (const TRedisReply& e : r.Elements)
      if (e.Kind == TRedisKind::String && ValidServerId(e.Text) && e.Text != id_)
        servers.push_back(e.Text);
    if (servers.empty()) return ReadRooms({});
    std::vector<std::string> argv = {"MGET"};
    for (const std::string& s : servers) argv.push_back(keys::Alive(s));
    redis_->Command(std::move(argv), [this, servers](const TRedisReply& alive) {
      // MGET answers in the order of its keys, so element i belongs to servers[i]. A reply of
      // another shape is ignored whole, so that an error does not make servers look dead.
      if (alive.Kind != TRedisKind::Array || alive.Elements.size() != servers.size()) return;
      std::vector<std::string> live;
      for (std::size_t i = 0; i < servers.size(); ++i) {
        if (alive.Elements[i].Kind != TRedisKind::Nil) {
          live.push_back(servers[i]);
          continue;
        }
        // The log line and the dropped relays come only when a server is first found dead. The
        // scan is repeated at every look, as some of its leases may not have run out yet.
        if (dead_.insert(servers[i]).second) {
          Log("cluster: server " + servers[i] + " is gone; taking over its rooms");
          DropPeer(servers[i]);
        }
        ScanDead(servers[i]);
      }
      ReadRooms(live);
    });
  });
}

void TClusterNode::ScanDead(const std::string& server) {
  redis_->Command({"SMEMBERS", keys::Owned(server)}, [this, server](const TRedisReply& r) {
    if (r.Kind != TRedisKind::Array) return;
    if (r.Elements.empty()) {
      // Everything taken: the server is forgotten.
      redis_->Command({"SREM", keys::Servers(), server}, [](TRedisReply) {});
      dead_.erase(server);
      std::lock_guard lock(listMutex_);
      others_.erase(server);
      return;
    }
    std::vector<std::string> codes;
    for (const TRedisReply& e : r.Elements)
      if (e.Kind == TRedisKind::String && PlainCode(e.Text)) codes.push_back(e.Text);
    // In an order of our own, so that the survivors share the rooms out.
    std::shuffle(codes.begin(), codes.end(), std::mt19937_64(SecureRandom64()));
    for (const std::string& code : codes) TakeOver(server, code);
  });
}

void TClusterNode::TakeOver(const std::string& server, const std::string& code) {
  // The 5 is the number of keys, and what follows them are arguments. The last one is one more
  // than Adopt accepts, so a journal over the limit can be told from one that is just full.
  std::vector<std::string> argv = {"EVAL",
                                   scripts::Takeover,
                                   "5",
                                   keys::Lease(code),
                                   keys::Owned(server),
                                   keys::Owned(id_),
                                   keys::Stream(code),
                                   keys::Adopting(code),
                                   id_,
                                   std::to_string(settings_.Lease.count()),
                                   code,
                                   std::to_string(MaxJournalEntries + 1)};
  redis_->Command(std::move(argv), [this, code, server](const TRedisReply& r) {
    if (r.Kind != TRedisKind::Array || r.Elements.size() != 2) return;
    if (r.Elements[0].Text == "held") return LookAgainIn(r.Elements[1].Integer);
    if (r.Elements[0].Text != "taken") return;
    Log("room " + code + ": taken over from server " + server);
    Adopt(code, r.Elements[1]);
  });
}

// A dead server's lease runs out in ms: its rooms are looked at again
// then rather than at the next beat, so that their games wait no longer.
void TClusterNode::LookAgainIn(long long ms) {
  if (ms <= 0 || ms > settings_.Lease.count()) return;
  const auto when = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms + 10);
  // An earlier look that is still pending stays. With one due in 300 ms, a room held for 800 ms
  // changes nothing, while one held for 100 ms moves the look to 110 ms from now.
  if (rescan_.expiry() > std::chrono::steady_clock::now() && rescan_.expiry() <= when) return;
  rescan_.expires_at(when);
  rescan_.async_wait([this](const boost::system::error_code& ec) {
    if (!ec && up_ && !stopped_) FindDead();
  });
}

// A room's journal as the takeover read it: [[ID, ["e", TEXT]], ...].
void TClusterNode::Adopt(const std::string& code, const TRedisReply& entries) {
  TJournalRoom room{code, {}};
  std::string why;
  bool readable = entries.Kind == TRedisKind::Array && entries.Elements.size() <= MaxJournalEntries;
  for (std::size_t i = 0; readable && i < entries.Elements.size(); ++i) {
    const TRedisReply& e = entries.Elements[i];
    readable = e.Kind == TRedisKind::Array && e.Elements.size() == 2 &&
               e.Elements[1].Kind == TRedisKind::Array && e.Elements[1].Elements.size() == 2;
    if (!readable) break;
    const std::string& id = e.Elements[0].Text;
    int64_t seq = -1;
    const auto [end, ec] = std::from_chars(id.data(), id.data() + id.size(), seq);
    const std::string& text = e.Elements[1].Elements[1].Text;
    // An entry's ID must be its number followed by "-1", and the numbers must run without a gap:
    // 7-1 then 8-1 reads, 7-1 then 9-1 does not. The first may be any number, as a journal can be
    // trimmed from below.
    readable = ec == std::errc() && std::string_view(end, id.data() + id.size()) == "-1" &&
               text.size() <= MaxJournalText &&
               (room.Entries.empty() || seq == room.Entries.back().Seq + 1);
    if (readable) room.Entries.push_back(TJournalEntry{seq, text});
  }
  // The script has already given this server the lease, so the room counts as owned before its
  // journal is judged.
  owned_.insert(code);
  if (!readable) {
    Log("room " + code + ": its journal does not read; forgotten");
    return Remove(code);
  }
  if (!parts_.Lobby.Adopt(room, why)) {
    Log("room " + code + ": cannot be taken over (" + why + "); forgotten");
    Remove(code);
  }
  // Those who asked for it meanwhile are sent here now.
  redis_->Command({"DEL", keys::Adopting(code)}, [](TRedisReply) {});
}

// --- The public rooms ---

void TClusterNode::ShowRooms() {
  const std::string text = RoomListText(parts_.Lobby.PublicRooms(ListedRooms));
  // The list expires with the lease unless written again, so a dead server's rooms do not stay on
  // show.
  redis_->Command({"SET", keys::Public(id_), text, "PX", std::to_string(settings_.Lease.count())},
                  [](TRedisReply) {});
}

void TClusterNode::ReadRooms(const std::vector<std::string>& servers) {
  if (servers.empty()) {
    std::lock_guard lock(listMutex_);
    others_.clear();
    return;
  }
  std::vector<std::string> argv = {"MGET"};
  for (const std::string& s : servers) argv.push_back(keys::Public(s));
  redis_->Command(std::move(argv), [this, servers](const TRedisReply& r) {
    if (r.Kind != TRedisKind::Array || r.Elements.size() != servers.size()) return;
    // Built in full before the lock is taken, so readers wait only for the move. Servers not in
    // the live list drop out with the old map.
    std::map<std::string, std::vector<TRoomSummary>> lists;
    for (std::size_t i = 0; i < servers.size(); ++i)
      lists[servers[i]] = ParseRoomList(r.Elements[i].Text, ListedRooms);
    std::lock_guard lock(listMutex_);
    others_ = std::move(lists);
  });
}

// --- Messages from the other servers ---

void TClusterNode::OnMessage(const std::string& payload) {
  const TEnvelope e = ParseEnvelope(payload);
  switch (e.Kind) {
    case TEnvelopeKind::Open:
    case TEnvelopeKind::Line:
    case TEnvelopeKind::Close:
      return Serve(e);
    case TEnvelopeKind::Reply:
    case TEnvelopeKind::Release: {
      const auto it = links_.find(e.Conn);
      // The connection number alone is not enough: a message from a server other than the one the
      // link is tied to is dropped.
      if (it != links_.end() && it->second->Server() == e.Server) it->second->Receive(e);
      return;
    }
    default:
      return;
  }
}

// --- Relaying this server's connections ---

std::shared_ptr<TRemoteSeat> TClusterNode::Join(const std::string& code, std::string line,
                                                const TMemberPtr& self, const TRemoteGuest& guest) {
  // No server is named here, only the room's code; Quick does the opposite and names a server
  // without a code.
  return OpenLink(self, guest, std::move(line), code, "");
}

std::shared_ptr<TRemoteSeat> TClusterNode::Quick(const TMemberPtr& self,
                                                 const TRemoteGuest& guest) {
  std::string server;
  {
    // Takes the first server, in order of id, that lists a lobby room with a free seat. The list
    // is only as fresh as the last beat, so the seat may be gone on arrival.
    std::lock_guard lock(listMutex_);
    for (const auto& [s, list] : others_) {
      for (const TRoomSummary& r : list)
        if (r.FreeSeat && r.Status == rsLobby && server.empty()) server = s;
    }
  }
  if (server.empty()) return nullptr;
  return OpenLink(self, guest, "quick", "", server);
}

std::shared_ptr<TRelayLink> TClusterNode::OpenLink(const TMemberPtr& self,
                                                   const TRemoteGuest& guest, std::string first,
                                                   const std::string& code,
                                                   const std::string& server) {
  // A room being taken over under load may take a few leases' time.
  auto link =
      std::make_shared<TRelayLink>(weak_from_this(), ioc_, self, guest, code, settings_.Lease * 6);
  // The caller gets the link before it has begun. Numbering and registering it on the node's
  // thread spares nextConn_ and links_ a lock, and it is registered before Begin so that OnMessage
  // can find it for the first reply.
  Post([this, link, first = std::move(first), server] {
    if (stopped_) return link->End(true);
    const uint64_t conn = nextConn_++;
    links_.emplace(conn, link);
    link->Begin(conn, first, server);
  });
  return link;
}

void TClusterNode::Forget(uint64_t conn) { links_.erase(conn); }

}  // namespace pegloft::server
