/*
 * Keeps the total and the per-address counts in step under one mutex; each successful TryEnter
 * needs exactly one Leave, which TTicket makes in its destructor.
 */
#include "server/net/Admission.h"

namespace pegloft::server {

void TAdmission::SetLimits(int total, int perAddress) {
  std::lock_guard lock(mutex_);
  total_ = total;
  perAddress_ = perAddress;
}

bool TAdmission::TryEnter(const std::string& address) {
  std::lock_guard lock(mutex_);
  int& mine = counts_[address];
  if (count_ >= total_ || mine >= perAddress_) {
    // The lookup above inserted a zero for a new address; left there, refused addresses would pile
    // up in the map.
    if (mine == 0) counts_.erase(address);
    return false;
  }
  ++mine;
  ++count_;
  return true;
}

void TAdmission::Leave(const std::string& address) {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(address);
  if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
  --count_;
}

int TAdmission::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace pegloft::server
