// Feeds arbitrary server lines (one per input line) to the protocol client
// over a link with no network. Besides "no crash, no hang, no bad read" it
// checks what the controller relies on: seats and player counts stay in the
// engine's range, the queues stay within their bounds, and every queued
// move reads back from its own wire text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "NullLink.h"
#include "net/CribClient.h"

namespace {

using namespace pegloft;

using fuzz::Check;
using fuzz::TNullLink;

void CheckInvariants(const TCribClient& c) {
  Check(c.Seat >= 0 && c.Seat <= 3);
  Check(c.RoomPlayers >= 2 && c.RoomPlayers <= 4);
  Check(c.ChatCount() <= MaxChatQueue);
  Check(c.MoveRead >= 0 && c.MoveRead <= c.MoveCount && c.MoveCount <= MaxQueuedMoves);
  Check(c.RoomsTotal >= 0 && c.RoomsTotal <= MaxListedRooms);
  Check(c.RoomsReceived >= 0 && c.RoomsReceived <= c.RoomsTotal);
  Check(static_cast<int>(c.Rooms.size()) == c.RoomsTotal || c.Rooms.empty());
  for (int i = c.MoveRead; i < c.MoveCount; ++i) {
    const TNetMove& m = c.MoveQueue[i];
    Check(m.Seq >= 0 && m.Seat >= 0);
    TCribMove back;
    Check(WordsToMove(SplitWords(MoveToText(m.Move)), back));
    Check(back.Kind == m.Move.Kind && back.A == m.Move.A && back.B == m.Move.B);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TCribClient c(std::make_unique<TNullLink>());
  c.Connect("gamehost", 8766, "/ws", false, "Ann", "create");
  c.HandleState();
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string line(rest.substr(0, nl));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    c.HandleLine(line);
    CheckInvariants(c);
    TChatMsg msg;
    if (line.size() % 3 == 0) {
      while (c.PopChat(msg)) Check(msg.Seat >= -1 && msg.Seat <= 3 && !msg.Text.empty());
    }
  }
  c.TickRejoin(50);
  return 0;
}
