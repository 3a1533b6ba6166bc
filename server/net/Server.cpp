// Transport in the manner of Beast's own examples: every connection runs on
// its own strand and has at most one write outstanding, with a queue behind
// it. A connection first reads one HTTP request; an upgrade on "/ws" turns
// it into a game connection, anything else is answered and closed.
#include "server/net/Server.h"

#include <sys/resource.h>

#include <atomic>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <cstdio>
#include <ctime>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/fame/FamePage.h"

namespace pegloft::server {

namespace net = boost::asio;
namespace ssl = boost::asio::ssl;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

namespace {

constexpr std::size_t MaxMessageBytes = 4096;
constexpr std::size_t MaxQueuedLines = 8192;
constexpr auto RequestTimeout = std::chrono::seconds(30);
constexpr auto SweepEvery = std::chrono::seconds(5);
constexpr int MaxFamePageEntries = 500;

// Connections in all and per remote address.
class TAdmission {
 public:
  void SetLimits(int total, int perAddress) {
    total_ = total;
    perAddress_ = perAddress;
  }
  bool TryEnter(const std::string& address) {
    std::lock_guard lock(mutex_);
    int& mine = counts_[address];
    if (count_ >= total_ || mine >= perAddress_) {
      if (mine == 0) counts_.erase(address);
      return false;
    }
    ++mine;
    ++count_;
    return true;
  }
  void Leave(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = counts_.find(address);
    if (it != counts_.end() && --it->second <= 0) counts_.erase(it);
    --count_;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
  int count_ = 0;
  int total_ = 1;
  int perAddress_ = 1;
};

// Holds one admitted connection's place until the connection is gone.
class TTicket {
 public:
  TTicket(TAdmission& admission, std::string address)
      : admission_(admission), address_(std::move(address)) {}
  ~TTicket() { admission_.Leave(address_); }
  TTicket(const TTicket&) = delete;
  TTicket& operator=(const TTicket&) = delete;
  const std::string& Address() const { return address_; }

 private:
  TAdmission& admission_;
  std::string address_;
};

class TAsioRoomTimer : public TRoomTimer {
 public:
  TAsioRoomTimer(net::io_context& ioc, std::function<void()> onWake)
      : timer_(ioc), onWake_(std::move(onWake)) {}
  void WakeAfter(std::chrono::milliseconds delay) override {
    timer_.expires_after(delay);
    timer_.async_wait([fn = onWake_](const beast::error_code& ec) {
      if (!ec) fn();
    });
  }
  void Cancel() override { timer_.cancel(); }

