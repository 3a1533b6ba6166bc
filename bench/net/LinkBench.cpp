// Round trip of a 100-byte line through the link and an echo peer on
// loopback, plain and TLS, beside a raw TCP and a raw TLS echo of the same
// 100 bytes measured in the same run. Every iteration is timed on its own so
// the median, the 99th percentile and the worst can be reported; the worst
// time of each call made on the caller's thread is reported too, beside the
// worst time of a trivial call measured the same way (the machine's noise).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestPki.h"
#include "WsTestPeer.h"
#include "net/WsLink.h"

namespace pegloft::test {
namespace {

using Clock = std::chrono::steady_clock;

double Micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Median, 99th percentile, worst and how many took over 1 ms, as counters.
void Report(benchmark::State& state, const std::string& prefix, std::vector<double> us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters[prefix + "median_us"] = us[us.size() / 2];
  state.counters[prefix + "p99_us"] = us[us.size() * 99 / 100];
  state.counters[prefix + "max_us"] = us.back();
  state.counters[prefix + "over_1ms"] =
      static_cast<double>(us.end() - std::upper_bound(us.begin(), us.end(), 1000.0));
}

const std::string Line(100, 'x');

// The reference: the same 100 bytes to an echo and back over a bare socket,
// or over bare TLS.
void BM_RawEcho(benchmark::State& state) {
  const bool secure = state.range(0) != 0;
  TWsTestPeer peer(secure ? TestPki().ServerContext(scGood) : nullptr);
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(peer.Port()));
  const int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  std::unique_ptr<TPeerConn> conn;
  std::thread acceptor([&] { conn = peer.Accept(); });
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    state.SkipWithError("connect failed");
    acceptor.join();
    close(fd);
    return;
  }
  SSL_CTX* ctx = nullptr;
  SSL* ssl = nullptr;
  if (secure) {
    ctx = SSL_CTX_new(TLS_client_method());
    SSL_CTX_set_default_verify_paths(ctx);
    SSL_CTX_set_verify(ctx, SSL_VERIFY_PEER, nullptr);
    ssl = SSL_new(ctx);
    SSL_set_fd(ssl, fd);
    SSL_set_tlsext_host_name(ssl, "localhost");
    SSL_set1_host(ssl, "localhost");
    if (SSL_connect(ssl) != 1) state.SkipWithError("TLS handshake failed");
  }
  acceptor.join();
  std::thread echo([&] {
    if (conn) conn->EchoBytes();
  });
  std::vector<double> trips;
  char buf[256];
  for (auto _ : state) {
    const auto start = Clock::now();
    size_t got = 0;
    if (ssl != nullptr) {
      size_t n = 0;
      SSL_write_ex(ssl, Line.data(), Line.size(), &n);
      while (got < Line.size() && SSL_read_ex(ssl, buf, sizeof buf, &n) == 1) got += n;
    } else {
      send(fd, Line.data(), Line.size(), MSG_NOSIGNAL);
      ssize_t n;
      while (got < Line.size() && (n = recv(fd, buf, sizeof buf, 0)) > 0) got += n;
    }
    trips.push_back(Micros(Clock::now() - start));
    if (got != Line.size()) {
      state.SkipWithError("echo lost bytes");
      break;
    }
  }
  shutdown(fd, SHUT_RDWR);
  echo.join();
  SSL_free(ssl);
  SSL_CTX_free(ctx);
  close(fd);
  Report(state, "", trips);
}
BENCHMARK(BM_RawEcho)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);

