/*
 * Runs one of three hostile loads against the server, on an io thread of its own beside the honest
 * games. A constructor posts the first clients to that thread; from then on line callbacks and
 * timers keep the load going, and all work on clients stays there. The main thread comes back
 * through Finish(), which stops the load with Halt() and turns the tallies, the server's log and,
 * for the silent clients, its memory figures into report lines. Clients are held by weak pointers
 * in clients_, so pending handlers have to keep them alive.
 */
#include "LoadAttack.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <functional>
#include <thread>

#include "LoadClient.h"
#include "LoadReport.h"

namespace pegloft::load {

namespace net = boost::asio;
using namespace std::chrono_literals;

namespace {

// The attackers' own loopback addresses, apart from the honest players'.
constexpr int LoopAddress = 250;
// The newcomers get an address of their own, so that what the server holds against the looping
// address does not fall on them.
constexpr int ProbeAddress = 251;
constexpr int SilentAddresses = 200;  // 200..239
constexpr int FloodAddresses = 240;   // 240..249

// Counters the attack's thread writes and the main thread reads at the end.
struct TTally {
  // What each letter counts differs from one attack to the next.
  std::atomic<long> A{0}, B{0}, C{0}, D{0};
};

// A client whose lines and end go to callbacks.
class TScripted : public TWsClient {
 public:
  using TOnLine = std::function<void(TScripted&, std::string_view)>;
  using TOnEnd = std::function<void(TScripted&)>;
  TScripted(net::io_context& ioc, int source, unsigned short port, TOnLine onLine, TOnEnd onEnd)
      : TWsClient(ioc, source, port), onLine_(std::move(onLine)), onEnd_(std::move(onEnd)) {}

 protected:
  // The server answers this greeting with "ok", and that line is what sets each attack's callback
  // going.
  void OnOpen() override { Send("hello 101 0.1.0 Hostile"); }
  void OnLine(std::string_view line) override { onLine_(*this, line); }
  void OnEnd(bool) override {
    if (onEnd_) onEnd_(*this);
  }

 private:
  TOnLine onLine_;
  TOnEnd onEnd_;
};

// The attack's io thread.
class TAttackBase : public TAttack {
 public:
  // The guard keeps run() from returning while there is no work yet. thread_ is declared last, so
  // the thread starts only once the io context, the flag and the client list exist.
  explicit TAttackBase(const TInstance& instance)
      : port_(instance.Port), guard_(net::make_work_guard(ioc_)), thread_([this] { ioc_.run(); }) {}
  ~TAttackBase() override { Halt(); }

 protected:
  // Stops every client and the thread.
  void Halt() {
    // Finish() halts and the destructor halts again; the second call finds the thread joined and
    // does nothing.
    if (!thread_.joinable()) return;
    // Set before the clients are closed, so that a callback run by the closing finds it and opens
    // no new connection.
    stopping_ = true;
    // Loops and timers see stopping_ and end; the clients are closed.
    net::post(ioc_, [this] {
      // Done on the io thread because Make() changes clients_ there without a lock. Clients
      // already gone fail to lock and are skipped.
      for (auto& c : clients_)
        if (auto p = c.lock()) p->Stop();
    });
    // Without the guard, run() returns once the last handler is done. A timer still pending is
    // waited for, up to 500 ms for the newcomers' one.
    guard_.reset();
    thread_.join();
  }
  std::shared_ptr<TScripted> Make(int source, TScripted::TOnLine onLine,
                                  TScripted::TOnEnd onEnd = {}) {
    // The client is returned unopened, so the caller can still set socket options before Open().
    auto c = std::make_shared<TScripted>(ioc_, source, port_, std::move(onLine), std::move(onEnd));
    clients_.push_back(c);
    return c;
  }

  net::io_context ioc_{1};
  const unsigned short port_;
  std::atomic<bool> stopping_{false};
  std::vector<std::weak_ptr<TScripted>> clients_;

 private:
  net::executor_work_guard<net::io_context::executor_type> guard_;
  std::thread thread_;
};

// One address: connect, hello, create, close, again, one connection at a
// time; beside it, a newcomer every half second tries to open a room.
class TRoomLoop : public TAttackBase {
 public:
  explicit TRoomLoop(const TInstance& instance) : TAttackBase(instance), probe_(ioc_) {
    // Posted from the constructor's body, when the timer and tallies below are already built; the
    // io thread is running and may take this at once.
    net::post(ioc_, [this] {
      Loop();
      Probe();
    });
  }

