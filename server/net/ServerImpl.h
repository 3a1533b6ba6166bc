// The server's inside, shared by its connections: the state every
// connection reaches (rooms, the Hall of Fame, the limits, the log) and the
// io loops, one per thread, each connection pinned to one of them.
#pragma once

#include <atomic>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core/basic_stream.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <ctime>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/fame/FameDesk.h"
#include "server/net/Admission.h"
#include "server/net/Server.h"
#include "server/rooms/AddressQuota.h"

namespace pegloft::server {

namespace net = boost::asio;
namespace beast = boost::beast;
using tcp = net::ip::tcp;

// Every object of a connection names its loop's executor exactly, so no
// call goes through a type-erased executor.
using TLoopExecutor = net::io_context::executor_type;
using TSocket = net::basic_stream_socket<tcp, TLoopExecutor>;
using TTcpStream = beast::basic_stream<tcp, TLoopExecutor>;
using TTlsStream = beast::ssl_stream<TTcpStream>;
using TLoopTimer = net::basic_waitable_timer<TClock, net::wait_traits<TClock>, TLoopExecutor>;

// One thread's io_context. The work waiting in one loop holds objects of
// others (a room's timer, a connection in another loop's outbox), so at the
// end every loop drops its work before any loop is destroyed.
class TLoop : public net::io_context {
 public:
  // One thread runs each: the hint lets a loop queue its own work unlocked.
  TLoop() : net::io_context(1) {}
  void DropWork() { shutdown(); }
};

// A game connection as the server's drop list sees it.
class TDroppable {
 public:
  virtual ~TDroppable() = default;
  virtual void Drop() = 0;
};

// A connection with lines waiting; Deliver sends them, from whichever loop
// thread calls it.
class TDeliverable {
 public:
  virtual ~TDeliverable() = default;
  virtual void Deliver() = 0;
};

struct TServer::TImpl : TRoomHost {
  TImpl(const TServerOptions& o, std::unique_ptr<TFameStore> s, TLogSink l);
  ~TImpl() override;

  std::unique_ptr<TRoomTimer> MakeTimer(std::function<void()> onWake) override;
  void GameDealt(const TRecordHeader& header) override { desk.Dealt(header, std::time(nullptr)); }
  void Log(const std::string& line) override { log(line); }
  TJournal* Journal() override { return journal.get(); }
  std::chrono::milliseconds ComputerDelay() const override {
    return std::chrono::milliseconds(options.ComputerDelayMs);
  }
  std::chrono::milliseconds AwayWait() const override { return std::chrono::seconds(60); }

  // The loops take new connections and rooms' timers in turn.
  net::io_context& NextLoop();
  // Has the connection's lines sent once this thread's current turn is
  // over, with whatever else the turn gave it; false off the loops'
  // threads.
  bool DeliverLater(std::shared_ptr<TDeliverable> connection);
  void Accept();
  void OnAccept(const beast::error_code& ec, TSocket socket);
  void Enlist(uint64_t id, const std::shared_ptr<TDroppable>& session);
  void Unlist(uint64_t id);
  void Sweep();

  TServerOptions options;
  TLogSink log;
  TAdmission admission;
  TAddressQuota roomQuota;
  std::unique_ptr<TFameStore> store;
  std::unique_ptr<TJournal> journal;
  TFameDesk desk;
  TLobby lobby;
  TPeerLimits limits;
  std::atomic<uint64_t> nextId{0};
  std::mutex sessionsMutex;
  std::unordered_map<uint64_t, std::weak_ptr<TDroppable>> sessions;
  std::optional<net::ssl::context> tls;
  // Connections at the last trim of the heap, and the most since.
  int trimmedAt = 0;
  int peakSince = 0;
  // Declared last of the state that connections use, so that they go
  // first and the connections their handlers own still find the rest.
  std::vector<std::unique_ptr<TLoop>> loops;
  // Per loop, touched by its own thread only: the connections that were
  // given lines during the turn now running.
  std::vector<std::vector<std::shared_ptr<TDeliverable>>> outboxes;
  std::vector<net::executor_work_guard<TLoopExecutor>> guards;
  std::atomic<unsigned> nextLoop{0};
  net::basic_socket_acceptor<tcp, TLoopExecutor> acceptor;
  TLoopTimer sweep;
  std::vector<std::thread> threads;
  bool stopped = false;
};

}  // namespace pegloft::server
