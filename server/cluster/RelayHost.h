// The owner's side of a relay: a connection of another server, served here
// by a peer of its own as if it were connected here. What rooms tell it is
// numbered and published to its server.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "server/rooms/Peer.h"

namespace pegloft::server {

class TClusterNode;

class TRelayMember : public TMember {
 public:
  TRelayMember(std::weak_ptr<TClusterNode> node, std::string server, uint64_t conn,
               std::string key);

  uint64_t Id() const override { return conn_; }
  // Rooms call this from any thread: the number and the order of the
  // messages are settled under the lock.
  void Send(std::string_view line) override;
  // The room went to another server: the client must rejoin there.
  void Drop() override;
  // Tells the client's server that the relay is over; false if it knew.
  bool Release();

 private:
  const std::weak_ptr<TClusterNode> node_;
  const std::string server_;
  const uint64_t conn_;
  const std::string key_;
  std::mutex mutex_;
  uint64_t sent_ = 0;
  bool released_ = false;
};

struct TRelayed {
  std::shared_ptr<TRelayMember> Member;
  std::unique_ptr<TPeer> Peer;
  uint64_t Heard = 1;  // the Open was 0
};

}  // namespace pegloft::server
