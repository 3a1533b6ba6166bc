// Feeds arbitrary bytes to what reads the server's side of a connection, the
// way the worker does: the answer to the upgrade request, then frames, in
// reads of a size the first byte picks (its top bit skips the answer and
// starts with frames). Besides "no crash, no hang, no bad read" it checks
// that each frame lies within what was received, that the buffer never
// holds more than one frame and one read, and that a client frame made of
// the same bytes unmasks back to them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "net/WsWire.h"

namespace {

using namespace pegloft;

constexpr size_t MaxFrame = 4 + 65535;

void CheckClientFrame(std::string_view payload, const TMaskKey& mask) {
  const std::string frame = EncodeFrame(1, payload, mask);
  TFrame parsed;
  // A server refuses masked frames; the client always masks.
  if (ParseFrame(frame, parsed) != fsMasked) std::abort();
  const size_t head = frame.size() - payload.size();
  for (size_t i = 0; i < payload.size(); ++i) {
    if (static_cast<char>(frame[head + i] ^ mask[i % 4]) != payload[i]) std::abort();
  }
}

void CheckStream(std::string_view stream, size_t chunk, bool answered) {
  TUpgradeReader reader(AcceptValue("dGhlIHNhbXBsZSBub25jZQ=="));
  TFrameReader frames;
  bool open = answered;
  for (size_t at = 0; at < stream.size(); at += chunk) {
    std::string piece(stream.substr(at, chunk));
    if (!open) {
      const TUpgradeStatus status = reader.Feed(piece);
      if (status == usFailed) {
        if (reader.Error().empty()) std::abort();
        return;
      }
      if (status == usNeedMore) continue;
      open = true;
      piece = reader.TakeRest();
    }
    frames.Append(piece);
    TFrame frame;
    for (;;) {
      const TFrameStatus status = frames.Next(frame);
      if (status == fsMasked || status == fsTooLong) return;
      if (status == fsNeedMore) break;
      if (frame.Opcode < 0 || frame.Opcode > 15 || frame.Size < frame.Payload.size() + 2 ||
          frame.Size > MaxFrame)
        std::abort();
    }
    if (frames.Buffered() > MaxFrame + piece.size()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view stream(reinterpret_cast<const char*>(data) + 1, size - 1);
  CheckStream(stream, (data[0] & 0x7f) + 1, (data[0] & 0x80) != 0);
  if (size >= 5) CheckClientFrame(stream.substr(4), {data[1], data[2], data[3], data[4]});
  return 0;
}