  std::vector<std::string> Finish(const TInstance& instance) override {
    // The thread has to be joined first: lastRefusal_ is a plain string which that thread writes.
    Halt();
    return {
        "attack rooms: " + std::to_string(loop_.A) + " loops from one address opened " +
            std::to_string(loop_.B) + " rooms and were refused " + std::to_string(loop_.C) +
            " times",
        "honest newcomers: " + std::to_string(probe_tally_.A) + " rooms opened, " +
            std::to_string(probe_tally_.B) + " refused" +
            (lastRefusal_.empty() ? "" : " (\"" + lastRefusal_ + "\")"),
        "server log: " + std::to_string(CountLogLines(instance.Log, ": created")) +
            " rooms created, " + std::to_string(CountLogLines(instance.Log, ": closed")) +
            " closed",
    };
  }

 private:
  void Loop() {
    if (stopping_) return;
    ++loop_.A;
    Make(
        LoopAddress,
        [this](TScripted& c, std::string_view line) {
          if (line == "ok") return c.Send("create");
          const bool opened = line.starts_with("room ");
          // Lines other than a room or a refusal are passed over, and the connection waits for one
          // that settles the attempt.
          if (!opened && !line.starts_with("err ")) return;
          ++(opened ? loop_.B : loop_.C);
          c.Stop();
          Next();
        },
        [this](TScripted&) { Next(); })
        ->Open();
  }
  void Next() {
    // Posted rather than called, so the next client is made after the old one's callback has
    // returned and the loop does not nest ever deeper.
    net::post(ioc_, [this] { Loop(); });
  }
  void Probe() {
    if (stopping_) return;
    // No end callback is given: a newcomer whose connection ends without an answer counts neither
    // as opened nor as refused.
    Make(ProbeAddress, [this](TScripted& c, std::string_view line) {
      if (line == "ok") return c.Send("create");
      const bool opened = line.starts_with("room ");
      if (!opened && !line.starts_with("err ")) return;
      ++(opened ? probe_tally_.A : probe_tally_.B);
      // Drops the four characters of "err ", so "err busy" is kept as "busy".
      if (!opened) lastRefusal_ = std::string(line.substr(4));
      c.Stop();
    })->Open();
    // Set again whatever became of the last newcomer, so slow answers do not thin out the samples.
    probe_.expires_after(500ms);
    probe_.async_wait([this](const boost::system::error_code& ec) {
      if (!ec) Probe();
    });
  }

  net::steady_timer probe_;
  TTally loop_;
  TTally probe_tally_;
  std::string lastRefusal_;
};

// Clients that take a seat in a public room, then ask for the room list
// twenty times a second (the rate a connection is allowed) and never read.
class TSilent : public TAttackBase {
 public:
  TSilent(const TInstance& instance, int count) : TAttackBase(instance), count_(count) {
    // Read before the first client is posted, so that the figure holds none of this attack's
    // memory.
    beforeKb_ = StatusKb(instance.Pid, "VmRSS");
    net::post(ioc_, [this] {
      for (int i = 0; i < count_; ++i) Start(i);
    });
  }

  std::vector<std::string> Finish(const TInstance& instance) override {
    // Memory and the count of ended clients are taken while the attack still runs, since Halt()
    // closes the clients itself. VmHWM is the peak over the server's whole life, not over the
    // attack alone.
    const long peakKb = StatusKb(instance.Pid, "VmHWM");
    const long duringKb = StatusKb(instance.Pid, "VmRSS");
    const long ended = tally_.B;
    Halt();
    // The server sweeps every five seconds: give it two sweeps.
    std::this_thread::sleep_for(12s);
    const long afterKb = StatusKb(instance.Pid, "VmRSS");
    return {
        "attack silent: " + std::to_string(count_) + " clients that never read asked for " +
            std::to_string(tally_.A) + " room lists; the server closed " + std::to_string(ended) +
            " of them and logged \"reads too slowly\" " +
            std::to_string(CountLogLines(instance.Log, "reads too slowly")) + " times",
        "server memory: " + std::to_string(beforeKb_ / 1024) + " MB before, " +
            std::to_string(duringKb / 1024) + " MB at the end of the attack (peak " +
            std::to_string(peakKb / 1024) + " MB), " + std::to_string(afterKb / 1024) +
            " MB 12 s after the attackers left",
    };
  }

