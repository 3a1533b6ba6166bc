// Where the Hall of Fame and the headers of dealt games are kept. One small
// interface, so that a shared database can later serve several servers.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "rules/CribProof.h"

namespace pegloft::server {

struct TFameEntry {
  int64_t Rank = 0;  // the entry's number, in the order entries arrived
  std::string Name;
  std::string Day;  // "2024-05-01", UTC
  TRecordHeader Header;
  int HandNo = 0;
  bool IsCrib = false;
  int Seat = 0;
  std::array<int, 5> Cards{};  // the four cards, then the starter
  bool DealtHere = false;      // this server dealt the game (else checked by replay only)
};

// How long a dealt game is remembered: a 29 entered later than that is
// still taken, only without the mark that this server dealt it.
constexpr std::time_t DealtKeepSeconds = 90 * 24 * 3600;

class TFameStore {
 public:
  virtual ~TFameStore() = default;
  // Notes a game this server dealt, at when (seconds since the epoch).
  virtual void RememberDeal(const TRecordHeader& header, std::time_t when) = 0;
  virtual bool WasDealt(const TRecordHeader& header) = 0;
  // Forgets the games dealt before that time.
  virtual void ForgetDealsBefore(std::time_t before) = 0;
  // Stores entry under key (fills in its Rank) and returns true; when key is
  // known already, leaves the store as it is and returns false with the
  // existing entry's Rank.
  virtual bool Add(const std::string& key, const std::string& record, TFameEntry& entry) = 0;
  // The newest entries first.
  virtual std::vector<TFameEntry> Newest(int limit) = 0;
};

// Opens (creating when needed) the SQLite database at path; null with a
// message in error when it cannot be opened.
std::unique_ptr<TFameStore> OpenSqliteFameStore(const std::string& path, std::string& error);
// Opens the store shared by several servers in PostgreSQL (a libpq
// connection string), making its tables when needed; null with a message in
// error, which never repeats the connection string (it may hold a password).
std::unique_ptr<TFameStore> OpenPostgresFameStore(const std::string& conninfo, std::string& error);

}  // namespace pegloft::server
