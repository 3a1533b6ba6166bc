// One connection's side of the protocol: greeting, which room it is in,
// its Hall of Fame chunks and its rate limits. Runs on that connection's
// strand only, so it needs no lock of its own.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "server/fame/FameDesk.h"
#include "server/protocol/ServerLine.h"
#include "server/rooms/Lobby.h"

namespace pegloft::server {

struct TPeerLimits {
  double MessagesPerSecond = 20;
  double MessageBurst = 100;  // a whole Hall of Fame entry (51 lines) fits
  double ChatPerSecond = 0.5;
  double ChatBurst = 5;
};

class TTokenBucket {
 public:
  TTokenBucket(double perSecond, double burst);
  bool Take(TClock::time_point now);

 private:
  double perSecond_;
  double burst_;
  double tokens_;
  TClock::time_point last_;
};

enum class TPeerNext { Continue, Close };

class TPeer {
 public:
  TPeer(TLobby& lobby, TFameDesk& fame, TRoomHost& host, const TPeerLimits& limits);
  TPeerNext HandleLine(std::string_view line, const TMemberPtr& self);
  // The connection has ended.
  void Closed(const TMemberPtr& self);

 private:
  void Send(const TMemberPtr& self, std::string text);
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
  std::shared_ptr<TRoom> room_;
  std::string name_ = "Player";
  bool greeted_ = false;
  std::string proof_;
  bool proofTooLong_ = false;
  TTokenBucket messages_;
  TTokenBucket chat_;
  int dropped_ = 0;
};

}  // namespace pegloft::server
