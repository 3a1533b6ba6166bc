// A rate with bursts: tokens come at perSecond up to burst, and each
// message (or room, or warning) takes one.
#pragma once

#include "server/rooms/RoomHost.h"

namespace pegloft::server {

class TTokenBucket {
 public:
  TTokenBucket(double perSecond, double burst, TClock::time_point now = TClock::now());
  bool Take(TClock::time_point now);
  // Whether the bucket would be back to its whole burst at now.
  bool Full(TClock::time_point now) const;

 private:
  double Tokens(TClock::time_point now) const;

  double perSecond_;
  double burst_;
  double tokens_;
  TClock::time_point last_;
};

}  // namespace pegloft::server
