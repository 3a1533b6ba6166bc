// One simulated player: connects from its own loopback address, greets,
// creates or joins its pair's room, mirrors the game with the engine and
// answers each of its turns at once, timing every move until its echo.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "rules/Crib.h"

namespace pegloft::load {

using TClock = std::chrono::steady_clock;

// Counters one io thread's clients add to; the main thread reads them.
struct TThreadStats {
  std::mutex Mutex;
  std::vector<uint32_t> Micros;  // mv-to-echo, this reporting interval
  std::vector<uint32_t> AllMicros;
  uint64_t Moves = 0;  // own moves echoed while measuring
  uint64_t Games = 0;
  uint64_t Rejected = 0;
  uint64_t Mismatched = 0;
};

// What every client shares: where to connect and whether to measure.
struct TLoadShared {
  std::string ServerHost = "127.0.0.1";
  unsigned short Port = 0;
  int Addresses = 20;
  std::atomic<int> Connected{0};
  std::atomic<int> Failed{0};
  std::atomic<int> Closed{0};
  std::atomic<int> Playing{0};  // pairs whose first game has started
  std::atomic<bool> Measuring{false};
  std::atomic<bool> Stopping{false};
};

class TLoadClient : public std::enable_shared_from_this<TLoadClient> {
 public:
  TLoadClient(boost::asio::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index);
  void SetPartner(const std::shared_ptr<TLoadClient>& partner) { partner_ = partner; }
  void Start();
  void Stop();

 private:
  void OnConnect(const boost::beast::error_code& ec);
  void Read();
  void OnLine(const std::string& line);
  void Send(std::string line);
  void Write();
  void Fail(bool afterConnect);
  void JoinCode(const std::string& code);
  void MaybeMove();
  bool ChooseMove(TCribMove& move) const;

  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  TLoadShared& shared_;
  TThreadStats& stats_;
  const int index_;
  std::weak_ptr<TLoadClient> partner_;
  bool host_ = false;
  bool greeted_ = false;
  bool done_ = false;
  std::string pendingCode_;
  bool startSent_ = false;
  bool everStarted_ = false;
  TCribGame game_;
  bool playing_ = false;
  int seat_ = -1;
  int nextSeq_ = 0;
  int sentFor_ = -1;
  TClock::time_point sentAt_{};
};

}  // namespace pegloft::load
