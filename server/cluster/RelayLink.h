// A connection of this server whose room another server owns: its lines
// go to the owner and the owner's come back, each numbered. The owner is
// found from the room's lease; a room whose owner died is waited for until
// a server has taken it over.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "server/cluster/RelayEnvelope.h"
#include "server/redis/RedisReply.h"
#include "server/rooms/RemoteRooms.h"

namespace pegloft::server {

class TClusterNode;

class TRelayLink : public TRemoteSeat, public std::enable_shared_from_this<TRelayLink> {
 public:
  // code: the room whose owner to find; wait: how long to wait for one.
  TRelayLink(std::weak_ptr<TClusterNode> node, boost::asio::io_context& ioc, TMemberPtr member,
             TRemoteGuest guest, std::string code, std::chrono::milliseconds wait);

  // Any thread.
  void Forward(std::string_view line) override;
  void Close() override;
  bool Ended() const override { return ended_; }

  // The node's thread. Begins with first, to server or else to the owner of
  // the room.
  void Begin(uint64_t conn, std::string first, const std::string& server);
  void Receive(const TEnvelope& e);
  // Ends the relay; cut: the client's connection too, so that it rejoins.
  void End(bool cut);
  const std::string& Server() const { return server_; }

 private:
  void Resolve();
  void Resolved(const TRedisReply& r);
  void Open(const std::string& server);
  void Send(TEnvelopeKind kind, std::string_view text);
  void Refuse(const std::string& text);

  std::weak_ptr<TClusterNode> node_;
  boost::asio::steady_timer timer_;
  std::weak_ptr<TMember> member_;
  const TRemoteGuest guest_;
  const std::string code_;
  const std::chrono::steady_clock::time_point deadline_;
  uint64_t conn_ = 0;
  std::string server_;              // the owner, once found
  std::vector<std::string> early_;  // lines before it was found
  uint64_t sent_ = 0;
  uint64_t heard_ = 0;
  bool open_ = false;
  std::atomic<bool> ended_{false};
};

}  // namespace pegloft::server
