// A game connection after the upgrade: WebSocket frames of our own over
// the stream (the bare socket, or TLS), the peer's protocol above them.
// Its work runs on the one thread of its loop. Send may come from any
// thread: it adds a frame to the outgoing bytes under a small lock, and the
// sending thread delivers them once its turn is over, in one write with
// whatever else the turn added. A plain connection of another loop is
// written to from the sending thread, so that its own loop need not wake.
#pragma once

#include <sys/socket.h>

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "server/net/ServerImpl.h"
#include "server/protocol/WsFrames.h"

namespace pegloft::server {

// A frame longer than this is refused (the longest line of the protocol is
// a proof chunk of 1204 bytes).
constexpr std::size_t MaxMessageBytes = 4096;
// Outgoing bytes a connection may have waiting; a reader that falls this
// far behind is closed.
constexpr std::size_t MaxQueuedBytes = 64 * 1024;
// An outgoing buffer grown past this by a burst is given back once empty.
constexpr std::size_t KeptBufferBytes = 4096;
// How long a close waits for the client's answer.
constexpr auto CloseWait = std::chrono::seconds(5);

// The socket under a game connection's stream, to cut it at once.
inline TSocket& SocketOf(TSocket& s) { return s; }
inline TSocket& SocketOf(TTlsStream& s) { return beast::get_lowest_layer(s).socket(); }

template <class Stream>
class TGameConnection : public TMember,
                        public TDroppable,
                        public TDeliverable,
                        public std::enable_shared_from_this<TGameConnection<Stream>> {
 public:
  TGameConnection(Stream&& stream, TServer::TImpl& server, std::unique_ptr<TTicket> ticket,
                  uint64_t id)
      : stream_(std::move(stream)),
        server_(server),
        ticket_(std::move(ticket)),
        id_(id),
        peer_(server.lobby, server.desk, server, server.limits, server.roomQuota,
              ticket_->Address()),
        reader_(MaxMessageBytes),
        idle_(stream_.get_executor()) {}

  uint64_t Id() const override { return id_; }

  void Send(std::string_view line) override {
    std::lock_guard lock(outMutex_);
    if (outClosed_) return;
    if (pending_.size() + writing_.size() + line.size() > MaxQueuedBytes) {
      outClosed_ = true;
      net::post(stream_.get_executor(), [self = this->shared_from_this()] {
        self->why_ = "reads too slowly";
        self->Abort();
      });
      return;
    }
    AppendWsFrame(pending_, woText, line);
    RequestDelivery();
  }

  void Deliver() override {
    if (stream_.get_executor().running_in_this_thread()) return Flush();
    std::lock_guard lock(outMutex_);
    if constexpr (std::is_same_v<Stream, TSocket>) {
      // Nothing in flight: the bytes go straight to the socket from here
      // (a close is left to the connection's own loop, which ends it).
      // fd_ is read under the lock the socket is closed under, so it is
      // never a number the system has given to another socket.
      if (!writeBusy_ && fd_ >= 0 && !pending_.empty() && !outClosed_) {
        const ssize_t n =
            ::send(fd_, pending_.data(), pending_.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) pending_.erase(0, static_cast<std::size_t>(n));
      }
    }
    // A write in flight goes on with the rest when it is done.
    if (pending_.empty() || writeBusy_) {
      flushDue_ = false;
      return;
    }
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Flush(); });
  }

  void Drop() override {
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Abort(); });
  }

  // Starts with the bytes that came after the upgrade request, if any.
  void Start(std::string_view early) {
    // The kernel's own buffer for a client that does not read is bounded
    // too (the system would let it grow to megabytes).
    beast::error_code ignored;
    SocketOf(stream_).set_option(net::socket_base::send_buffer_size(MaxQueuedBytes), ignored);
    {
      std::lock_guard lock(outMutex_);
      fd_ = SocketOf(stream_).native_handle();
    }
    server_.Enlist(id_, this->shared_from_this());
    server_.Log("connection " + std::to_string(id_) + " from " + ticket_->Address() + " opened");
    last_ = TClock::now();
    ArmIdle(std::chrono::seconds(server_.options.IdleSeconds));
    const TMemberPtr self = this->shared_from_this();
    while (!early.empty() && !finished_) {
      const std::span<char> space = reader_.Space();
      const std::size_t n = std::min(space.size(), early.size());
      std::copy_n(early.data(), n, space.data());
      early.remove_prefix(n);
      reader_.Commit(n);
      if (!HandleEvents(self)) return;
    }
    Read();
  }

 private:
  // Under outMutex_: a delivery is on its way unless one is already.
  void RequestDelivery() {
    if (flushDue_) return;
    flushDue_ = true;
    if (server_.DeliverLater(this->shared_from_this())) return;
    net::post(stream_.get_executor(), [self = this->shared_from_this()] { self->Flush(); });
  }

  void Read() {
    const std::span<char> space = reader_.Space();
    stream_.async_read_some(
        net::buffer(space.data(), space.size()),
        [self = this->shared_from_this()](const beast::error_code& ec, std::size_t n) {
          self->OnRead(ec, n);
        });
  }

  void OnRead(const beast::error_code& ec, std::size_t n) {
    if (ec) return Finish(ec == net::error::eof ? "closed" : ec.message());
    last_ = TClock::now();
    reader_.Commit(n);
    if (!HandleEvents(this->shared_from_this())) return;
    Read();
  }

  // False when the connection was cut and reads no more.
  bool HandleEvents(const TMemberPtr& self) {
    for (TWsEvent e = reader_.Next(); e.Kind != weNeedMore; e = reader_.Next()) {
      switch (e.Kind) {
        case weText:
          // Once closing, lines are no longer read: only the client's close is.
          if (closing_) break;
          switch (peer_.HandleLine(e.Payload, self)) {
            case TPeerNext::Close:
              CloseWith(wcNormal);
              break;
            case TPeerNext::Cut:
              why_ = "keeps sending faster than allowed";
              Finish("");
              return false;
            case TPeerNext::Continue:
              break;
          }
          break;
        case wePing:
          Queue(woPong, e.Payload);
          break;
        case weClose:
          why_ = "closed";
          // The answer to our own close ends it; a close the client began is
          // answered with its code first.
          if (closing_) {
            Abort();
            break;
          }
          endAfterWrites_ = true;
          closing_ = true;
          Queue(woClose, e.Payload.substr(0, 2), true);
          ArmIdle(CloseWait);
          break;
        case weFail:
          why_ = e.Code == wcTooBig    ? "message too big"
                 : e.Code == wcBadText ? "text that is not UTF-8"
                                       : "protocol error";
          endAfterWrites_ = true;
          CloseWith(e.Code);
          break;
        default:  // binary messages and pongs mean nothing here
          break;
      }
    }
    return true;
  }

  // Own thread: a control frame (or the close that ends the output).
  void Queue(TWsOpcode opcode, std::string_view payload, bool last = false) {
    std::lock_guard lock(outMutex_);
    if (outClosed_) return;
    AppendWsFrame(pending_, opcode, payload);
    outClosed_ = last;
    RequestDelivery();
  }

  // Sends a close behind the lines already queued and waits a little for
  // the client's answer.
  void CloseWith(TWsClose code) {
    if (closing_) return;
    closing_ = true;
    {
      std::lock_guard lock(outMutex_);
      if (!outClosed_) AppendWsClose(pending_, code);
      outClosed_ = true;
      RequestDelivery();
    }
    ArmIdle(CloseWait);
  }

  void Flush() {
    std::unique_lock lock(outMutex_);
    flushDue_ = false;
    if (writeBusy_ || pending_.empty() || finished_) return;
    writing_.swap(pending_);
    writeBusy_ = true;
    lock.unlock();
    net::async_write(stream_, net::buffer(writing_),
                     [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                       self->OnWrite(ec);
                     });
  }

  void OnWrite(const beast::error_code& ec) {
    if (ec) return Abort();
    bool done = false;
    {
      std::lock_guard lock(outMutex_);
      writing_.clear();
      if (writing_.capacity() > KeptBufferBytes) std::string().swap(writing_);
      writeBusy_ = false;
      done = outClosed_ && pending_.empty();
    }
    // The last frame is out and no answer is awaited.
    if (done && endAfterWrites_) return Abort();
    Flush();
  }

  // Off the drop list before the socket closes: a peer that sees the close
  // must not find this connection still counted as live.
  void Abort() {
    server_.Unlist(id_);
    std::lock_guard lock(outMutex_);
    fd_ = -1;
    beast::error_code ignored;
    SocketOf(stream_).close(ignored);
  }

  void ArmIdle(TClock::duration wait) {
    idle_.expires_after(wait);
    idle_.async_wait([self = this->shared_from_this()](const beast::error_code& ec) {
      if (!ec) self->OnIdle();
    });
  }

  // Wakes once per idle period and closes a connection that stayed silent;
  // one that does not answer the close in time loses its socket.
  void OnIdle() {
    if (finished_) return;
    if (closing_) return Abort();
    const auto limit = std::chrono::seconds(server_.options.IdleSeconds);
    const auto silent = TClock::now() - last_;
    if (silent < limit) return ArmIdle(limit - silent);
    server_.Log("connection " + std::to_string(id_) + " idle for " +
                std::to_string(server_.options.IdleSeconds) + " s");
    bool stuck = false;
    {
      std::lock_guard lock(outMutex_);
      stuck = writeBusy_;
    }
    // A close cannot get past output the client does not take.
    if (stuck) return Abort();
    CloseWith(wcGoingAway);
  }

  // Logged before the socket closes, so that whoever sees the close finds
  // the reason in the log.
  void Finish(const std::string& why) {
    if (finished_) return;
    finished_ = true;
    server_.Log("connection " + std::to_string(id_) + " closed (" + (why_.empty() ? why : why_) +
                ")");
    Abort();
    idle_.cancel();
    {
      std::lock_guard lock(outMutex_);
      outClosed_ = true;
      std::string().swap(pending_);
    }
    peer_.Closed(this->shared_from_this());
  }

  Stream stream_;
  TServer::TImpl& server_;
  std::unique_ptr<TTicket> ticket_;
  const uint64_t id_;
  TPeer peer_;
  TWsReader reader_;
  TLoopTimer idle_;
  TClock::time_point last_{};
  std::string why_;  // why the server ended the connection, when it did

  // Outgoing bytes: pending_ gathers frames from any thread, writing_ is on
  // the wire. Only these, under outMutex_, are touched off the loop's thread.
  std::mutex outMutex_;
  std::string pending_;
  std::string writing_;
  bool writeBusy_ = false;
  bool flushDue_ = false;
  bool outClosed_ = false;
  int fd_ = -1;  // the socket, while open

  bool closing_ = false;         // our close is queued: lines are no longer read
  bool endAfterWrites_ = false;  // once our close is out, without waiting
  bool finished_ = false;
};

}  // namespace pegloft::server