 private:
  net::steady_timer timer_;
  std::function<void()> onWake_;
};

// A game connection as the server's drop list sees it.
class TDroppable {
 public:
  virtual ~TDroppable() = default;
  virtual void Drop() = 0;
};

// The socket under a game connection's stream, to cut it at once.
tcp::socket& SocketOf(tcp::socket& s) { return s; }
template <class Stream>
tcp::socket& SocketOf(Stream& s) {
  return beast::get_lowest_layer(s).socket();
}

// A plain connection's game stream sits on the bare socket: the websocket
// stream keeps its own timeouts, and beast::tcp_stream's per-operation timer
// bookkeeping only costs CPU on every frame.
template <class Stream>
struct TWsLayer {
  using Type = Stream;
  static Stream&& Take(Stream& s) { return std::move(s); }
};
template <>
struct TWsLayer<beast::tcp_stream> {
  using Type = tcp::socket;
  static tcp::socket Take(beast::tcp_stream& s) { return s.release_socket(); }
};

std::string PathOf(beast::string_view target) {
  const std::size_t query = target.find('?');
  return std::string(target.substr(0, query));
}

}  // namespace

TLogSink StderrLog() {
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

// --- The server's shared state ---

struct TServer::TImpl : TRoomHost {
  TImpl(const TServerOptions& o, std::unique_ptr<TFameStore> s, TLogSink l)
      : options(o),
        log(std::move(l)),
        store(std::move(s)),
        desk(*store),
        lobby(*this, static_cast<std::size_t>(o.MaxConnections), std::chrono::minutes(2)),
        acceptor(ioc),
        sweep(ioc) {
    admission.SetLimits(o.MaxConnections, o.MaxPerAddress);
    limits.MessagesPerSecond = o.MessageRate;
    limits.MessageBurst = 5.0 * o.MessageRate;
  }

  std::unique_ptr<TRoomTimer> MakeTimer(std::function<void()> onWake) override {
    return std::make_unique<TAsioRoomTimer>(ioc, std::move(onWake));
  }
  void GameDealt(const TRecordHeader& header) override { desk.Dealt(header, std::time(nullptr)); }
  void Log(const std::string& line) override { log(line); }
  TJournal* Journal() override { return journal.get(); }
  std::chrono::milliseconds ComputerDelay() const override {
    return std::chrono::milliseconds(options.ComputerDelayMs);
  }
  std::chrono::milliseconds AwayWait() const override { return std::chrono::seconds(60); }

  void Accept();
  void OnAccept(const beast::error_code& ec, tcp::socket socket);
  void Enlist(uint64_t id, const std::shared_ptr<TDroppable>& session) {
    std::lock_guard lock(sessionsMutex);
    sessions[id] = session;
  }
  void Unlist(uint64_t id) {
    std::lock_guard lock(sessionsMutex);
    sessions.erase(id);
  }
  void Sweep();
  http::response<http::string_body> Answer(const http::request<http::string_body>& req);

  TServerOptions options;
  TLogSink log;
  TAdmission admission;
  std::unique_ptr<TFameStore> store;
  std::unique_ptr<TJournal> journal;
  TFameDesk desk;
  TLobby lobby;
  TPeerLimits limits;
  std::atomic<uint64_t> nextId{0};
  std::mutex sessionsMutex;
  std::unordered_map<uint64_t, std::weak_ptr<TDroppable>> sessions;
  std::optional<ssl::context> tls;
  // Declared last of the state that sessions use, so that it goes first and
  // the sessions its handlers own still find the rest.
  net::io_context ioc;
  tcp::acceptor acceptor;
  net::steady_timer sweep;
  std::vector<std::thread> threads;
  bool stopped = false;
};

// --- A game connection ---

template <class Stream>
class TWsSession : public TMember,
                   public TDroppable,
                   public std::enable_shared_from_this<TWsSession<Stream>> {
 public:
  TWsSession(Stream&& stream, TServer::TImpl& server, std::unique_ptr<TTicket> ticket, uint64_t id)
      : ws_(std::move(stream)),
        server_(server),
        ticket_(std::move(ticket)),
        id_(id),
        peer_(server.lobby, server.desk, server, server.limits),
        idle_(ws_.get_executor()) {}

  uint64_t Id() const override { return id_; }

  void Send(TLine line) override {
    net::post(ws_.get_executor(),
              [self = this->shared_from_this(), line = std::move(line)]() mutable {
                self->Enqueue(std::move(line));
              });
  }

  void Drop() override {
    net::post(ws_.get_executor(), [self = this->shared_from_this()] { self->Abort(); });
  }

  void Run(http::request<http::string_body> req) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& res) { res.set(http::field::server, "pegloft-server"); }));
    ws_.read_message_max(MaxMessageBytes);
    // The client reads each frame as one line: never split a message.
    ws_.auto_fragment(false);
    ws_.text(true);
    ws_.async_accept(req, [self = this->shared_from_this()](const beast::error_code& ec) {
      self->OnAccept(ec);
    });
  }

 private:
  void OnAccept(const beast::error_code& ec) {
    if (ec) return Finish("handshake failed: " + ec.message());
    opened_ = true;
    server_.Enlist(id_, this->shared_from_this());
    server_.Log("connection " + std::to_string(id_) + " from " + ticket_->Address() + " opened");
    last_ = TClock::now();
    ArmIdle(std::chrono::seconds(server_.options.IdleSeconds));
    Read();
  }

  void Read() {
    ws_.async_read(buffer_, [self = this->shared_from_this()](const beast::error_code& ec,
                                                              std::size_t) { self->OnRead(ec); });
  }

  void OnRead(const beast::error_code& ec) {
    if (ec) return Finish(ec == websocket::error::closed ? "closed" : ec.message());
    last_ = TClock::now();
    if (ws_.got_text() && !closeAfterWrites_) {
      // A flat buffer holds the message in one piece: read it in place.
      const auto data = buffer_.cdata();
      const std::string_view line(static_cast<const char*>(data.data()), data.size());
      if (peer_.HandleLine(line, this->shared_from_this()) == TPeerNext::Close) {
        // Posted behind the lines the peer has just sent, so they go first.
        closeAfterWrites_ = true;
        net::post(ws_.get_executor(),
                  [self = this->shared_from_this()] { self->CloseAfterWrites(); });
      }
    }
    buffer_.consume(buffer_.size());
    Read();
  }

  void Enqueue(TLine line) {
    if (finished_ || closing_) return;
    if (queue_.size() >= MaxQueuedLines) {
      server_.Log("connection " + std::to_string(id_) + " reads too slowly");
      return Abort();
    }
    queue_.push_back(std::move(line));
    if (queue_.size() == 1) Write();
  }

  void Write() {
    ws_.async_write(net::buffer(*queue_.front()),
                    [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                      self->OnWrite(ec);
                    });
  }

  void OnWrite(const beast::error_code& ec) {
    if (ec) return Abort();
    queue_.pop_front();
    if (!queue_.empty()) return Write();
    if (closeAfterWrites_) StartClose(websocket::close_code::normal);
  }

  void CloseAfterWrites() {
    if (queue_.empty()) StartClose(websocket::close_code::normal);
  }

  void StartClose(websocket::close_code code) {
    if (closing_ || finished_) return;
    closing_ = true;
    ws_.async_close(code, [self = this->shared_from_this()](const beast::error_code&) {});
  }

  // Off the drop list before the socket closes: a peer that sees the close
  // must not find this connection still counted as live.
  void Abort() {
    server_.Unlist(id_);
    beast::error_code ignored;
    SocketOf(ws_.next_layer()).close(ignored);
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
    if (idleClosing_) return Abort();
    const auto limit = std::chrono::seconds(server_.options.IdleSeconds);
    const auto silent = TClock::now() - last_;
    if (silent < limit) return ArmIdle(limit - silent);
    server_.Log("connection " + std::to_string(id_) + " idle for " +
                std::to_string(server_.options.IdleSeconds) + " s");
    idleClosing_ = true;
    if (!queue_.empty()) return Abort();
    StartClose(websocket::close_code::going_away);
    ArmIdle(std::chrono::seconds(5));
  }

  void Finish(const std::string& why) {
    if (finished_) return;
    finished_ = true;
    server_.Unlist(id_);
    idle_.cancel();
    queue_.clear();
    peer_.Closed(this->shared_from_this());
    if (opened_) server_.Log("connection " + std::to_string(id_) + " closed (" + why + ")");
  }

  websocket::stream<Stream> ws_;
  TServer::TImpl& server_;
  std::unique_ptr<TTicket> ticket_;
  const uint64_t id_;
  TPeer peer_;
  net::steady_timer idle_;
  beast::flat_buffer buffer_;
  std::deque<TLine> queue_;
  TClock::time_point last_{};
  bool opened_ = false;
  bool closing_ = false;
  bool closeAfterWrites_ = false;
  bool idleClosing_ = false;
  bool finished_ = false;
};