// The link: SendLine, then Poll until the echo's line is delivered. Poll
// spins here so the figure is the link's own, not the window's 50 ms timer.
void BM_LinkEcho(benchmark::State& state) {
  const bool secure = state.range(0) != 0;
  TWsTestPeer peer(secure ? TestPki().ServerContext(scGood) : nullptr);
  TWsLink link;
  size_t received = 0;
  link.OnLine = [&](const std::string& line) { received += line == Line ? 1 : 0; };
  link.Open(secure ? "localhost" : "127.0.0.1", peer.Port(), "/ws", secure);
  auto conn = peer.Accept();
  if (!conn || !conn->Upgrade()) {
    state.SkipWithError("no connection");
    return;
  }
  std::thread echo([&] { conn->Echo(); });
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (link.LinkState != lsOpen && Clock::now() < deadline) link.Poll();
  std::vector<double> trips, sends, polls;
  trips.reserve(10000);
  polls.reserve(100000);
  for (auto _ : state) {
    const size_t before = received;
    const auto start = Clock::now();
    link.SendLine(Line);
    const auto sent = Clock::now();
    sends.push_back(Micros(sent - start));
    while (received == before && link.LinkState == lsOpen) {
      const auto p = Clock::now();
      link.Poll();
      polls.push_back(Micros(Clock::now() - p));
    }
    trips.push_back(Micros(Clock::now() - start));
    if (received == before) {
      state.SkipWithError("the connection ended");
      break;
    }
  }
  const auto c = Clock::now();
  link.Close();
  const double closing = Micros(Clock::now() - c);
  echo.join();
  Report(state, "", trips);
  Report(state, "send_", sends);
  Report(state, "poll_", polls);
  state.counters["close_us"] = closing;
}
BENCHMARK(BM_LinkEcho)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(10000)
    ->Unit(benchmark::kMicrosecond);

// Open and Close against a connect that hangs (a listener whose accept queue
// is full, on 127.0.0.1), each timed on its own.
void BM_OpenCloseDuringHangingConnect(benchmark::State& state) {
  const bool secure = state.range(0) != 0;
  TFullBacklog backlog;
  if (!backlog.Full) state.SkipWithError("the accept queue did not fill");
  TWsLink link;
  std::vector<double> opens, closes, polls;
  for (auto _ : state) {
    auto t = Clock::now();
    link.Open("127.0.0.1", backlog.Listener.Port(), "/ws", secure);
    opens.push_back(Micros(Clock::now() - t));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // into the connect
    t = Clock::now();
    link.Poll();
    polls.push_back(Micros(Clock::now() - t));
    if (link.LinkState != lsConnecting) state.SkipWithError("the connect did not hang");
    t = Clock::now();
    link.Close();
    closes.push_back(Micros(Clock::now() - t));
  }
  Report(state, "open_", opens);
  Report(state, "poll_", polls);
  Report(state, "close_", closes);
}
BENCHMARK(BM_OpenCloseDuringHangingConnect)
    ->ArgName("tls")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// Open's reference: starting a thread with the worker's 4 MiB stack, which
// is most of what Open does.
void BM_ThreadStart(benchmark::State& state) {
  std::vector<double> starts;
  starts.reserve(1000);
  for (auto _ : state) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 4194304);
    pthread_t thread;
    const auto t = Clock::now();
    const int rc = pthread_create(
        &thread, &attr, [](void*) -> void* { return nullptr; }, nullptr);
    starts.push_back(Micros(Clock::now() - t));
    pthread_attr_destroy(&attr);
    if (rc != 0) {
      state.SkipWithError("no thread");
      break;
    }
    pthread_join(thread, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));  // as between the Opens
  }
  Report(state, "", starts);
}
BENCHMARK(BM_ThreadStart)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// The noise floor: a trivial call (a lock and a push), timed the same way in
// the same run, shows what the machine itself adds to a worst case.
void BM_TrivialCall(benchmark::State& state) {
  std::mutex lock;
  std::vector<int> v;
  v.reserve(200000);
  std::vector<double> calls;
  calls.reserve(200000);
  for (auto _ : state) {
    const auto t = Clock::now();
    {
      const std::lock_guard<std::mutex> guard(lock);
      v.push_back(1);
    }
    calls.push_back(Micros(Clock::now() - t));
  }
  Report(state, "", calls);
}
BENCHMARK(BM_TrivialCall)->Iterations(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace pegloft::test

int main(int argc, char** argv) {
  pegloft::test::TestPki();  // before any thread: it sets SSL_CERT_FILE
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
