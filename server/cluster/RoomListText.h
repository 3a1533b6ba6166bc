// The public rooms a server lists, as the text it keeps in Redis for the
// others: one room a line,
//   CODE STATUS PLAYERS SEATED WATCHING TIMER FREESEAT HOSTNAME
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "server/rooms/ServerRoom.h"

namespace pegloft::server {

// A list longer than this is read no further.
constexpr std::size_t MaxListedRoomsText = 64 * 1024;

std::string RoomListText(const std::vector<TRoomSummary>& rooms);
// The rooms that read; a line that does not is skipped. At most max rooms.
std::vector<TRoomSummary> ParseRoomList(std::string_view text, std::size_t max);

}  // namespace pegloft::server