// --- The first request of every connection ---

template <class Stream>
class THttpSession : public std::enable_shared_from_this<THttpSession<Stream>> {
 public:
  THttpSession(Stream&& stream, TServer::TImpl& server, std::unique_ptr<TTicket> ticket,
               uint64_t id)
      : stream_(std::move(stream)), server_(server), ticket_(std::move(ticket)), id_(id) {}

  void Run() {
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
      stream_.async_handshake(ssl::stream_base::server,
                              [self = this->shared_from_this()](const beast::error_code& ec) {
                                if (!ec) self->Read();
                              });
    } else {
      Read();
    }
  }

 private:
  void Read() {
    parser_.emplace();
    parser_->header_limit(8192);
    parser_->body_limit(4096);
    beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
    http::async_read(stream_, buffer_, *parser_,
                     [self = this->shared_from_this()](const beast::error_code& ec, std::size_t) {
                       self->OnRead(ec);
                     });
  }

  void OnRead(const beast::error_code& ec) {
    if (ec) return;
    http::request<http::string_body> req = parser_->release();
    if (websocket::is_upgrade(req) && PathOf(req.target()) == "/ws") {
      beast::get_lowest_layer(stream_).expires_never();
      using TLayer = TWsLayer<Stream>;
      std::make_shared<TWsSession<typename TLayer::Type>>(TLayer::Take(stream_), server_,
                                                          std::move(ticket_), id_)
          ->Run(std::move(req));
      return;
    }
    auto res = std::make_shared<http::response<http::string_body>>(server_.Answer(req));
    server_.Log("connection " + std::to_string(id_) + " from " + ticket_->Address() + ": " +
                std::string(req.method_string()) + " " + PathOf(req.target()) + " " +
                std::to_string(res->result_int()));
    http::async_write(stream_, *res,
                      [self = this->shared_from_this(), res](const beast::error_code&,
                                                             std::size_t) { self->Close(); });
  }

  void Close() {
    if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
      beast::get_lowest_layer(stream_).expires_after(RequestTimeout);
      stream_.async_shutdown([self = this->shared_from_this()](const beast::error_code&) {});
    } else {
      beast::error_code ignored;
      stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream stream_;
  TServer::TImpl& server_;
  std::unique_ptr<TTicket> ticket_;
  const uint64_t id_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
};

