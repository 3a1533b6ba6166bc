// Feeds arbitrary bytes to the readers of what another server published in
// Redis: a relayed connection's message (first byte even) or a server's
// list of public rooms (odd). Besides "no crash, no hang, no bad read" it
// checks that what reads writes back to text that reads the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/cluster/RelayEnvelope.h"
#include "server/cluster/RoomListText.h"

namespace {

using namespace pegloft::server;

void Check(bool ok) {
  if (!ok) std::abort();
}

std::string Written(const TEnvelope& e) {
  const std::string text = e.Kind == TEnvelopeKind::Open
                               ? std::string(e.Address) + " " + std::string(e.Text)
                               : std::string(e.Text);
  return EnvelopeText(e.Kind, e.Server, e.Conn, e.N, text);
}

void Envelope(std::string_view text) {
  const TEnvelope e = ParseEnvelope(text);
  if (e.Kind == TEnvelopeKind::Bad) return;
  const std::string written = Written(e);
  const TEnvelope again = ParseEnvelope(written);
  Check(again.Kind == e.Kind && again.Conn == e.Conn && again.N == e.N);
  Check(Written(again) == written);
}

void RoomList(std::string_view text) {
  const auto rooms = ParseRoomList(text, 50);
  Check(rooms.size() <= 50);
  const std::string written = RoomListText(rooms);
  Check(RoomListText(ParseRoomList(written, 50)) == written);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) {
    Envelope(text);
  } else {
    RoomList(text);
  }
  return 0;
}
