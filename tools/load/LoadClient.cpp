#include "LoadClient.h"

#include <boost/asio/ip/address_v4.hpp>
#include <boost/beast/core/buffers_to_string.hpp>
#include <boost/beast/websocket.hpp>

#include "server/protocol/ServerLine.h"

namespace pegloft::load {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;
using server::ParseInt;

namespace {

std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> out;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

int Int(const std::vector<std::string>& w, std::size_t i, int fallback) {
  int v = fallback;
  return i < w.size() && ParseInt(w[i], v) ? v : fallback;
}

}  // namespace

TLoadClient::TLoadClient(net::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index)
    : ioc_(ioc),
      retry_(ioc),
      shared_(shared),
      stats_(stats),
      index_(index),
      host_(index % 2 == 0) {}

void TLoadClient::Start() { Connect(); }

void TLoadClient::Connect() {
  ++conn_;
  ws_.emplace(ioc_);
  buffer_.consume(buffer_.size());
  out_.clear();
  // A crowd comes from many addresses: 127.0.0.2, 127.0.0.3, ...
  auto& socket = beast::get_lowest_layer(*ws_).socket();
  beast::error_code ec;
  socket.open(tcp::v4(), ec);
  const auto local = net::ip::address_v4((127u << 24) | (2u + index_ % shared_.Addresses));
  socket.set_option(tcp::socket::reuse_address(true), ec);
  socket.bind(tcp::endpoint(local, 0), ec);
  if (ec) return Fail(false);
  socket.set_option(tcp::no_delay(true), ec);
  const tcp::endpoint server(net::ip::make_address(shared_.ServerHost), shared_.Port);
  beast::get_lowest_layer(*ws_).expires_after(std::chrono::seconds(30));
  beast::get_lowest_layer(*ws_).async_connect(
      server, [self = shared_from_this()](const beast::error_code& e) { self->OnConnect(e); });
}

void TLoadClient::OnConnect(const beast::error_code& ec) {
  if (ec) return code_.empty() ? Fail(false) : Dropped();
  ws_->async_handshake("127.0.0.1:" + std::to_string(shared_.Port), "/ws",
                       [self = shared_from_this()](const beast::error_code& e) {
                         if (e) return self->code_.empty() ? self->Fail(false) : self->Dropped();
                         beast::get_lowest_layer(*self->ws_).expires_never();
                         self->ws_->auto_fragment(false);
                         self->Send("hello 101 0.1.0 Load" + std::to_string(self->index_));
                         self->Read();
                       });
}

// The connection is gone. A seated player comes back with its token, as
// often as the server may need to start again; the rest give up.
void TLoadClient::Dropped() {
  if (done_) return;
  if (code_.empty() || shared_.Stopping || retries_ >= 120) return Fail(greeted_);
  if (retries_++ == 0 && shared_.KilledAtNs != 0 && playing_ && !interrupted_) {
    interrupted_ = awaitingResume_ = true;
    std::lock_guard lock(stats_.Mutex);
    stats_.Interrupted += host_;
  }
  greeted_ = live_ = false;
  ++conn_;
  beast::error_code ignored;
  beast::get_lowest_layer(*ws_).socket().close(ignored);
  retry_.expires_after(std::chrono::milliseconds(250));
  retry_.async_wait([self = shared_from_this()](const beast::error_code& ec) {
    if (!ec && !self->done_) self->Connect();
  });
}

void TLoadClient::Fail(bool afterConnect) {
  if (done_) return;
  done_ = true;
  (afterConnect ? shared_.Closed : shared_.Failed)++;
}

void TLoadClient::Stop() {
  done_ = true;
  retry_.cancel();
  beast::error_code ignored;
  if (ws_) beast::get_lowest_layer(*ws_).socket().close(ignored);
}

// Each connection's handlers know its number: those of a dropped one find
// a later number and do nothing.
void TLoadClient::Read() {
  ws_->async_read(
      buffer_, [self = shared_from_this(), conn = conn_](const beast::error_code& ec, std::size_t) {
        if (conn != self->conn_) return;
        if (ec) return self->Dropped();
        const std::string line = beast::buffers_to_string(self->buffer_.data());
        self->buffer_.consume(self->buffer_.size());
        self->OnLine(line);
        if (!self->done_ && conn == self->conn_) self->Read();
      });
}

void TLoadClient::Send(std::string line) {
  out_.push_back(std::move(line));
  if (out_.size() == 1) Write();
}

void TLoadClient::Write() {
  ws_->async_write(net::buffer(out_.front()), [self = shared_from_this(), conn = conn_](
                                                  const beast::error_code& ec, std::size_t) {
    // A failed write ends the read too, which rejoins.
    if (ec || conn != self->conn_) return;
    self->out_.pop_front();
    if (!self->out_.empty()) self->Write();
  });
}

void TLoadClient::JoinCode(const std::string& code) {
  if (greeted_) {
    Send("join " + code);
  } else {
    pendingCode_ = code;
  }
}

void TLoadClient::OnLine(const std::string& line) {
  const auto w = Words(line);
  if (w.empty()) return;
  const std::string& kind = w[0];
  if (kind == "ok" && !code_.empty()) {
    greeted_ = true;
    Send("join " + code_ + " " + token_);
  } else if (kind == "ok") {
    greeted_ = true;
    ++shared_.Connected;
    if (host_) {
      Send("create");
    } else if (!pendingCode_.empty()) {
      Send("join " + pendingCode_);
    }
  } else if (kind == "room" && w.size() >= 5) {
    seat_ = Int(w, 2, -1);
    const bool first = code_.empty();
    code_ = w[1];
    token_ = w[4];
    if (retries_ > 0) ++shared_.Rejoined;
    retries_ = 0;
    // Both of a pair run on one io thread: the partner can be called directly.
    const auto partner = partner_.lock();
    if (host_ && partner && first) partner->JoinCode(w[1]);
  } else if (kind == "err" && retries_ > 0) {
    Fail(true);  // the seat is not given back
  } else if (kind == "lobby" && host_ && !startSent_ && w.size() >= 12 && w[7] == "lobby" &&
             w[8][0] == '+' && w[9][0] == '+') {
    startSent_ = true;
    Send("start");
  } else if (kind == "start" && w.size() >= 5) {
    OnStart(line);
    game_.NewGame(Int(w, 2, 2), Int(w, 3, 0) == 1, (Int(w, 4, 0) & 1) ? 61 : 121, Int(w, 1, 1));
    game_.Muggins = (Int(w, 4, 0) & 2) != 0;
    nextSeq_ = 0;
    sentFor_ = -1;
    playing_ = true;
    if (!everStarted_ && host_) ++shared_.Playing;
    everStarted_ = true;
  } else if (kind == "live") {
    OnLive();
  } else if (kind == "mv" && playing_ && w.size() >= 5) {
    OnMove(w, line);
  } else if (kind == "rej") {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Rejected;
  } else if (kind == "over") {
    playing_ = false;
    if (host_) {
      {
        std::lock_guard lock(stats_.Mutex);
        ++stats_.Games;
        stats_.InterruptedFinished += interrupted_;
      }
      interrupted_ = false;
      if (!shared_.Stopping) Send("rematch");
    }
  }
  MaybeMove();
}

// The same start again is a rejoin's replay: the moves seen before it must
// come back unchanged.
void TLoadClient::OnStart(const std::string& line) {
  if (line == startLine_) {
    before_ = std::move(seen_);
  } else {
    before_.clear();
    sent_.clear();
  }
  seen_.clear();
  startLine_ = line;
  live_ = false;
}

void TLoadClient::OnLive() {
  live_ = true;
  if (seen_.size() < before_.size()) {
    std::lock_guard lock(stats_.Mutex);
    stats_.Lost += before_.size() - seen_.size();
  }
  before_.clear();
}

void TLoadClient::OnMove(const std::vector<std::string>& w, const std::string& line) {
  std::string text = "mv " + w[1];
  for (std::size_t i = 3; i + 1 < w.size(); ++i) text += " " + w[i];
  const server::TCommand c = server::ParseCommand(text);
  const int seat = Int(w, 2, -1);
  const auto at = static_cast<std::size_t>(nextSeq_);
  if (c.Kind != server::ckMove || c.Number != nextSeq_ || !game_.ApplyMove(seat, c.Move) ||
      Int(w, w.size() - 1, 0) != game_.StateHash()) {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Mismatched;
    playing_ = false;
    return;
  }
  ++nextSeq_;
  seen_.push_back(line);
  const bool lost = at < before_.size() && before_[at] != line;
  // (The server itself moves the show on, for a seat too, while nobody is
  // connected: a "k" of one's own seat need not have been sent.)
  const bool notSent = seat == seat_ && c.Move.Kind != mkContinue &&
                       (at >= sent_.size() || sent_[at] != server::MoveText(c.Move));
  const bool resumed = live_ && awaitingResume_;
  const bool timed = seat == seat_ && sentFor_ == nextSeq_ - 1 && shared_.Measuring;
  if (!(lost || notSent || resumed || timed)) return;
  std::lock_guard lock(stats_.Mutex);
  stats_.Lost += lost;
  stats_.NotSent += notSent;
  if (resumed) {
    awaitingResume_ = false;
    const int64_t ns = TClock::now().time_since_epoch().count() - shared_.KilledAtNs;
    stats_.ResumeMillis.push_back(static_cast<uint32_t>(ns / 1000000));
  }
  if (timed) {
    const auto us = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - sentAt_);
    stats_.Micros.push_back(static_cast<uint32_t>(us.count()));
    ++stats_.Moves;
  }
}

