// The server's loops: one io_context per thread, each new connection
// pinned to the next loop in turn for its whole life. Rooms are shared
// between connections on different loops and keep their own lock; what
// crosses loops is only a connection's outgoing bytes (GameConnection.h).
#include "server/net/Server.h"

#include <malloc.h>
#include <sys/resource.h>

#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <cstdio>
#include <ctime>
#include <functional>
#include <future>

#include "server/net/HttpConnection.h"

namespace pegloft::server {

namespace {

constexpr auto SweepEvery = std::chrono::seconds(5);
// Rooms nobody ever played in are closed this soon after the last person left.
constexpr auto UnstartedGrace = std::chrono::seconds(10);
// The heap is trimmed once the connections have fallen by an eighth (and at
// least 64) from their peak.
constexpr int TrimAfterFall = 8;
constexpr int TrimAfterAtLeast = 64;

class TAsioRoomTimer : public TRoomTimer {
 public:
  TAsioRoomTimer(net::io_context& ioc, std::function<void()> onWake)
      : timer_(ioc), onWake_(std::move(onWake)) {}
  void WakeAfter(std::chrono::milliseconds delay) override {
    timer_.expires_after(delay);
    // Setting the expiry has cancelled any wait still pending, whose handler then gets an error
    // and wakes nobody. The handler copies onWake_, so it needs nothing of this object, which may
    // be gone by then.
    timer_.async_wait([fn = onWake_](const beast::error_code& ec) {
      if (!ec) fn();
    });
  }
  void Cancel() override { timer_.cancel(); }

 private:
  TLoopTimer timer_;
  std::function<void()> onWake_;
};

int ThreadCount(const TServerOptions& o) {
  if (o.Threads > 0) return o.Threads;
  // hardware_concurrency may answer 0, which becomes one thread; 2 cores give 2 and 16 give 4.
  return static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
}

std::vector<std::unique_ptr<TLoop>> MakeLoops(int count) {
  std::vector<std::unique_ptr<TLoop>> loops;
  for (int i = 0; i < count; ++i) loops.push_back(std::make_unique<TLoop>());
  return loops;
}

}  // namespace

TLogSink StderrLog() {
  // Copies of the sink share this one mutex, so lines logged from different loops do not mix.
  auto mutex = std::make_shared<std::mutex>();
  return [mutex](const std::string& line) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
    std::lock_guard lock(*mutex);
    std::fprintf(stderr, "%s %s\n", stamp, line.c_str());
  };
}

// --- The shared state ---

TServer::TImpl::TImpl(const TServerOptions& o, std::unique_ptr<TFameStore> s, TLogSink l)
    : options(o),
      log(std::move(l)),
      roomQuota(o.RoomsPerAddress),
      store(std::move(s)),
      desk(*store),
      lobby(*this, static_cast<std::size_t>(o.MaxRooms), std::chrono::minutes(2), UnstartedGrace),
      loops(MakeLoops(ThreadCount(o))),
      outboxes(loops.size()),
      acceptor(*loops.front()),
      sweep(*loops.front()) {
  admission.SetLimits(o.MaxConnections, o.MaxPerAddress);
  limits.MessagesPerSecond = o.MessageRate;
  limits.MessageBurst = 5.0 * o.MessageRate;
}

TServer::TImpl::~TImpl() {
  // The outboxes own connections whose sockets belong to the loops, so they are emptied while
  // every loop still exists.
  for (auto& box : outboxes) box.clear();
  for (auto& loop : loops) loop->DropWork();
}

std::unique_ptr<TRoomTimer> TServer::TImpl::MakeTimer(std::function<void()> onWake) {
  return std::make_unique<TAsioRoomTimer>(NextLoop(), std::move(onWake));
}

// With 4 loops the picks run 0, 1, 2, 3, 0. Connections and rooms' timers draw from this same
// counter.
net::io_context& TServer::TImpl::NextLoop() { return *loops[nextLoop++ % loops.size()]; }

bool TServer::TImpl::DeliverLater(std::shared_ptr<TDeliverable> connection) {
  for (std::size_t i = 0; i < loops.size(); ++i) {
    if (!loops[i]->get_executor().running_in_this_thread()) continue;
    auto& box = outboxes[i];
    // Queued behind the turn now running, on this thread, without a lock.
    if (box.empty()) {
      // Only the first connection of a turn posts; later ones join the box and go out in the same
      // pass.
      net::post(*loops[i], [this, i] {
        // The box is emptied before anything is delivered, so a Deliver that queues a connection
        // again posts a new pass and does not disturb the list being walked.
        auto waiting = std::move(outboxes[i]);
        outboxes[i].clear();
        for (const auto& c : waiting) c->Deliver();
      });
    }
    box.push_back(std::move(connection));
    return true;
  }
  return false;
}

void TServer::TImpl::Enlist(uint64_t id, const std::shared_ptr<TDroppable>& session) {
  std::lock_guard lock(sessionsMutex);
  sessions[id] = session;
}