// --- Accepting, routing, running ---

http::response<http::string_body> TServer::TImpl::Answer(
    const http::request<http::string_body>& req) {
  http::response<http::string_body> res{http::status::ok, req.version()};
  res.set(http::field::server, "pegloft-server");
  res.set(http::field::cache_control, "no-cache");
  res.set("X-Content-Type-Options", "nosniff");
  res.keep_alive(false);
  const std::string path = PathOf(req.target());
  const bool get = req.method() == http::verb::get || req.method() == http::verb::head;
  if (!get) {
    res.result(http::status::method_not_allowed);
    res.set(http::field::allow, "GET, HEAD");
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = "Only GET is served here.\n";
  } else if (path == "/pegloft/play/scores") {
    res.set(http::field::content_type, "text/html; charset=utf-8");
    res.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
    res.body() = FamePageHtml(store->Newest(MaxFamePageEntries));
  } else if (path == "/pegloft/play/scores.json") {
    res.set(http::field::content_type, "application/json; charset=utf-8");
    res.body() = FameJson(store->Newest(MaxFamePageEntries));
  } else if (path == "/healthz") {
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() = "ok\n";
  } else {
    res.result(http::status::not_found);
    res.set(http::field::content_type, "text/plain; charset=utf-8");
    res.body() =
        "Not found. Game clients connect to /ws; the Hall of Fame is at "
        "/pegloft/play/scores.\n";
  }
  res.prepare_payload();
  if (req.method() == http::verb::head) res.body().clear();
  return res;
}

void TServer::TImpl::Accept() {
  acceptor.async_accept(
      net::make_strand(ioc),
      [this](const beast::error_code& ec, tcp::socket socket) { OnAccept(ec, std::move(socket)); });
}

