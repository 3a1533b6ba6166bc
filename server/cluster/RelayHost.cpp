/*
 * Serves clients of other servers as if they were connected here. In Serve an Open builds a peer
 * and the member that speaks for it, and a Line goes to that peer; a Close, a gap in the numbers
 * or a peer that is done ends both through Unserve. The other way, rooms call the member's Send,
 * which numbers and publishes lines until Release has sent the last message.
 */
#include "server/cluster/RelayHost.h"

#include "server/cluster/ClusterNode.h"
#include "server/cluster/RelayEnvelope.h"

namespace pegloft::server {

TRelayMember::TRelayMember(std::weak_ptr<TClusterNode> node, std::string server, uint64_t conn,
                           std::string key)
    : node_(std::move(node)), server_(std::move(server)), conn_(conn), key_(std::move(key)) {}

void TRelayMember::Send(std::string_view line) {
  std::lock_guard lock(mutex_);
  if (released_) return;
  if (const auto node = node_.lock())
    node->Publish(server_, EnvelopeText(TEnvelopeKind::Reply, node->Id(), conn_, sent_++, line),
                  [weak = node_, key = key_] {
                    // Holds the node weakly and a copy of the key, so it can run after this member
                    // is gone.
                    if (const auto node = weak.lock()) node->CloseRelayed(key);
                  });
}

void TRelayMember::Drop() {
  if (!Release()) return;
  if (const auto node = node_.lock()) node->Post([node, key = key_] { node->CloseRelayed(key); });
}

bool TRelayMember::Release() {
  std::lock_guard lock(mutex_);
  if (released_) return false;
  released_ = true;
  if (const auto node = node_.lock())
    node->Publish(server_, EnvelopeText(TEnvelopeKind::Release, node->Id(), conn_, sent_++));
  return true;
}

namespace {

// Relayed lines may come a little bunched after their server's own limit.
TPeerLimits Relayed(TPeerLimits limits) {
  // limits is a copy: the node's own settings stay as they are.
  limits.MessageBurst *= 2;
  return limits;
}

}  // namespace

void TClusterNode::Serve(const TEnvelope& e) {
  std::string key = std::string(e.Server) + " " + std::to_string(e.Conn);
  auto it = relayed_.find(key);
  if (e.Kind == TEnvelopeKind::Open) {
    if (it != relayed_.end()) Unserve(key, true);
    auto r = std::make_unique<TRelayed>();
    // The node owns this member through relayed_, so the member gets only a weak pointer back; a
    // shared one would keep both alive for good.
    r->Member =
        std::make_shared<TRelayMember>(weak_from_this(), std::string(e.Server), e.Conn, key);
    r->Peer = std::make_unique<TPeer>(parts_.Lobby, parts_.Desk, parts_.Host,
                                      Relayed(parts_.Limits), parts_.Quota, std::string(e.Address));
    r->Peer->ServeRelayed(std::string(e.Text));
    relayed_.emplace(std::move(key), std::move(r));
    return;
  }
  if (it == relayed_.end()) {
    // Nothing is known of it (this server started afresh): let it go.
    if (e.Kind == TEnvelopeKind::Line)
      Publish(std::string(e.Server), EnvelopeText(TEnvelopeKind::Release, id_, e.Conn, 0));
    return;
  }
  // The sender has ended its link already, so no Release goes back.
  if (e.Kind == TEnvelopeKind::Close) return Unserve(key, false);
  TRelayed& r = *it->second;
  if (e.N != r.Heard++) return Unserve(key, true);
  if (r.Peer->HandleLine(e.Text, r.Member) != TPeerNext::Continue) Unserve(key, true);
}

void TClusterNode::Unserve(const std::string& key, bool release) {
  const auto it = relayed_.find(key);
  if (it == relayed_.end()) return;
  // Taken out of the map before Release and Closed run, so a further Unserve of this key finds
  // nothing; r keeps the peer and member alive until the return.
  const std::unique_ptr<TRelayed> r = std::move(it->second);
  relayed_.erase(it);
  if (release) r->Member->Release();
  r->Peer->Closed(r->Member);
}

void TClusterNode::CloseRelayed(const std::string& key) { Unserve(key, false); }

}  // namespace pegloft::server
