/*
 * Drives one WebSocket connection by callbacks on the io_context: Open connects, OnConnect sends
 * the upgrade request, and OnReadable hands bytes to Take, which finishes the upgrade and then
 * passes text frames to OnLine. Each pending handler holds a shared_ptr to the client, so it must
 * be owned by one before Open, and carries the connection number it was started under.
 */
#include "LoadSocket.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/asio/write.hpp>
#include <random>

namespace pegloft::load {

namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Reads land here first; what is left of a frame moves into the client.
constexpr std::size_t ReadChunk = 16384;
thread_local char ReadBuffer[ReadChunk];

// A client's frames have to be masked; Send uses this one key for each line.
constexpr TMaskKey Mask = {0x5a, 0x13, 0xc7, 0x2e};

}  // namespace

TWsClient::TWsClient(net::io_context& ioc, int source, unsigned short port)
    : socket_(ioc), source_(source), port_(port) {}

void TWsClient::Open() {
  boost::system::error_code ec;
  socket_.open(tcp::v4(), ec);
  socket_.set_option(tcp::socket::reuse_address(true), ec);
  socket_.bind(tcp::endpoint(net::ip::address_v4((127u << 24) | (source_ & 255)), 0), ec);
  // A failed open shows up here too, since bind then fails as well.
  if (ec) return End();
  socket_.set_option(tcp::no_delay(true), ec);
  if (receiveBuffer_ > 0)
    socket_.set_option(net::socket_base::receive_buffer_size(receiveBuffer_), ec);
  socket_.non_blocking(true, ec);
  const tcp::endpoint server(net::ip::address_v4::loopback(), port_);
  socket_.async_connect(
      server, [self = shared_from_this(), conn = conn_](const boost::system::error_code& e) {
        if (conn == self->conn_) self->OnConnect(e);
      });
}

void TWsClient::Reopen() {
  boost::system::error_code ignored;
  socket_.close(ignored);
  // Closing makes the old handlers report an error; the new number keeps them from ending the new
  // connection.
  ++conn_;
  upgrade_.reset();
  frames_ = TFrameReader();
  out_.clear();
  writing_.clear();
  opened_ = false;
  done_ = false;
  Open();
}

void TWsClient::OnConnect(const boost::system::error_code& ec) {
  if (ec || done_) return End();
  thread_local std::minstd_rand rng(std::random_device{}());
  std::string nonce(16, '\0');
  for (char& c : nonce) c = static_cast<char>(rng());
  const std::string key = Base64(nonce);
  upgrade_ = std::make_unique<TUpgradeReader>(AcceptValue(key));
  out_ = UpgradeRequest("127.0.0.1", port_, "/ws", false, key);
  Write();
  WaitRead();
}

void TWsClient::End() {
  // OnEnd runs at most once per connection, and not at all after Stop, which sets done_ first.
  if (done_) return;
  done_ = true;
  OnEnd(opened_);
}

void TWsClient::Stop() {
  done_ = true;
  boost::system::error_code ignored;
  socket_.close(ignored);
}

void TWsClient::WaitRead() {
  socket_.async_wait(tcp::socket::wait_read, [self = shared_from_this(),
                                              conn = conn_](const boost::system::error_code& ec) {
    if (conn != self->conn_) return;
    if (ec) return self->End();
    self->OnReadable();
  });
}

// The socket is edge-triggered underneath: read until it has no more.
void TWsClient::OnReadable() {
  for (;;) {
    // Leaving without WaitRead is what stops the reading for good.
    if (done_ || (opened_ && !reading_)) return;
    boost::system::error_code ec;
    const std::size_t n = socket_.read_some(net::buffer(ReadBuffer), ec);
    if (ec == net::error::would_block) break;
    if (ec || !Take(std::string_view(ReadBuffer, n))) return End();
  }
  WaitRead();
}

bool TWsClient::Take(std::string_view bytes) {
  if (upgrade_) {
    const TUpgradeStatus status = upgrade_->Feed(bytes);
    if (status == usNeedMore) return true;
    if (status == usFailed) return false;
    const std::string rest = upgrade_->TakeRest();
    upgrade_.reset();
    opened_ = true;
    OnOpen();
    // Frames may arrive in the same bytes as the upgrade's answer; with upgrade_ now null, this
    // call goes to the frame reader.
    return Take(rest);
  }
  frames_.Append(bytes);
  for (;;) {
    TFrame frame;
    const TFrameStatus status = frames_.Next(frame);
    if (status == fsNeedMore) return true;
    // Opcode 8 is the peer's close; opcodes other than 1 are passed over.
    if (status != fsFrame || frame.Opcode == 8) return false;
    if (frame.Opcode == 1) OnLine(frame.Payload);
    if (done_) return true;
  }
}

void TWsClient::Send(std::string_view line) {
  if (done_) return;
  out_ += EncodeFrame(1, line, Mask);
  // A non-empty writing_ means a write is under way, and its handler will send what gathers in
  // out_.
  if (writing_.empty()) Write();
}

void TWsClient::Write() {
  // async_write needs its buffer unchanged until the handler runs, so new lines go to out_
  // meanwhile and leave together in the next write.
  writing_.swap(out_);
  net::async_write(
      socket_, net::buffer(writing_),
      [self = shared_from_this(), conn = conn_](const boost::system::error_code& ec, std::size_t) {
        if (conn != self->conn_) return;
        if (ec) return self->End();
        self->writing_.clear();
        if (!self->out_.empty()) self->Write();
      });
}

}  // namespace pegloft::load
