// One simulated player: connects from its own loopback address, greets,
// creates or joins its pair's room, mirrors the game with the engine and
// answers each of its turns at once, timing every move until its echo.
// After a drop it rejoins with its seat token, as the game's client does,
// and checks that the game it is given back holds every move it had seen.
#pragma once

#include <atomic>
#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/websocket/stream.hpp>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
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
  // After a rejoin: moves seen before that the game given back lacks or
  // changed, and moves of one's own seat one never sent at that number.
  uint64_t Lost = 0;
  uint64_t NotSent = 0;
  uint64_t Interrupted = 0;  // games in play when the server was killed
  uint64_t InterruptedFinished = 0;
  std::vector<uint32_t> ResumeMillis;  // kill to the first move in play again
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
  std::atomic<int> Rejoined{0};
  // Set when the server is killed on purpose; each client then notes the
  // game it was in and how long until its game moves again.
  std::atomic<int64_t> KilledAtNs{0};
};

class TLoadClient : public std::enable_shared_from_this<TLoadClient> {
 public:
  TLoadClient(boost::asio::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index);
  void SetPartner(const std::shared_ptr<TLoadClient>& partner) { partner_ = partner; }
  void Start();
  void Stop();

 private:
  void Connect();
  void OnConnect(const boost::beast::error_code& ec);
  void Dropped();
  void Read();
  void OnLine(const std::string& line);
  void Send(std::string line);
  void Write();
  void Fail(bool afterConnect);
  void JoinCode(const std::string& code);
  void MaybeMove();
  bool ChooseMove(TCribMove& move) const;
  void OnStart(const std::string& line);
  void OnMove(const std::vector<std::string>& w, const std::string& line);
  void OnLive();

  boost::asio::io_context& ioc_;
  // A new stream for every connection: one that failed cannot be reused.
  std::optional<boost::beast::websocket::stream<boost::beast::tcp_stream>> ws_;
  unsigned conn_ = 0;  // numbers each connection
  boost::asio::steady_timer retry_;
  int retries_ = 0;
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
  // Rejoining: the seat's room and token, whether the replay has ended
  // ("live"), the game's lines as seen, and those seen before the drop.
  std::string code_, token_;
  bool live_ = false;
  std::string startLine_;
  std::vector<std::string> seen_, before_;
  std::vector<std::string> sent_;  // own moves by number, as last sent
  bool interrupted_ = false;
  bool awaitingResume_ = false;
};

}  // namespace pegloft::load
