/*
 * Refills without a timer: each call works out from the time passed how many tokens have come
 * since the last Take.
 */
#include "server/rooms/TokenBucket.h"

#include <algorithm>

namespace pegloft::server {

TTokenBucket::TTokenBucket(double perSecond, double burst, TClock::time_point now)
    : perSecond_(perSecond), burst_(burst), tokens_(burst), last_(now) {}

double TTokenBucket::Tokens(TClock::time_point now) const {
  const double seconds = std::chrono::duration<double>(now - last_).count();
  return std::min(burst_, tokens_ + std::max(0.0, seconds) * perSecond_);
}

bool TTokenBucket::Take(TClock::time_point now) {
  tokens_ = Tokens(now);
  // Never moves back, so an earlier now cannot earn the same time twice.
  last_ = std::max(last_, now);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

bool TTokenBucket::Full(TClock::time_point now) const { return Tokens(now) >= burst_; }

}  // namespace pegloft::server
