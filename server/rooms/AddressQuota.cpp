/*
 * Keeps one token bucket per address under a single mutex: Take finds or makes the bucket and
 * draws on it, Sweep erases the full ones.
 */
#include "server/rooms/AddressQuota.h"

namespace pegloft::server {

// Dividing by 60.0 keeps the fraction: 30 a minute is 0.5 a second.
TAddressQuota::TAddressQuota(int perMinute) : perSecond_(perMinute / 60.0), burst_(perMinute) {}

bool TAddressQuota::Take(const std::string& address, TClock::time_point now) {
  std::lock_guard lock(mutex_);
  auto it = buckets_.try_emplace(address, perSecond_, burst_, now).first;
  return it->second.Take(now);
}

void TAddressQuota::Sweep(TClock::time_point now) {
  std::lock_guard lock(mutex_);
  std::erase_if(buckets_, [&](const auto& entry) { return entry.second.Full(now); });
}

std::size_t TAddressQuota::Addresses() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

}  // namespace pegloft::server
