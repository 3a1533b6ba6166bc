// Takes a Hall of Fame entry: replays the record, finds the 29 and files it
// once, telling whether this server dealt that game itself.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "server/fame/FameStore.h"

namespace pegloft::server {

struct TFameAnswer {
  bool Ok = false;
  int64_t Rank = 0;
  std::string Reason;  // why it was refused, as the player reads it
  bool Added = false;  // a new entry (false: the same record was filed before)
};

// The record written in one way only: numbers without leading zeros or
// signs that change nothing, no empty pieces. Empty when it does not parse.
std::string CanonicalRecord(std::string_view record);

// "YYYY-MM-DD" of a time, in UTC.
std::string UtcDay(std::time_t when);

class TFameDesk {
 public:
  explicit TFameDesk(TFameStore& store) : store_(store) {}
  // tooLong: the chunks added up to more than a record may hold.
  TFameAnswer Submit(std::string_view record, bool tooLong, const std::string& name,
                     std::time_t now);
  // A game this server has just dealt; now and then the games dealt longer
  // ago than DealtKeepSeconds are forgotten.
  void Dealt(const TRecordHeader& header, std::time_t now);

 private:
  TFameStore& store_;
  std::atomic<std::time_t> nextPrune_{0};
};

}  // namespace pegloft::server