void TServer::TImpl::OnAccept(const beast::error_code& ec, tcp::socket socket) {
  if (ec == net::error::operation_aborted || stopped) return;
  if (ec) {
    // Out of file descriptors, most likely: try again shortly.
    log("accept failed: " + ec.message());
    auto retry = std::make_shared<net::steady_timer>(ioc, std::chrono::milliseconds(100));
    retry->async_wait([this, retry](const beast::error_code& e) {
      if (!e) Accept();
    });
    return;
  }
  beast::error_code e;
  const auto remote = socket.remote_endpoint(e);
  const std::string address = e ? std::string("?") : remote.address().to_string();
  if (!admission.TryEnter(address)) {
    log("connection from " + address + " refused: too many connections");
    auto s = std::make_shared<tcp::socket>(std::move(socket));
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
    std::make_shared<THttpSession<beast::ssl_stream<beast::tcp_stream>>>(
        beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *tls), *this,
        std::move(ticket), id)
        ->Run();
  } else {
    std::make_shared<THttpSession<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), *this,
                                                      std::move(ticket), id)
        ->Run();
  }
  Accept();
}

void TServer::TImpl::Sweep() {
  sweep.expires_after(SweepEvery);
  sweep.async_wait([this](const beast::error_code& ec) {
    if (ec) return;
    lobby.Sweep();
    Sweep();
  });
}

TServer::TServer(const TServerOptions& options, std::unique_ptr<TFameStore> store, TLogSink log)
    : impl_(std::make_unique<TImpl>(options, std::move(store), std::move(log))) {}

TServer::~TServer() {
  Stop();
  // Rooms hold timers and connections of this io_context: drop them first.
  impl_->lobby.Clear();
}

void TServer::UseJournal(std::unique_ptr<TJournal> journal) { impl_->journal = std::move(journal); }

void TServer::SetRoomGrace(std::chrono::milliseconds grace) { impl_->lobby.SetGrace(grace); }

void TServer::SetPeerLimits(const TPeerLimits& limits) { impl_->limits = limits; }

bool TServer::Listen(std::string& error) {
  TImpl& s = *impl_;
  const std::string where = s.options.Host + ":" + std::to_string(s.options.Port);
  if (!s.options.CertFile.empty()) {
    s.tls.emplace(ssl::context::tls_server);
    s.tls->set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                       ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1);
    beast::error_code ec;
    s.tls->use_certificate_chain_file(s.options.CertFile, ec);
    if (!ec) s.tls->use_private_key_file(s.options.KeyFile, ssl::context::pem, ec);
    if (ec) {
      error = "cannot use the certificate " + s.options.CertFile + " and key " + s.options.KeyFile +
              ": " + ec.message();
      return false;
    }
  }
  beast::error_code ec;
  const auto address =
      net::ip::make_address(s.options.Host == "localhost" ? "127.0.0.1" : s.options.Host, ec);
  if (ec) {
    error = "cannot listen on " + where + ": the host must be an IP address";
    return false;
  }
  const tcp::endpoint endpoint(address, static_cast<unsigned short>(s.options.Port));
  s.acceptor.open(endpoint.protocol(), ec);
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
  if (s.journal) s.log("restored " + std::to_string(s.lobby.Restore(*s.journal)) + " rooms");
  s.Accept();
  s.Sweep();
  int n = s.options.Threads;
  if (n <= 0) n = static_cast<int>(std::min(4u, std::max(1u, std::thread::hardware_concurrency())));
  for (int i = 0; i < n; ++i) s.threads.emplace_back([&s] { s.ioc.run(); });
}

int TServer::DropConnections() {
  TImpl& s = *impl_;
  std::vector<std::shared_ptr<TDroppable>> live;
  {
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
  net::signal_set signals(s.ioc, SIGINT, SIGTERM);
  std::promise<void> stop;
  signals.async_wait([&stop](const beast::error_code&, int) { stop.set_value(); });
  // SIGUSR1: drop every game connection, for trying out clients' recovery.
  net::signal_set drops(s.ioc, SIGUSR1);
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
  const bool ran = !s.threads.empty();
  s.ioc.stop();
  for (std::thread& t : s.threads)
    if (t.joinable()) t.join();
  s.threads.clear();
  if (s.journal && ran) {
    s.journal->Flush();
    s.log("stopped with " + std::to_string(s.lobby.Count()) + " rooms kept in the journal");
  }
}

TFameStore& TServer::Store() { return *impl_->store; }

TLobby& TServer::Lobby() { return impl_->lobby; }

}  // namespace pegloft::server