void TServer::TImpl::Unlist(uint64_t id) {
  std::lock_guard lock(sessionsMutex);
  sessions.erase(id);
}

// One accept is pending at a time. The new socket's loop is picked before anyone connects, while
// OnAccept runs on the acceptor's loop, the first; it must call Accept again or no more
// connections are taken.
void TServer::TImpl::Accept() {
  acceptor.async_accept(NextLoop(), [this](const beast::error_code& ec, TSocket socket) {
    OnAccept(ec, std::move(socket));
  });
}

void TServer::TImpl::OnAccept(const beast::error_code& ec, TSocket socket) {
  if (ec == net::error::operation_aborted || stopped) return;
  if (ec) {
    // Out of file descriptors, most likely: try again shortly.
    log("accept failed: " + ec.message());
    // Accepting again at once could fail the same way and spin. The handler's copy of the pointer
    // keeps the timer alive until it fires.
    auto retry = std::make_shared<TLoopTimer>(*loops.front(), std::chrono::milliseconds(100));
    retry->async_wait([this, retry](const beast::error_code& e) {
      if (!e) Accept();
    });
    return;
  }
  beast::error_code e;
  // A peer that is already gone may have no remote endpoint; such connections all count under the
  // one address "?".
  const auto remote = socket.remote_endpoint(e);
  const std::string address = e ? std::string("?") : remote.address().to_string();
  if (!admission.TryEnter(address)) {
    log("connection from " + address + " refused: too many connections");
    // The write outlasts this call: the handler's copy of s keeps the socket until then, and the
    // text is static because Asio does not copy buffers.
    auto s = std::make_shared<TSocket>(std::move(socket));
    static const std::string busy =
        "HTTP/1.1 503 Service Unavailable\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    net::async_write(*s, net::buffer(busy), [s](const beast::error_code&, std::size_t) {
      beast::error_code ignored;
      s->shutdown(tcp::socket::shutdown_both, ignored);
    });
    return Accept();
  }
  socket.set_option(tcp::no_delay(true), e);
  auto ticket = std::make_unique<TTicket>(admission, address);
  const uint64_t id = ++nextId;
  if (tls) {
    std::make_shared<THttpConnection<TTlsStream>>(TTlsStream(TTcpStream(std::move(socket)), *tls),
                                                  *this, std::move(ticket), id)
        ->Run();
  } else {
    std::make_shared<THttpConnection<TTcpStream>>(TTcpStream(std::move(socket)), *this,
                                                  std::move(ticket), id)
        ->Run();
  }
  Accept();
}

// Rooms and address allowances that have lapsed go; after a crowd has left,
// the heap's free pages go back to the system.
void TServer::TImpl::Sweep() {
  // The timer is set again only after the work is done, so sweeps never overlap. A cancelled wait
  // ends the chain.
  sweep.expires_after(SweepEvery);
  sweep.async_wait([this](const beast::error_code& ec) {
    if (ec) return;
    lobby.Sweep();
    roomQuota.Sweep(TClock::now());
    const int now = admission.Count();
    peakSince = std::max(peakSince, now);
    // From a peak of 1000 the fall must reach max(64, 125) = 125, so 875 connections or fewer
    // trim; from 200 it must reach max(64, 25) = 64, so 136 or fewer. The peak must also lie above
    // the count at the last trim, so the number has to rise again first.
    if (peakSince - now >= std::max(TrimAfterAtLeast, peakSince / TrimAfterFall) &&
        peakSince > trimmedAt) {
      malloc_trim(0);
      trimmedAt = peakSince = now;
    }
    Sweep();
  });
}

// --- The server ---

TServer::TServer(const TServerOptions& options, std::unique_ptr<TFameStore> store, TLogSink log)
    : impl_(std::make_unique<TImpl>(options, std::move(store), std::move(log))) {}

// Stop joins the loop threads, so none of them is using the rooms when they are cleared.
TServer::~TServer() {
  Stop();
  // Rooms hold timers and connections of the loops: drop them first.
  impl_->lobby.Clear();
}

void TServer::UseJournal(std::unique_ptr<TJournal> journal) { impl_->journal = std::move(journal); }

void TServer::SetRoomGrace(std::chrono::milliseconds grace,
                           std::chrono::milliseconds unstartedGrace) {
  impl_->lobby.SetGrace(grace, unstartedGrace);
}

// Replaces the whole struct, including the rate and burst the constructor took from the options.
void TServer::SetPeerLimits(const TPeerLimits& limits) { impl_->limits = limits; }

