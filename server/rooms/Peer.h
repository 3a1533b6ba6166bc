// One connection's side of the protocol: greeting, which room it is in,
// its Hall of Fame chunks and its rate limits. Runs on that connection's
// strand only, so it needs no lock of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/fame/FameDesk.h"
#include "server/protocol/ServerLine.h"
#include "server/rooms/AddressQuota.h"
#include "server/rooms/Lobby.h"
#include "server/rooms/TokenBucket.h"

namespace pegloft::server {

struct TPeerLimits {
  double MessagesPerSecond = 20;
  double MessageBurst = 100;
  double ChatPerSecond = 0.5;
  double ChatBurst = 5;
};

// Continue; Close after the lines already sent; Cut at once.
enum class TPeerNext { Continue, Close, Cut };

class TPeer {
 public:
  // address: where the connection comes from, for the rooms it may open.
  TPeer(TLobby& lobby, TFameDesk& fame, TRoomHost& host, const TPeerLimits& limits,
        TAddressQuota& quota, std::string address);
  TPeerNext HandleLine(std::string_view line, const TMemberPtr& self);
  // The connection has ended.
  void Closed(const TMemberPtr& self);

 private:
  void Send(const TMemberPtr& self, std::string text);
  TPeerNext Dropped(const TCommand& c, const TMemberPtr& self, TClock::time_point now);
  std::shared_ptr<TRoom> CreateRoom(const TRoomConfig& config, const TMemberPtr& self);
  void Hello(const TCommand& c, const TMemberPtr& self, TPeerNext& next);
  void Enter(const std::shared_ptr<TRoom>& room, const TMemberPtr& self, std::string_view token,
             bool watch);
  void LeaveRoom(const TMemberPtr& self);
  void Quick(const TMemberPtr& self);
  void ListRooms(const TMemberPtr& self);
  void JoinOrWatch(std::string_view code, std::string_view token, bool watch,
                   const TMemberPtr& self);
  void InRoom(const TCommand& c, const TMemberPtr& self);
  void Perfect(std::string_view name, const TMemberPtr& self);

  TLobby& lobby_;
  TFameDesk& fame_;
  TRoomHost& host_;
  TAddressQuota& quota_;
  const std::string address_;
  std::shared_ptr<TRoom> room_;
  std::string name_ = "Player";
  bool greeted_ = false;
  std::string proof_;
  bool proofTooLong_ = false;
  bool proofLost_ = false;  // a chunk fell to the rate limit
  TTokenBucket messages_;
  // A Hall of Fame record's chunks have a budget of their own.
  TTokenBucket chunks_;
  TTokenBucket chat_;
  // Each line dropped takes a strike; a connection out of strikes is cut.
  TTokenBucket strikes_;
  // Dropped lines are answered within a budget, never line for line.
  TTokenBucket answers_;
  bool warned_ = false;  // since the last line taken
};

}  // namespace pegloft::server
