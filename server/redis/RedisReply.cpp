/*
 * Turns hiredis's reply tree into plain values that stay valid after hiredis frees its own, with
 * FailedReply for the case that none came.
 */
#include "server/redis/RedisReply.h"

#include <hiredis/hiredis.h>

namespace pegloft::server {

namespace {

TRedisKind KindOf(int type) {
  switch (type) {
    case REDIS_REPLY_STATUS:
      return TRedisKind::Status;
    case REDIS_REPLY_ERROR:
      return TRedisKind::Error;
    case REDIS_REPLY_STRING:
      return TRedisKind::String;
    case REDIS_REPLY_INTEGER:
      return TRedisKind::Integer;
    case REDIS_REPLY_NIL:
      return TRedisKind::Nil;
    case REDIS_REPLY_ARRAY:
      return TRedisKind::Array;
    // Kinds not listed, such as RESP3's maps and doubles, come out as Failed.
    default:
      return TRedisKind::Failed;
  }
}

}  // namespace

TRedisReply FailedReply(std::string why) {
  TRedisReply r;
  r.Text = std::move(why);
  return r;
}

TRedisReply CopyReply(const redisReply& reply) {
  TRedisReply r;
  r.Kind = KindOf(reply.type);
  if (r.Kind == TRedisKind::Failed) r.Text = "an unknown kind of reply";
  // Copied by length, so a string with zero bytes in it stays whole.
  if (reply.str) r.Text.assign(reply.str, reply.len);
  r.Integer = reply.integer;
  if (r.Kind == TRedisKind::Array) {
    r.Elements.reserve(reply.elements);
    for (std::size_t i = 0; i < reply.elements; ++i)
      r.Elements.push_back(reply.element[i] ? CopyReply(*reply.element[i]) : TRedisReply{});
  }
  return r;
}

}  // namespace pegloft::server
