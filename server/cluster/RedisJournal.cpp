// Rooms' journals as Redis streams, one per room, entry SEQ under the ID
// "SEQ-1" (Redis IDs start above 0-0). Every append is checked in Redis
// against the room's lease; an append that Redis did not answer is sent
// again, in the order the appends were made, once it is back.
#include <boost/asio/post.hpp>

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/ClusterNode.h"
#include "server/cluster/ClusterScripts.h"

namespace pegloft::server {

namespace {

// Tries of an append whose entry before has not reached Redis yet.
constexpr int MostTries = 400;
constexpr auto RetryPause = std::chrono::milliseconds(25);
constexpr auto FlushWait = std::chrono::seconds(10);

std::string StreamId(int64_t seq) { return std::to_string(seq) + "-1"; }

class TRedisJournal : public TJournal {
 public:
  explicit TRedisJournal(std::shared_ptr<TClusterNode> node) : node_(std::move(node)) {}

  bool Append(const std::string& room, int64_t seq, std::string text, TAppendDone done) override {
    return node_->Append(room, seq, std::move(text), std::move(done));
  }
  void Trim(const std::string& room, int64_t below) override { node_->Trim(room, below); }
  void Remove(const std::string& room) override { node_->Remove(room); }
  // The rooms come back through their leases, to whichever server takes
  // them, not all to each server as it starts.
  std::vector<TJournalRoom> Load(std::vector<std::string>&) override { return {}; }
  void Flush() override { node_->Flush(); }

 private:
  std::shared_ptr<TClusterNode> node_;
};

}  // namespace

std::unique_ptr<TJournal> MakeRedisJournal(std::shared_ptr<TClusterNode> node) {
  return std::make_unique<TRedisJournal>(std::move(node));
}

bool TClusterNode::Append(const std::string& room, int64_t seq, std::string text,
                          TAppendDone done) {
  if (stopped_ || text.size() > MaxJournalText) return false;
  if (pending_.fetch_add(1) >= settings_.MaxPending) {
    --pending_;
    return false;
  }
  Enqueue(TAppend{TAppend::Add, room, seq, std::move(text), std::move(done), 0});
  return true;
}

// In line with the appends made before, whether sent now or again later.
void TClusterNode::Enqueue(TAppend a) {
  Post([this, a = std::move(a)]() mutable {
    const uint64_t order = nextOrder_++;
    if (!up_ || !retry_.empty()) {
      retry_.emplace(order, std::move(a));
      return Retry();
    }
    Issue(order, std::move(a));
  });
}

std::vector<std::string> TClusterNode::Command(const TAppend& a) const {
  switch (a.Kind) {
    case TAppend::Trim:
      return {"XTRIM", keys::Stream(a.Room), "MINID", StreamId(a.Seq)};
    case TAppend::Remove:
      return {
          "EVAL", scripts::Remove, "3", keys::Lease(a.Room), keys::Stream(a.Room), keys::Owned(id_),
          id_,    a.Room};
    default:
      break;
  }
  return {"EVAL",
          scripts::Append,
          "3",
          keys::Lease(a.Room),
          keys::Stream(a.Room),
          keys::Owned(id_),
          id_,
          StreamId(a.Seq),
          a.Text,
          std::to_string(settings_.Lease.count()),
          a.Seq == 0 ? "" : StreamId(a.Seq - 1),
          a.Room};
}

void TClusterNode::Issue(uint64_t order, TAppend a) {
  std::vector<std::string> argv = Command(a);
  redis_->Command(std::move(argv), [this, order, a = std::move(a)](const TRedisReply& r) mutable {
    Settled(order, a, r);
  });
}

void TClusterNode::Settled(uint64_t order, TAppend& a, const TRedisReply& r) {
  const bool later = r.Kind == TRedisKind::Failed ||
                     (r.Kind == TRedisKind::Integer && r.Integer == -2 && ++a.Tries < MostTries);
  if (later && !stopped_) {
    retry_.emplace(order, std::move(a));
    return Retry();
  }
  if (a.Kind == TAppend::Remove) owned_.erase(a.Room);
  if (a.Kind != TAppend::Add) return Done(a, true);
  const bool kept = r.Kind == TRedisKind::Integer && r.Integer == 1;
  if (kept && a.Seq == 0) owned_.insert(a.Room);
  if (r.Kind == TRedisKind::Integer && r.Integer == 0) {
    Log("room " + a.Room + ": the journal is another server's now");
    Lose(a.Room);
  } else if (!kept) {
    Log("room " + a.Room + ": Redis refused entry " + std::to_string(a.Seq) + " (" +
        (r.Kind == TRedisKind::Integer ? std::to_string(r.Integer) : r.Text.substr(0, 200)) + ")");
  }
  Done(a, kept);
}

// Sends the waiting appends again once Redis is there, after a pause that
// lets those already on their way settle first.
void TClusterNode::Retry() {
  if (!up_ || retry_.empty()) return;
  retryTimer_.expires_after(RetryPause);
  retryTimer_.async_wait([this](const boost::system::error_code& ec) {
    if (ec || !up_) return;
    auto waiting = std::move(retry_);
    retry_.clear();
    for (auto& [order, a] : waiting) Issue(order, std::move(a));
  });
}

void TClusterNode::Done(TAppend& a, bool kept) {
  if (a.Done) a.Done(kept);
  if (pending_.fetch_sub(1) == 1) {
    std::lock_guard lock(flushMutex_);
    flushed_.notify_all();
  }
}

void TClusterNode::Trim(const std::string& room, int64_t below) {
  if (stopped_ || below <= 0) return;
  ++pending_;
  Enqueue(TAppend{TAppend::Trim, room, below, {}, {}, 0});
}

void TClusterNode::Remove(const std::string& room) {
  if (stopped_) return;
  ++pending_;
  Enqueue(TAppend{TAppend::Remove, room, 0, {}, {}, 0});
}

void TClusterNode::Flush() {
  std::unique_lock lock(flushMutex_);
  flushed_.wait_for(lock, FlushWait, [this] { return pending_ == 0; });
}

}  // namespace pegloft::server
