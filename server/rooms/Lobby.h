// Every open room by its code. The lobby's lock is taken before a room's,
// never the other way round.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/rooms/ServerRoom.h"

namespace pegloft::server {

class TLobby {
 public:
  // grace: how long a room waits for people who lost their connection;
  // a room whose game never started waits only unstartedGrace.
  TLobby(TRoomHost& host, std::size_t maxRooms, std::chrono::milliseconds grace,
         std::chrono::milliseconds unstartedGrace);

  // A new room with a fresh code; null when the server has as many rooms as
  // it may hold.
  std::shared_ptr<TRoom> Create(const TRoomConfig& config);
  // The room with that code (letter case ignored), or null.
  std::shared_ptr<TRoom> Find(std::string_view code) const;
  // A public room in the lobby with a free seat, or null.
  std::shared_ptr<TRoom> FindQuick() const;
  // Public rooms, those still in the lobby first. Asked for again within
  // ListReuse, the same list: a crowd asking for lists as fast as it may
  // costs one walk over every room per interval, not one per request.
  std::vector<TRoomSummary> PublicRooms(std::size_t max) const;
  static constexpr std::chrono::milliseconds ListReuse{50};
  // Removes the room if nobody is left in it.
  void Release(const std::shared_ptr<TRoom>& room);
  // Removes every room whose people have been away longer than the grace.
  void Sweep();
  std::size_t Count() const;
  // Drops every room (at shutdown, once no thread runs). Their journals stay.
  void Clear();
  // Reads back every room the journal keeps (at start, before anybody
  // connects); a room that cannot be read back is logged and forgotten.
  // Returns how many came back.
  std::size_t Restore(TJournal& journal);
  // Set before the server runs.
  void SetGrace(std::chrono::milliseconds grace, std::chrono::milliseconds unstartedGrace) {
    grace_ = grace;
    unstartedGrace_ = unstartedGrace;
  }

 private:
  std::vector<std::shared_ptr<TRoom>> Snapshot() const;
  std::vector<TRoomSummary> BuildList(std::size_t max) const;

  TRoomHost& host_;
  const std::size_t maxRooms_;
  std::chrono::milliseconds grace_;
  std::chrono::milliseconds unstartedGrace_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, std::shared_ptr<TRoom>> rooms_;
  // The last list; its lock comes before the lobby's and the rooms'.
  mutable std::mutex listMutex_;
  mutable std::vector<TRoomSummary> list_;
  mutable std::size_t listMax_ = 0;
  mutable TClock::time_point listBuilt_{};
};

}  // namespace pegloft::server
