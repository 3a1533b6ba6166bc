// Feeds arbitrary bytes to the server's WebSocket frame reader, in reads of
// sizes the first byte picks. Besides "no crash, no hang, no bad read" it
// checks what the server relies on: a text message is valid UTF-8 within
// the size limit, a control frame's payload within 125 bytes, there is
// always room for the next read while no event is due, the buffer never
// outgrows one largest frame, and nothing comes out after a failure.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "server/protocol/ServerText.h"
#include "server/protocol/WsFrames.h"

namespace {

using namespace pegloft::server;

constexpr std::size_t Max = 4096;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::size_t chunk = 1 + data[0] % 64 * (data[0] >= 128 ? 97 : 1);
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  TWsReader reader(Max);
  bool failed = false;
  while (!rest.empty()) {
    const std::span<char> space = reader.Space();
    Check(!space.empty());
    const std::size_t n = std::min({space.size(), chunk, rest.size()});
    std::memcpy(space.data(), rest.data(), n);
    reader.Commit(n);
    rest.remove_prefix(n);
    Check(reader.Buffered() <= Max + 14);
    for (TWsEvent e = reader.Next(); e.Kind != weNeedMore; e = reader.Next()) {
      Check(!failed);
      if (e.Kind == weFail) failed = true;
      if (e.Kind == weText) Check(e.Payload.size() <= Max && ValidUtf8(e.Payload));
      if (e.Kind == wePing || e.Kind == wePong || e.Kind == weClose) Check(e.Payload.size() <= 125);
    }
  }
  return 0;
}
