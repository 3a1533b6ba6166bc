#include "server/redis/RedisBudget.h"

#include <hiredis/hiredis.h>

namespace pegloft::server {

namespace {

// Room for the framing around a string ("$4194304\r\n...\r\n") and the
// part of one read that belongs to the next reply.
constexpr std::size_t FramingBytes = 64 * 1024;

}  // namespace

TReplyBudget::TReplyBudget(TRedisBounds bounds) : bounds_(bounds) {}

void TReplyBudget::Install(redisReader* reader) {
  if (reader->fn != Counted()) inner_ = reader->fn;
  reader->fn = Counted();
  reader->privdata = this;
  bytes_ = elements_ = 0;
  exceeded_ = false;
}

bool TReplyBudget::Exceeded(const redisReader* reader) const {
  // Unparsed bytes are at most one unfinished string and its framing.
  return exceeded_ || reader->len - reader->pos > bounds_.MaxReplyBytes + FramingBytes;
}

TReplyBudget& TReplyBudget::Of(const redisReadTask* task) {
  return *static_cast<TReplyBudget*>(task->privdata);
}

bool TReplyBudget::Charge(const redisReadTask* task, std::size_t bytes, std::size_t elements) {
  // A task without a parent starts a new reply.
  if (!task->parent) bytes_ = elements_ = 0;
  if (bytes > bounds_.MaxReplyBytes - bytes_ || elements > bounds_.MaxReplyElements - elements_) {
    exceeded_ = true;
    return false;
  }
  bytes_ += bytes;
  elements_ += elements;
  return true;
}

void* TReplyBudget::CreateString(const redisReadTask* task, char* text, std::size_t len) {
  TReplyBudget& b = Of(task);
  return b.Charge(task, len, 1) ? b.inner_->createString(task, text, len) : nullptr;
}

void* TReplyBudget::CreateArray(const redisReadTask* task, int elements) {
  TReplyBudget& b = Of(task);
  const std::size_t n = elements > 0 ? static_cast<std::size_t>(elements) : 0;
  // Its slots count as bytes now: hiredis allocates them all at once.
  return b.Charge(task, n * sizeof(void*), 1) ? b.inner_->createArray(task, elements) : nullptr;
}

void* TReplyBudget::CreateInteger(const redisReadTask* task, long long value) {
  TReplyBudget& b = Of(task);
  return b.Charge(task, 0, 1) ? b.inner_->createInteger(task, value) : nullptr;
}

void* TReplyBudget::CreateNil(const redisReadTask* task) {
  TReplyBudget& b = Of(task);
  return b.Charge(task, 0, 1) ? b.inner_->createNil(task) : nullptr;
}

// Every reader's own functions are hiredis's defaults, whose objects this frees.
void TReplyBudget::FreeObject(void* object) { freeReplyObject(object); }

redisReplyObjectFunctions* TReplyBudget::Counted() {
  // The same for every budget (each finds its own through the reader's
  // private data), and never written.
  static redisReplyObjectFunctions table = {&CreateString, &CreateArray, &CreateInteger, &CreateNil,
                                            &FreeObject};
  return &table;
}

}  // namespace pegloft::server