bool TServer::Listen(std::string& error) {
  TImpl& s = *impl_;
  const std::string where = s.options.Host + ":" + std::to_string(s.options.Port);
  if (!s.options.CertFile.empty()) {
    s.tls.emplace(net::ssl::context::tls_server);
    s.tls->set_options(net::ssl::context::default_workarounds | net::ssl::context::no_sslv2 |
                       net::ssl::context::no_sslv3 | net::ssl::context::no_tlsv1 |
                       net::ssl::context::no_tlsv1_1);
    beast::error_code ec;
    s.tls->use_certificate_chain_file(s.options.CertFile, ec);
    if (!ec) s.tls->use_private_key_file(s.options.KeyFile, net::ssl::context::pem, ec);
    if (ec) {
      error = "cannot use the certificate " + s.options.CertFile + " and key " + s.options.KeyFile +
              ": " + ec.message();
      return false;
    }
  }
  beast::error_code ec;
  // make_address reads numeric addresses and looks no names up, so localhost is translated here
  // and other names are errors.
  const auto address =
      net::ip::make_address(s.options.Host == "localhost" ? "127.0.0.1" : s.options.Host, ec);
  if (ec) {
    error = "cannot listen on " + where + ": the host must be an IP address";
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(s.options.Port));
  s.acceptor.open(endpoint.protocol(), ec);
  // Each step runs only if those before it succeeded, so ec holds the first failure.
  if (!ec) s.acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) s.acceptor.bind(endpoint, ec);
  if (!ec) s.acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) {
    error = "cannot listen on " + where + ": " + ec.message();
    return false;
  }
  return true;
}

std::string TServer::Address() const {
  beast::error_code ec;
  const auto ep = impl_->acceptor.local_endpoint(ec);
  if (ec) return "";
  const std::string host = ep.address().to_string();
  // Brackets keep an IPv6 host's colons apart from the port's, as in [::1]:8080.
  return (ep.address().is_v6() ? "[" + host + "]" : host) + ":" + std::to_string(ep.port());
}

int TServer::Port() const {
  beast::error_code ec;
  return impl_->acceptor.local_endpoint(ec).port();
}

void TServer::Start() {
  TImpl& s = *impl_;
  // Many players need many descriptors: take all the system allows.
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
  // Rooms are read back before the first accept, so no player can arrive ahead of their room.
  if (s.journal) s.log("restored " + std::to_string(s.lobby.Restore(*s.journal)) + " rooms");
  s.Accept();
  s.Sweep();
  for (auto& loop : s.loops) {
    // Without a guard, a loop that has no connection yet would find no work and its run would
    // return at once.
    s.guards.push_back(net::make_work_guard(*loop));
    s.threads.emplace_back([&loop] { loop->run(); });
  }
}

int TServer::DropConnections() {
  TImpl& s = *impl_;
  std::vector<std::shared_ptr<TDroppable>> live;
  {
    // Sessions are gathered under the lock but dropped outside it: Unlist takes the same mutex, so
    // a Drop that led there would deadlock. Those already gone fail to lock and are not counted.
    std::lock_guard lock(s.sessionsMutex);
    for (const auto& [id, weak] : s.sessions)
      if (auto session = weak.lock()) live.push_back(std::move(session));
  }
  s.log("dropping " + std::to_string(live.size()) + " game connections");
  for (const auto& session : live) session->Drop();
  return static_cast<int>(live.size());
}

void TServer::RunUntilSignal(const std::function<void()>& ready) {
  TImpl& s = *impl_;
  net::io_context& first = *s.loops.front();
  net::signal_set signals(first, SIGINT, SIGTERM);
  std::promise<void> stop;
  // The handlers run only once Start has the first loop going. They merely wake this thread, which
  // does the stopping itself because Stop joins the loop threads, and a thread cannot join itself.
  signals.async_wait([&stop](const beast::error_code&, int) { stop.set_value(); });
  // SIGUSR1: drop every game connection, for trying out clients' recovery.
  net::signal_set drops(first, SIGUSR1);
  // One async_wait answers one signal, so the handler arms the next. It may refer to these locals
  // because Stop joins the loops before they go.
  std::function<void()> waitDrop = [&] {
    drops.async_wait([&](const beast::error_code& ec, int) {
      if (ec) return;
      DropConnections();
      waitDrop();
    });
  };
  waitDrop();
  if (ready) ready();
  Start();
  stop.get_future().wait();
  s.log("stopping");
  Stop();
}

void TServer::Stop() {
  TImpl& s = *impl_;
  if (s.stopped) return;
  s.stopped = true;
  // Noted before the threads are cleared: a server that never started skips the flush and its log
  // line.
  const bool ran = !s.threads.empty();
  for (auto& loop : s.loops) loop->stop();
  for (std::thread& t : s.threads)
    if (t.joinable()) t.join();
  s.threads.clear();
  s.guards.clear();
  if (s.journal && ran) {
    // The loops are joined by now, so none of them can add to the journal behind this flush.
    s.journal->Flush();
    s.log("stopped with " + std::to_string(s.lobby.Count()) + " rooms kept in the journal");
  }
}

TFameStore& TServer::Store() { return *impl_->store; }

TLobby& TServer::Lobby() { return impl_->lobby; }

}  // namespace pegloft::server
