// Feeds arbitrary bytes to the reader of a room's journal entries, which a
// restart reads back from disk. Besides "no crash, no hang, no bad read" it
// checks that an entry that reads writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/rooms/RoomRecord.h"

namespace {

using namespace pegloft::server;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Text(const TRoomEntry& e) {
  switch (e.Kind) {
    case ekRoom:
      return RoomRecordText(e.Room);
    case ekStart:
      return StartText(e.Seed, e.Room.Config);
    case ekMove:
      return MoveRecordLine(e.Move);
    default:
      return "";
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TRoomEntry entry = ParseRoomEntry(text);
  if (entry.Kind == ekBad) return 0;
  const std::string written = Text(entry);
  const TRoomEntry again = ParseRoomEntry(written);
  Check(again.Kind == entry.Kind && Text(again) == written);
  return 0;
}
