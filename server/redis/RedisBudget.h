// Bounds on what one Redis reply may cost. hiredis allocates whatever a
// reply announces (an array of two billion elements, a string of a
// gigabyte): these hooks refuse a reply past the bounds before it is built,
// so a faulty or hostile peer costs at most about the bound in memory.
#pragma once

#include <cstddef>

struct redisReader;
struct redisReadTask;
struct redisReplyObjectFunctions;

namespace pegloft::server {

struct TRedisBounds {
  std::size_t MaxReplyBytes = 4 << 20;    // string bytes in one reply, and bytes waiting unparsed
  std::size_t MaxReplyElements = 100000;  // values in one reply, nested ones included
};

class TReplyBudget {
 public:
  explicit TReplyBudget(TRedisBounds bounds = {});
  TReplyBudget(const TReplyBudget&) = delete;
  TReplyBudget& operator=(const TReplyBudget&) = delete;

  // Counts every object reader builds against the bounds; past them the
  // reader fails (as out of memory) instead of building it. Starts afresh.
  void Install(redisReader* reader);
  // True once a reply went past the bounds, or when more bytes wait in the
  // reader's buffer than a reply may have (a string being received is
  // kept whole there before it is built): the connection is then useless.
  bool Exceeded(const redisReader* reader) const;
  const TRedisBounds& Bounds() const { return bounds_; }

 private:
  static void* CreateString(const redisReadTask* task, char* text, std::size_t len);
  static void* CreateArray(const redisReadTask* task, int elements);
  static void* CreateInteger(const redisReadTask* task, long long value);
  static void* CreateNil(const redisReadTask* task);
  static void FreeObject(void* object);
  static TReplyBudget& Of(const redisReadTask* task);
  static redisReplyObjectFunctions* Counted();
  // Charges one object of bytes and elements; false past the bounds.
  bool Charge(const redisReadTask* task, std::size_t bytes, std::size_t elements);

  TRedisBounds bounds_;
  redisReplyObjectFunctions* inner_ = nullptr;
  std::size_t bytes_ = 0;
  std::size_t elements_ = 0;
  bool exceeded_ = false;
};

}  // namespace pegloft::server
