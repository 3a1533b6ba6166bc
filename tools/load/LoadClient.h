// One simulated player: greets, creates or joins its pair's room, mirrors
// the game with the engine and makes each of its moves after a think time
// (or at once), noting when a move has reached every seat of the room.
// After a drop it rejoins with its seat token, as the game's client does,
// and checks that the game it is given back holds every move it had seen.
#pragma once

#include <atomic>
#include <boost/asio/steady_timer.hpp>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "LoadSocket.h"
#include "rules/Crib.h"

namespace pegloft::load {

using TTimer = boost::asio::basic_waitable_timer<TClock, boost::asio::wait_traits<TClock>,
                                                 boost::asio::io_context::executor_type>;

// What one io thread's clients add up; the main thread reads it.
struct TThreadStats {
  std::mutex Mutex;
  std::vector<uint32_t> Micros;     // move-to-every-seat, this reporting interval
  std::vector<uint32_t> AllMicros;  // the same, over the whole measurement
  std::vector<uint32_t> LagMicros;  // how late think timers fired
  uint64_t Moves = 0;               // moves that reached every seat while measuring
  uint64_t Games = 0;
  uint64_t Rejected = 0;
  uint64_t Mismatched = 0;
  // After a rejoin: moves seen before that the game given back lacks or
  // changed, and moves of one's own seat one never sent at that number.
  uint64_t Lost = 0;
  uint64_t NotSent = 0;
  uint64_t Interrupted = 0;  // games in play at the kill or restart
  uint64_t InterruptedFinished = 0;
  std::vector<uint32_t> ResumeMillis;  // kill to the first move in play again
  // What the server said to rejoins it refused, by text (a few texts).
  std::map<std::string, int> Refusals;
};

// What every client shares: where to connect, how to play, whether to
// measure.
struct TLoadShared {
  unsigned short Port = 0;
  int Addresses = 20;
  // Think time before each move; zero answers at once.
  std::chrono::milliseconds ThinkMin{0};
  std::chrono::milliseconds ThinkMax{0};
  // The bare relay sends 0 for every check value.
  bool CheckValues = true;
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

// The move in flight in one room: both seats' clients run on one io thread
// and share it without a lock.
struct TLoadRoom {
  int Seq = -1;
  TClock::time_point SentAt{};
  int Seen = 0;                // seats that have received it
  bool InPlayAtEvent = false;  // its game was in play at the kill or restart
};

class TLoadClient : public TWsClient {
 public:
  TLoadClient(boost::asio::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index,
              std::shared_ptr<TLoadRoom> room);
  void SetPartner(const std::shared_ptr<TLoadClient>& partner) { partner_ = partner; }
  void Finish();
  // The kill or restart has just happened: a host notes its game in play.
  void MarkEvent();

 protected:
  void OnOpen() override;
  void OnLine(std::string_view line) override;
  void OnEnd(bool opened) override;

 private:
  void OnRoom(const std::vector<std::string_view>& w);
  void OnStart(std::string_view line, const std::vector<std::string_view>& w);
  void OnLive();
  void OnMove(const std::vector<std::string_view>& w, std::string_view line);
  void Noted(bool lost, bool notSent, bool resumed);
  void NoteRefusal(std::string_view line);
  void GameOver();
  void JoinCode(const std::string& code);
  void MaybeMove();
  void SendMove();
  bool ChooseMove(TCribMove& move) const;

  TTimer think_;
  TTimer retry_;
  TLoadShared& shared_;
  TThreadStats& stats_;
  const int index_;
  const std::shared_ptr<TLoadRoom> room_;
  std::weak_ptr<TLoadClient> partner_;
  std::minstd_rand rng_;
  bool host_ = false;
  bool greeted_ = false;
  std::string pendingCode_;
  bool startSent_ = false;
  bool everStarted_ = false;
  TCribGame game_;
  bool playing_ = false;
  int seat_ = -1;
  int nextSeq_ = 0;
  int sentFor_ = -1;
  // Rejoining: the seat's room and token, whether the replay has ended
  // ("live"), the game's lines as seen, and those seen before the drop.
  int retries_ = 0;
  std::string code_, token_;
  bool live_ = false;
  std::string startLine_;
  std::vector<std::string> seen_, before_;
  std::vector<std::string> sent_;  // own moves by number, as last sent
  bool interrupted_ = false;
  bool awaitingResume_ = false;
};

}  // namespace pegloft::load