 private:
  void Start(int i) {
    auto timer = std::make_shared<net::steady_timer>(ioc_);
    auto c = Make(
        SilentAddresses + i % 40,
        [this, timer](TScripted& c, std::string_view line) {
          if (line != "ok") return;
          c.Send("quick");
          c.StopReading();
          // The shared pointer passed on here, and then held by the timer's handler, keeps the
          // client alive; clients_ would not.
          Ask(std::static_pointer_cast<TScripted>(c.shared_from_this()), timer);
        },
        [this, timer](TScripted&) {
          ++tally_.B;
          // The cancelled wait completes with an error, so Ask() is not called again and the
          // handler lets go of client and timer.
          timer->cancel();
        });
    // Set before connecting, so that little fits on this side and unread room lists soon pile up
    // at the server.
    c->SetReceiveBuffer(4096);
    c->Open();
  }
  void Ask(const std::shared_ptr<TScripted>& c, const std::shared_ptr<net::steady_timer>& timer) {
    if (stopping_ || c->Done()) return;
    c->Send("rooms");
    ++tally_.A;
    // 50 ms between requests makes the twenty a second.
    timer->expires_after(50ms);
    timer->async_wait([this, c, timer](const boost::system::error_code& ec) {
      if (!ec) Ask(c, timer);
    });
  }

  const int count_;
  long beforeKb_ = 0;
  TTally tally_;  // A: lists asked for; B: closed by the server
};

// Clients sending "mv 0 k" two hundred times a second, ten times what a
// connection may send, reading what comes back.
class TFlood : public TAttackBase {
 public:
  TFlood(const TInstance& instance, int count) : TAttackBase(instance), count_(count) {
    net::post(ioc_, [this] {
      for (int i = 0; i < count_; ++i) Start(i);
    });
  }

  std::vector<std::string> Finish(const TInstance& instance) override {
    Halt();
    // With 8000 moves sent and 20 lines received this gives 2.5; with none sent it stays 0 instead
    // of dividing by zero.
    const double perThousand = tally_.A > 0 ? 1000.0 * tally_.B / tally_.A : 0;
    char answers[32];
    std::snprintf(answers, sizeof answers, "%.1f", perThousand);
    return {
        "attack flood: " + std::to_string(count_) + " clients sent " + std::to_string(tally_.A) +
            " moves; the server answered " + std::to_string(tally_.B) + " lines (" + answers +
            " per 1000 sent) and closed " + std::to_string(tally_.C) + " of the clients",
        "server log: \"keeps sending faster than allowed\" " +
            std::to_string(CountLogLines(instance.Log, "keeps sending faster than allowed")) +
            " times",
    };
  }

 private:
  void Start(int i) {
    auto timer = std::make_shared<net::steady_timer>(ioc_);
    Make(
        FloodAddresses + i % 10,
        [this, timer](TScripted& c, std::string_view line) {
          // Every line counts, the greeting's "ok" included, so B is at least one for each client
          // that was let in.
          ++tally_.B;
          if (line == "ok") Pour(std::static_pointer_cast<TScripted>(c.shared_from_this()), timer);
        },
        [this, timer](TScripted&) {
          ++tally_.C;
          timer->cancel();
        })
        ->Open();
  }
  void Pour(const std::shared_ptr<TScripted>& c, const std::shared_ptr<net::steady_timer>& timer) {
    if (stopping_ || c->Done()) return;
    // Two moves every 10 ms make two hundred a second. The text never changes, so the moves are
    // not meant to follow a game.
    for (int i = 0; i < 2; ++i) c->Send("mv 0 k");
    tally_.A += 2;
    timer->expires_after(10ms);
    timer->async_wait([this, c, timer](const boost::system::error_code& ec) {
      if (!ec) Pour(c, timer);
    });
  }

  const int count_;
  TTally tally_;  // A: moves sent; B: lines received; C: closed by the server
};

}  // namespace

std::unique_ptr<TAttack> MakeAttack(const std::string& kind, int attackers,
                                    const TInstance& instance) {
  if (kind == "rooms") return std::make_unique<TRoomLoop>(instance);
  if (kind == "silent") return std::make_unique<TSilent>(instance, attackers);
  // Any other kind, a misspelt one too, ends up as the flood. The "rooms" attack takes no notice
  // of attackers, as it works from one connection at a time.
  return std::make_unique<TFlood>(instance, attackers);
}

}  // namespace pegloft::load
