// A Redis reply as the server's code sees it: a plain value copied out of
// hiredis's objects, or the reason no reply came.
#pragma once

#include <string>
#include <vector>

struct redisReply;

namespace pegloft::server {

enum class TRedisKind { Failed, Status, Error, String, Integer, Nil, Array };

struct TRedisReply {
  TRedisKind Kind = TRedisKind::Failed;
  std::string Text;  // a status, error or string; for Failed, why no reply came
  long long Integer = 0;
  std::vector<TRedisReply> Elements;

  // An answer that is neither a failure of the connection nor an error.
  bool Ok() const { return Kind != TRedisKind::Failed && Kind != TRedisKind::Error; }
};

TRedisReply FailedReply(std::string why);
// hiredis nests at most a few levels deep, so the copy's recursion is bounded.
TRedisReply CopyReply(const redisReply& reply);

}  // namespace pegloft::server