// The cheapest legal move, so the tool spends its time on the network.
bool TLoadClient::ChooseMove(TCribMove& move) const {
  move = TCribMove{mkContinue, 0, -1};
  switch (game_.Phase) {
    case phDiscard:
      move = TCribMove{mkDiscard, 0, game_.DiscardCount() == 2 ? 1 : -1};
      return true;
    case phCut:
      move = TCribMove{mkCut, 0, -1};
      return true;
    case phPlay:
      for (int i = 0; i < game_.HandCount[seat_]; ++i) {
        if (game_.CanPlayCard(seat_, i)) {
          move = TCribMove{mkPlay, i, -1};
          return true;
        }
      }
      return false;
    case phShow:
      if (game_.Muggins && game_.Claimed < 0) move = TCribMove{mkClaim, game_.ShowScore.Total, -1};
      return true;
    default:
      return false;
  }
}

void TLoadClient::MaybeMove() {
  if (!playing_ || !live_ || shared_.Stopping || sentFor_ == nextSeq_ || game_.IsOver() ||
      game_.WhoseTurn() != seat_) {
    return;
  }
  TCribMove move;
  if (!ChooseMove(move)) return;
  sentFor_ = nextSeq_;
  sentAt_ = TClock::now();
  const std::string text = server::MoveText(move);
  if (sent_.size() <= static_cast<std::size_t>(nextSeq_)) sent_.resize(nextSeq_ + 1);
  sent_[nextSeq_] = text;
  Send("mv " + std::to_string(nextSeq_) + " " + text);
}

}  // namespace pegloft::load
