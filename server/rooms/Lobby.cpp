/*
 * Keeps the rooms in one map by code, from Create or Restore until Release or Clear takes them
 * out. Walks over the rooms use Snapshot, a copy of the shared pointers made under mutex_, so
 * rooms are asked and emptied without that lock and stay alive even if removed meanwhile. A room
 * found this way may therefore have changed or left the map by the time the caller uses it.
 */
#include "server/rooms/Lobby.h"

#include <algorithm>
#include <cctype>

#include "server/rooms/ServerRandom.h"

namespace pegloft::server {

TLobby::TLobby(TRoomHost& host, std::size_t maxRooms, std::chrono::milliseconds grace,
               std::chrono::milliseconds unstartedGrace)
    : host_(host), maxRooms_(maxRooms), grace_(grace), unstartedGrace_(unstartedGrace) {}

std::shared_ptr<TRoom> TLobby::Create(const TRoomConfig& config) {
  std::lock_guard lock(mutex_);
  if (rooms_.size() >= maxRooms_) return nullptr;
  // Drawn and stored under one lock, so two calls cannot settle on the same code.
  std::string code = SecureRoomCode();
  while (rooms_.count(code) != 0) code = SecureRoomCode();
  auto room = std::make_shared<TRoom>(code, config, host_);
  room->Init();
  rooms_.emplace(code, room);
  host_.Log("room " + code + ": created");
  return room;
}

std::shared_ptr<TRoom> TLobby::Find(std::string_view code) const {
  // Refused before the copy, so a long input costs no allocation.
  if (code.size() > 16) return nullptr;
  std::string key(code);
  for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::lock_guard lock(mutex_);
  const auto it = rooms_.find(key);
  return it == rooms_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TRoom>> TLobby::Snapshot() const {
  std::lock_guard lock(mutex_);
  std::vector<std::shared_ptr<TRoom>> all;
  all.reserve(rooms_.size());
  for (const auto& [code, room] : rooms_) all.push_back(room);
  return all;
}

std::shared_ptr<TRoom> TLobby::FindQuick() const {
  for (const auto& room : Snapshot()) {
    const TRoomSummary s = room->Summary();
    if (s.Public && s.FreeSeat) return room;
  }
  return nullptr;
}

std::vector<TRoomSummary> TLobby::PublicRooms(std::size_t max) const {
  // Held through the build, so callers that arrive meanwhile wait for that list instead of walking
  // the rooms themselves.
  std::lock_guard lock(listMutex_);
  const auto now = TClock::now();
  if (max != listMax_ || listBuilt_ == TClock::time_point{} || now - listBuilt_ >= ListReuse) {
    list_ = BuildList(max);
    listMax_ = max;
    listBuilt_ = now;
  }
  return list_;
}

std::vector<TRoomSummary> TLobby::BuildList(std::size_t max) const {
  std::vector<TRoomSummary> list;
  for (const auto& room : Snapshot()) {
    TRoomSummary s = room->Summary();
    if (s.Public) list.push_back(std::move(s));
  }
  std::stable_sort(list.begin(), list.end(), [](const TRoomSummary& a, const TRoomSummary& b) {
    return a.Status == rsLobby && b.Status != rsLobby;
  });
  // Cut after the sort, so rooms in the lobby outlast those in play: with max 50, 5 in the lobby
  // and 60 playing, all 5 stay and 45 playing follow.
  if (list.size() > max) list.resize(max);
  return list;
}

void TLobby::Release(const std::shared_ptr<TRoom>& room) {
  if (!room || !room->CloseIfAbandoned(TClock::now(), grace_, unstartedGrace_)) return;
  {
    std::lock_guard lock(mutex_);
    const auto it = rooms_.find(room->Code());
    // The code may by now belong to another room; only this very one is erased.
    if (it != rooms_.end() && it->second == room) rooms_.erase(it);
  }
  // A room that stopped with people still in it (its journal refused an
  // entry) lets go of them: they and the room would otherwise hold each
  // other after the lobby has forgotten it.
  room->DropEveryone();
}

void TLobby::Sweep() {
  for (const auto& room : Snapshot()) Release(room);
}

void TLobby::Clear() {
  std::unordered_map<std::string, std::shared_ptr<TRoom>> rooms;
  {
    std::lock_guard lock(mutex_);
    // Swapped out so that DropEveryone runs without the lobby's lock.
    rooms.swap(rooms_);
  }
  for (const auto& [code, room] : rooms) room->DropEveryone();
}

std::size_t TLobby::Restore(TJournal& journal) {
  std::vector<std::string> skipped;
  std::vector<TJournalRoom> rooms = journal.Load(skipped);
  for (const std::string& code : skipped) {
    host_.Log("room " + code + ": its journal is too long or has a gap; forgotten");
    journal.Remove(code);
  }
  std::size_t restored = 0;
  for (const TJournalRoom& r : rooms) {
    // Matches what Find can look up: it raises letters and refuses more than 16 characters, so a
    // room stored as ab12 could not be found.
    const bool plausible = !r.Code.empty() && r.Code.size() <= 16 &&
                           std::all_of(r.Code.begin(), r.Code.end(), [](char c) {
                             return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
                           });
    if (!plausible) {
      journal.Remove(r.Code);
      continue;
    }
    auto room = std::make_shared<TRoom>(r.Code, TRoomConfig{}, host_);
    std::string why;
    if (!room->Restore(r.Entries, why)) {
      host_.Log("room " + r.Code + ": cannot be restored (" + why + "); forgotten");
      room->DropEveryone();
      journal.Remove(r.Code);
      continue;
    }
    std::lock_guard lock(mutex_);
    rooms_.emplace(r.Code, std::move(room));
    ++restored;
  }
  return restored;
}

std::size_t TLobby::Count() const {
  std::lock_guard lock(mutex_);
  return rooms_.size();
}

}  // namespace pegloft::server
