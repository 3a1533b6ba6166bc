/*
 * Carries one client's lines to the server that owns its room, and the owner's lines back. Begin
 * opens the relay at once if the server is given; otherwise Resolve asks Redis, and Resolved
 * opens, refuses or asks again until the deadline. Lines that come before then wait in early_ and
 * follow the Open in order. Forward and Close only post to the node's thread, where the state they
 * touch is changed; ended_ is atomic because they also read it on the caller's thread.
 */
#include "server/cluster/RelayLink.h"

#include "server/cluster/ClusterKeys.h"
#include "server/cluster/ClusterNode.h"
#include "server/cluster/ClusterScripts.h"

namespace pegloft::server {

namespace {

// Lines a client may send before its room's owner is found.
constexpr std::size_t MaxEarlyLines = 64;
constexpr auto AskAgain = std::chrono::milliseconds(250);

}  // namespace

TRelayLink::TRelayLink(std::weak_ptr<TClusterNode> node, boost::asio::io_context& ioc,
                       TMemberPtr member, TRemoteGuest guest, std::string code,
                       std::chrono::milliseconds wait)
    : node_(std::move(node)),
      timer_(ioc),
      member_(member),
      guest_(std::move(guest)),
      code_(std::move(code)),
      deadline_(std::chrono::steady_clock::now() + wait) {}

void TRelayLink::Forward(std::string_view line) {
  const auto node = node_.lock();
  if (!node || ended_) return;
  // The line is copied, as the caller's view may be gone when this runs.
  node->Post([self = shared_from_this(), line = std::string(line)] {
    // Checked again, since the link may have ended between the post and now.
    if (self->ended_) return;
    if (self->open_) return self->Send(TEnvelopeKind::Line, line);
    // With 64 lines waiting, the next one cuts the client off rather than being dropped silently
    // from the middle of its input.
    if (self->early_.size() >= MaxEarlyLines) return self->End(true);
    self->early_.push_back(line);
  });
}

void TRelayLink::Close() {
  const auto node = node_.lock();
  if (!node || ended_) return;
  node->Post([self = shared_from_this()] {
    if (self->ended_) return;
    // An owner that was never sent an Open has nothing to close.
    if (self->open_) self->Send(TEnvelopeKind::Close, {});
    self->End(false);
  });
}

void TRelayLink::Begin(uint64_t conn, std::string first, const std::string& server) {
  conn_ = conn;
  // Put in front, as lines forwarded before Begin ran may be waiting already.
  early_.insert(early_.begin(), std::move(first));
  if (!server.empty()) return Open(server);
  Resolve();
}

void TRelayLink::Resolve() {
  const auto node = node_.lock();
  if (!node || ended_) return;
  node->Command({"EVAL", scripts::Resolve, "3", keys::Lease(code_), keys::Stream(code_),
                 keys::Adopting(code_), keys::Alive("")},
                [self = shared_from_this()](const TRedisReply& r) { self->Resolved(r); });
}

void TRelayLink::Resolved(const TRedisReply& r) {
  if (ended_) return;
  // A failed or odd reply leaves what empty, which is handled like "wait" below.
  const bool answered = r.Kind == TRedisKind::Array && !r.Elements.empty();
  const std::string what = answered ? r.Elements[0].Text : "";
  if (what == "owner" && r.Elements.size() == 2 && ValidServerId(r.Elements[1].Text)) {
    return Open(r.Elements[1].Text);
  }
  if (what == "none") return Refuse("There is no room " + code_ + ".");
  // Its owner is gone and another server is about to take it over, or
  // Redis is away for a moment: ask again.
  if (std::chrono::steady_clock::now() + AskAgain > deadline_) {
    return Refuse("Room " + code_ + " cannot be reached just now: try again in a minute.");
  }
  timer_.expires_after(AskAgain);
  timer_.async_wait([self = shared_from_this()](const boost::system::error_code& ec) {
    if (!ec) self->Resolve();
  });
}

void TRelayLink::Refuse(const std::string& text) {
  if (const auto member = member_.lock()) member->Send("err " + text);
  // Not cut: the client keeps its connection and can read the error.
  End(false);
}

void TRelayLink::Open(const std::string& server) {
  server_ = server;
  open_ = true;
  // Takes number 0, so the early lines go out as 1, 2 and on, which is what the owner expects. The
  // reader splits at the first space, so the address must not contain one, while the name may.
  Send(TEnvelopeKind::Open, guest_.Address + " " + guest_.Name);
  for (const std::string& line : early_) Send(TEnvelopeKind::Line, line);
  early_.clear();
}

void TRelayLink::Send(TEnvelopeKind kind, std::string_view text) {
  const auto node = node_.lock();
  if (!node) return;
  // A message nobody took (the owner's server was not listening just then)
  // ends the relay: the client's rejoin starts it afresh.
  node->Publish(server_, EnvelopeText(kind, node->Id(), conn_, sent_++, text),
                [weak = weak_from_this()] {
                  if (const auto self = weak.lock()) self->End(true);
                });
}

void TRelayLink::Receive(const TEnvelope& e) {
  if (ended_) return;
  // A lost line cannot be told again from here: the client's rejoin fetches
  // the game afresh.
  if (e.Kind == TEnvelopeKind::Release || e.N != heard_++) return End(true);
  if (const auto member = member_.lock()) member->Send(e.Text);
}

void TRelayLink::End(bool cut) {
  // Only the first call gets past this, so a later End(true) cannot drop a client whose relay
  // ended without a cut.
  if (ended_.exchange(true)) return;
  timer_.cancel();
  if (const auto node = node_.lock()) node->Forget(conn_);
  if (!cut) return;
  if (const auto member = member_.lock()) member->Drop();
}

}  // namespace pegloft::server
