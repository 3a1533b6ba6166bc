// One server as an instance of a cluster that shares Redis. It owns rooms
// through leases it renews; it relays its connections to the owners of
// rooms it does not have and serves the connections that others relay to
// it; it keeps its rooms' journals as Redis streams; it takes over the
// rooms of a server that died once their leases have run out; and it tells
// the others its public rooms.
//
// Messages between servers go over one pub/sub channel per server (not per
// room): a server subscribes once, whatever rooms it holds or takes over,
// and a line goes only to the server whose client is owed it. Pub/sub
// drops messages only with a connection; every message of a relayed
// connection is numbered, and a gap, a lost connection to Redis or a dead
// peer ends the relay by cutting the client's connection, whose own rejoin
// then fetches the whole game again from the room's owner.
//
// All of its state lives on one thread of its own; the public members post
// to it.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/fame/FameDesk.h"
#include "server/journal/Journal.h"
#include "server/redis/RedisClient.h"
#include "server/rooms/Peer.h"
#include "server/rooms/RemoteRooms.h"

namespace pegloft::server {

struct TEnvelope;

struct TClusterSettings {
  TRedisSettings Redis;
  // How long a room's lease lasts unless renewed; renewed every third.
  std::chrono::milliseconds Lease{5000};
  // Appends waiting for Redis, beyond which a room is refused (and stops).
  std::size_t MaxPending = 200000;
  TRedisLog Log;
};

// What the connections relayed here are served with, as the server's own.
struct TClusterParts {
  TLobby& Lobby;
  TFameDesk& Desk;
  TRoomHost& Host;
  TAddressQuota& Quota;
  TPeerLimits Limits;
};

class TRelayLink;
struct TRelayed;

class TClusterNode : public TRemoteRooms, public std::enable_shared_from_this<TClusterNode> {
 public:
  TClusterNode(TClusterSettings settings, TClusterParts parts);
  ~TClusterNode() override;

  // Connects to Redis and joins the cluster; false with the reason when
  // Redis does not answer within wait.
  bool Start(std::chrono::milliseconds wait, std::string& error);
  // Leaves: lets go of the rooms' leases (others take them over at once)
  // and stops its thread. The journal refuses appends from then on.
  void Stop();
  const std::string& Id() const { return id_; }

  // TRemoteRooms, for the server's connections.
  std::shared_ptr<TRemoteSeat> Join(const std::string& code, std::string line,
                                    const TMemberPtr& self, const TRemoteGuest& guest) override;
  std::shared_ptr<TRemoteSeat> Quick(const TMemberPtr& self, const TRemoteGuest& guest) override;
  std::vector<TRoomSummary> PublicRooms(std::size_t max) const override;

  // The journal's side (RedisJournal.cpp): as TJournal's.
  bool Append(const std::string& room, int64_t seq, std::string text, TAppendDone done);
  void Trim(const std::string& room, int64_t below);
  void Remove(const std::string& room);
  void Flush();

  // For the relay's own objects (RelayLink.cpp, RelayHost.cpp).
  // lost runs on the node's thread when nobody took the message (the
  // server is not subscribed, or Redis did not answer).
  void Publish(const std::string& server, std::string text, std::function<void()> lost = {});
  void Command(std::vector<std::string> argv, std::function<void(TRedisReply)> done);
  void Post(std::function<void()> work);
  void Log(const std::string& line) const;
  void Forget(uint64_t conn);
  void CloseRelayed(const std::string& key);

 private:
  // An entry to append, or a trim or removal in line with the entries.
  struct TAppend {
    enum { Add, Trim, Remove } Kind = Add;
    std::string Room;
    int64_t Seq = 0;
    std::string Text;
    TAppendDone Done;
    int Tries = 0;
  };

  void OnState(bool up);
  void OnMessage(const std::string& payload);
  void Tick();
  void Heartbeat();
  void Renew();
  void FindDead();
  void ScanDead(const std::string& server);
  void TakeOver(const std::string& server, const std::string& code);
  void LookAgainIn(long long ms);
  void Adopt(const std::string& code, const TRedisReply& entries);
  void Lose(const std::string& code);
  void ShowRooms();
  void ReadRooms(const std::vector<std::string>& servers);
  void DropPeer(const std::string& server);
  void DropAllRelays();

  // RedisJournal.cpp
  void Enqueue(TAppend append);
  std::vector<std::string> Command(const TAppend& append) const;
  void Issue(uint64_t order, TAppend append);
  void Settled(uint64_t order, TAppend& append, const TRedisReply& reply);
  void Retry();
  void Done(TAppend& append, bool kept);

  // RelayHost.cpp
  void Serve(const TEnvelope& e);
  void Unserve(const std::string& key, bool release);

  std::shared_ptr<TRelayLink> OpenLink(const TMemberPtr& self, const TRemoteGuest& guest,
                                       std::string first, const std::string& code,
                                       const std::string& server);

  const TClusterSettings settings_;
  TClusterParts parts_;
  const std::string id_;
  boost::asio::io_context ioc_;
  std::optional<TRedisClient> redis_;
  boost::asio::steady_timer tick_;
  boost::asio::steady_timer rescan_;
  boost::asio::steady_timer retryTimer_;
  std::thread thread_;
  std::atomic<bool> stopped_{false};
  bool up_ = false;
  bool joined_ = false;

  // The rooms whose leases are ours.
  std::set<std::string> owned_;
  // Servers found dead whose rooms are still being taken over.
  std::set<std::string> dead_;
  // Connections of ours relayed elsewhere, by their number.
  std::unordered_map<uint64_t, std::shared_ptr<TRelayLink>> links_;
  uint64_t nextConn_ = 1;
  // Connections relayed here, by "SERVER CONN".
  std::unordered_map<std::string, std::unique_ptr<TRelayed>> relayed_;

  // Appends sent and not settled, and those waiting to be sent again (in
  // the order they were made, which each room's order follows).
  uint64_t nextOrder_ = 0;
  std::map<uint64_t, TAppend> retry_;
  std::atomic<std::size_t> pending_{0};
  std::mutex flushMutex_;
  std::condition_variable flushed_;

  // The other servers' public rooms, by server.
  mutable std::mutex listMutex_;
  std::map<std::string, std::vector<TRoomSummary>> others_;
};

// The journal of a cluster's rooms, kept by the node.
std::unique_ptr<TJournal> MakeRedisJournal(std::shared_ptr<TClusterNode> node);

}  // namespace pegloft::server
