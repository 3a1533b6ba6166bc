// Rooms that other servers of a cluster own, as one connection reaches
// them: its lines are relayed to the room's owner, which serves the
// connection as one of its own, and the owner's lines come back the same
// way. Absent (null) in a server of its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "server/rooms/ServerRoom.h"

namespace pegloft::server {

// One connection's relay to the server that owns its room.
class TRemoteSeat {
 public:
  virtual ~TRemoteSeat() = default;
  // A line of the client's for the owner, in order; kept while the owner
  // is being found.
  virtual void Forward(std::string_view line) = 0;
  // The connection leaves the room, or ends.
  virtual void Close() = 0;
  // The relay is over (the room was not found, the owner went away): the
  // connection is back on its own server.
  virtual bool Ended() const = 0;
};

// Who a relayed connection is: the name it said hello with and where it
// comes from (for the owner's limit on rooms per address).
struct TRemoteGuest {
  std::string Name;
  std::string Address;
};

class TRemoteRooms {
 public:
  virtual ~TRemoteRooms() = default;
  // Relays the connection to the owner of room code, beginning with line
  // (the "join" or "watch" the client sent). A room that nobody owns any
  // more but whose journal is kept is waited for while another server
  // takes it over; one that is not known at all is answered "There is no
  // room CODE.".
  virtual std::shared_ptr<TRemoteSeat> Join(const std::string& code, std::string line,
                                            const TMemberPtr& self, const TRemoteGuest& guest) = 0;
  // Relays the connection to a server that listed a public room with a
  // free seat, beginning with "quick"; null when no other server has one.
  virtual std::shared_ptr<TRemoteSeat> Quick(const TMemberPtr& self, const TRemoteGuest& guest) = 0;
  // The public rooms of the other servers, as they last told.
  virtual std::vector<TRoomSummary> PublicRooms(std::size_t max) const = 0;
};

}  // namespace pegloft::server
