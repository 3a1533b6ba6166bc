// Rooms each address may open, shared by all its connections: one loop
// of connect, create, close from a single address must not fill the room
// table however many connections it spreads itself over.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "server/rooms/RoomHost.h"
#include "server/rooms/TokenBucket.h"

namespace pegloft::server {

class TAddressQuota {
 public:
  // perMinute rooms an address may open, in a burst of as many.
  explicit TAddressQuota(int perMinute);
  bool Take(const std::string& address, TClock::time_point now);
  // Forgets the addresses whose allowance is whole again.
  void Sweep(TClock::time_point now);
  std::size_t Addresses() const;

 private:
  const double perSecond_;
  const double burst_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, TTokenBucket> buckets_;
};

}  // namespace pegloft::server
