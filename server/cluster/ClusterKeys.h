// Where the servers of a cluster keep their shared state in Redis.
#pragma once

#include <string>
#include <string_view>

namespace pegloft::server::keys {

// Every server that has joined; one whose alive key has run out is dead.
inline std::string Servers() { return "pegloft:servers"; }
inline std::string Alive(std::string_view server) { return "pegloft:alive:" + std::string(server); }
// The rooms a server owns, so that others find them when it dies.
inline std::string Owned(std::string_view server) { return "pegloft:owned:" + std::string(server); }
// The public rooms a server lists, as text (RoomListText.h).
inline std::string Public(std::string_view server) {
  return "pegloft:public:" + std::string(server);
}
// The channel of the messages for a server (RelayEnvelope.h).
inline std::string Channel(std::string_view server) { return "pegloft:to:" + std::string(server); }
// A room's lease (the owner's name) and its journal (a stream).
inline std::string Lease(std::string_view code) { return "pegloft:lease:" + std::string(code); }
// Set while a server that took a room over reads it back.
inline std::string Adopting(std::string_view code) {
  return "pegloft:adopting:" + std::string(code);
}
inline std::string Stream(std::string_view code) { return "pegloft:journal:" + std::string(code); }

}  // namespace pegloft::server::keys
