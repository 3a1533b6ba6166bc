// One WebSocket connection of the tool, from a loopback address of its
// choosing: a plain socket with the game client's own frame code, so that
// a connection costs the tool about a kilobyte and it can hold as many as
// the server it measures. Players and attackers build on it.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "net/WsWire.h"

namespace pegloft::load {

using TClock = std::chrono::steady_clock;
using TSocket =
    boost::asio::basic_stream_socket<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

class TWsClient : public std::enable_shared_from_this<TWsClient> {
 public:
  // source: the last byte of 127.0.0.x to connect from.
  TWsClient(boost::asio::io_context& ioc, int source, unsigned short port);
  virtual ~TWsClient() = default;
  void Open();
  // A fresh connection after the last one ended (a rejoin): the old one's
  // handlers find a later number and do nothing.
  void Reopen();
  void Stop();
  void Send(std::string_view line);
  // Never reads again, as a hostile client that lets the server's lines
  // pile up.
  void StopReading() { reading_ = false; }
  // A small receive buffer (set before Open) makes the server's lines pile
  // up on its side sooner.
  void SetReceiveBuffer(int bytes) { receiveBuffer_ = bytes; }
  bool Done() const { return done_; }

 protected:
  virtual void OnOpen() = 0;
  virtual void OnLine(std::string_view line) = 0;
  // The connection failed or ended (opened: after the upgrade).
  virtual void OnEnd(bool opened) = 0;

 private:
  void OnConnect(const boost::system::error_code& ec);
  void WaitRead();
  void OnReadable();
  bool Take(std::string_view bytes);
  void Write();
  void End();

  TSocket socket_;
  unsigned conn_ = 0;  // numbers each connection
  const int source_;
  const unsigned short port_;
  std::unique_ptr<TUpgradeReader> upgrade_;
  TFrameReader frames_;
  std::string out_;
  std::string writing_;
  int receiveBuffer_ = 0;
  bool opened_ = false;
  bool reading_ = true;
  bool done_ = false;
};

}  // namespace pegloft::load
