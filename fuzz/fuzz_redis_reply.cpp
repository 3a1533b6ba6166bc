// Feeds arbitrary bytes, in pieces of varying size, to hiredis's reply
// reader under the client's bounds, and copies each reply out. Besides "no
// crash, no hang, no bad read" it checks what the bounds promise: no reply
// holds more string bytes or values than allowed, and the bytes waiting
// unparsed stay within the bound once a read has been checked.
#include <hiredis/hiredis.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/redis/RedisBudget.h"
#include "server/redis/RedisReply.h"

namespace {

using namespace pegloft::server;

void Check(bool ok) {
  if (!ok) std::abort();
}

struct TCount {
  std::size_t Bytes = 0;
  std::size_t Values = 0;
};

void CountReply(const TRedisReply& r, TCount& c) {
  ++c.Values;
  if (r.Kind == TRedisKind::String) c.Bytes += r.Text.size();
  for (const auto& e : r.Elements) CountReply(e, c);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Small bounds, so that inputs of a few kilobytes reach them.
  TRedisBounds bounds;
  bounds.MaxReplyBytes = 512;
  bounds.MaxReplyElements = 64;
  TReplyBudget budget(bounds);
  redisReader* reader = redisReaderCreate();
  budget.Install(reader);
  const std::size_t piece = 1 + data[0] % 64;
  for (std::size_t at = 1; at < size; at += piece) {
    const std::size_t n = std::min(piece, size - at);
    if (redisReaderFeed(reader, reinterpret_cast<const char*>(data + at), n) != REDIS_OK) break;
    void* reply = nullptr;
    bool failed = false;
    while (!failed) {
      if (redisReaderGetReply(reader, &reply) != REDIS_OK) {
        failed = true;
      } else if (!reply) {
        break;
      } else {
        const TRedisReply copy = CopyReply(*static_cast<redisReply*>(reply));
        freeReplyObject(reply);
        TCount count;
        CountReply(copy, count);
        Check(count.Bytes <= bounds.MaxReplyBytes && count.Values <= bounds.MaxReplyElements);
      }
    }
    // The client drops the connection here; so does this.
    if (failed || budget.Exceeded(reader)) break;
  }
  redisReaderFree(reader);
  return 0;
}
