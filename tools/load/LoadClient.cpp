#include "LoadClient.h"

#include "server/protocol/ServerLine.h"
#include "server/protocol/Words.h"

namespace pegloft::load {

namespace net = boost::asio;
using server::ParseInt;

namespace {

int Int(const std::vector<std::string_view>& w, std::size_t i, int fallback) {
  int v = fallback;
  return i < w.size() && ParseInt(w[i], v) ? v : fallback;
}

// How often, and how far apart, a seated player tries to come back while
// the server starts again.
constexpr int MaxRetries = 120;
constexpr auto RetryWait = std::chrono::milliseconds(250);
// Distinct refusals kept for the report (texts name rooms).
constexpr std::size_t MaxRefusalTexts = 8;

// The text with room codes (runs of capitals and digits) as CODE, so that
// one refusal counts as one.
std::string RefusalKind(std::string_view line) {
  std::string kind;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t end = i;
    while (end < line.size() &&
           ((line[end] >= 'A' && line[end] <= 'Z') || (line[end] >= '0' && line[end] <= '9')))
      ++end;
    if (end - i >= 4) {
      kind += "CODE";
      i = end;
    } else {
      kind.append(line.substr(i, std::max<std::size_t>(end - i, 1)));
      i += std::max<std::size_t>(end - i, 1);
    }
  }
  return kind;
}

}  // namespace

// A crowd comes from many addresses: 127.0.0.2, 127.0.0.3, ...
TLoadClient::TLoadClient(net::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index,
                         std::shared_ptr<TLoadRoom> room)
    : TWsClient(ioc, 2 + index % shared.Addresses, shared.Port),
      think_(ioc),
      retry_(ioc),
      shared_(shared),
      stats_(stats),
      index_(index),
      room_(std::move(room)),
      rng_(static_cast<unsigned>(index) * 2654435761u + 1),
      host_(index % 2 == 0) {}

void TLoadClient::OnOpen() { Send("hello 101 0.1.0 Load" + std::to_string(index_)); }

// The connection is gone. A seated player comes back with its token, as
// often as the server may need to start again; the rest give up.
void TLoadClient::OnEnd(bool opened) {
  think_.cancel();
  if (code_.empty() || shared_.Stopping || retries_ >= MaxRetries) {
    (opened || greeted_ ? shared_.Closed : shared_.Failed)++;
    return;
  }
  if (retries_++ == 0 && shared_.KilledAtNs != 0 && playing_ && !interrupted_)
    interrupted_ = awaitingResume_ = true;
  greeted_ = live_ = false;
  sentFor_ = -1;
  retry_.expires_after(RetryWait);
  retry_.async_wait([self = std::static_pointer_cast<TLoadClient>(shared_from_this())](
                        const boost::system::error_code& ec) {
    if (!ec && !self->shared_.Stopping) self->Reopen();
  });
}

void TLoadClient::Finish() {
  think_.cancel();
  retry_.cancel();
  Stop();
}

void TLoadClient::MarkEvent() {
  if (!host_ || !playing_ || game_.IsOver()) return;
  room_->InPlayAtEvent = true;
  std::lock_guard lock(stats_.Mutex);
  ++stats_.Interrupted;
}

void TLoadClient::JoinCode(const std::string& code) {
  if (greeted_) {
    Send("join " + code);
  } else {
    pendingCode_ = code;
  }
}

void TLoadClient::OnLine(std::string_view line) {
  const std::vector<std::string_view> w = server::SplitWords(line);
  if (w.empty()) return;
  const std::string_view kind = w[0];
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
    OnRoom(w);
  } else if (kind == "err" && retries_ > 0) {
    Finish();  // the seat is not given back
    ++shared_.Closed;
    NoteRefusal(line);
  } else if (kind == "lobby" && host_ && !startSent_ && w.size() >= 12 && w[7] == "lobby" &&
             w[8][0] == '+' && w[9][0] == '+') {
    startSent_ = true;
    Send("start");
  } else if (kind == "start" && w.size() >= 5) {
    OnStart(line, w);
  } else if (kind == "live") {
    OnLive();
  } else if (kind == "mv" && playing_ && w.size() >= 5) {
    OnMove(w, line);
  } else if (kind == "rej") {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Rejected;
  }
  MaybeMove();
}

void TLoadClient::OnRoom(const std::vector<std::string_view>& w) {
  seat_ = Int(w, 2, -1);
  const bool first = code_.empty();
  code_ = std::string(w[1]);
  token_ = std::string(w[4]);
  if (retries_ > 0) ++shared_.Rejoined;
  retries_ = 0;
  // Both of a pair run on one io thread: the partner can be called directly.
  const auto partner = partner_.lock();
  if (host_ && partner && first) partner->JoinCode(code_);
}

// The same start again is a rejoin's replay: the moves seen before it must
// come back unchanged.
void TLoadClient::OnStart(std::string_view line, const std::vector<std::string_view>& w) {
  if (line == startLine_) {
    before_ = std::move(seen_);
  } else {
    before_.clear();
    sent_.clear();
  }
  seen_.clear();
  startLine_ = std::string(line);
  live_ = false;
  game_.NewGame(Int(w, 2, 2), Int(w, 3, 0) == 1, (Int(w, 4, 0) & 1) ? 61 : 121, Int(w, 1, 1));
  game_.Muggins = (Int(w, 4, 0) & 2) != 0;
  nextSeq_ = 0;
  sentFor_ = -1;
  playing_ = true;
  if (!everStarted_ && host_) ++shared_.Playing;
  everStarted_ = true;
}

void TLoadClient::OnLive() {
  live_ = true;
  if (seen_.size() < before_.size()) {
    std::lock_guard lock(stats_.Mutex);
    stats_.Lost += before_.size() - seen_.size();
  }
  before_.clear();
  // A game that ended while this player was away is over on arrival.
  if (playing_ && game_.IsOver()) GameOver();
}

void TLoadClient::OnMove(const std::vector<std::string_view>& w, std::string_view line) {
  // "mv SEQ SEAT MOVE... CHECK": the move's words as the client sends them.
  std::string text = "mv " + std::string(w[1]);
  for (std::size_t i = 3; i + 1 < w.size(); ++i) text.append(" ").append(w[i]);
  const server::TCommand c = server::ParseCommand(text);
  const int seat = Int(w, 2, -1);
  const auto at = static_cast<std::size_t>(nextSeq_);
  if (c.Kind != server::ckMove || c.Number != nextSeq_ || !game_.ApplyMove(seat, c.Move) ||
      (shared_.CheckValues && Int(w, w.size() - 1, 0) != game_.StateHash())) {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Mismatched;
    playing_ = false;
    return;
  }
  ++nextSeq_;
  seen_.emplace_back(line);
  const bool lost = at < before_.size() && before_[at] != line;
  // (The server itself moves the show on, for a seat too, while nobody is
  // connected: a "k" of one's own seat need not have been sent.)
  const bool notSent = seat == seat_ && c.Move.Kind != mkContinue &&
                       (at >= sent_.size() || sent_[at] != server::MoveText(c.Move));
  const bool resumed = live_ && awaitingResume_;
  if (lost || notSent || resumed) Noted(lost, notSent, resumed);
  TLoadRoom& room = *room_;
  if (live_ && c.Number == room.Seq && ++room.Seen == 2 && shared_.Measuring) {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - room.SentAt);
    std::lock_guard lock(stats_.Mutex);
    stats_.Micros.push_back(static_cast<uint32_t>(us.count()));
    ++stats_.Moves;
  }
  if (game_.IsOver() && live_) GameOver();
}

void TLoadClient::NoteRefusal(std::string_view line) {
  const std::string kind = RefusalKind(line);
  std::lock_guard lock(stats_.Mutex);
  if (stats_.Refusals.size() < MaxRefusalTexts || stats_.Refusals.count(kind)) {
    ++stats_.Refusals[kind];
  } else {
    ++stats_.Refusals["(other texts)"];
  }
}

void TLoadClient::Noted(bool lost, bool notSent, bool resumed) {
  std::lock_guard lock(stats_.Mutex);
  stats_.Lost += lost;
  stats_.NotSent += notSent;
  if (resumed) {
    awaitingResume_ = false;
    const int64_t ns = TClock::now().time_since_epoch().count() - shared_.KilledAtNs;
    stats_.ResumeMillis.push_back(static_cast<uint32_t>(ns / 1000000));
  }
}

void TLoadClient::GameOver() {
  playing_ = false;
  if (!host_) return;
  {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Games;
    stats_.InterruptedFinished += room_->InPlayAtEvent;
  }
  room_->InPlayAtEvent = false;
  interrupted_ = false;
  if (!shared_.Stopping) Send("rematch");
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
  if (shared_.ThinkMax.count() == 0) return SendMove();
  // A person thinks, then plays: the move is due then whatever the tool
  // is doing, and how late the timer fires shows whether it keeps up.
  std::uniform_int_distribution<long> pick(shared_.ThinkMin.count(), shared_.ThinkMax.count());
  const auto due = TClock::now() + std::chrono::milliseconds(pick(rng_));
  think_.expires_at(due);
  think_.async_wait([self = std::static_pointer_cast<TLoadClient>(shared_from_this()),
                     due](const boost::system::error_code& ec) {
    if (ec || self->Done()) return;
    if (self->shared_.Measuring) {
      const auto lag = std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - due);
      std::lock_guard lock(self->stats_.Mutex);
      self->stats_.LagMicros.push_back(static_cast<uint32_t>(lag.count()));
    }
    self->SendMove();
  });
}

void TLoadClient::SendMove() {
  if (Done() || !playing_ || !live_ || sentFor_ != nextSeq_) return;
  TCribMove move;
  if (!ChooseMove(move)) return;
  room_->Seq = nextSeq_;
  room_->SentAt = TClock::now();
  room_->Seen = 0;
  const std::string text = server::MoveText(move);
  if (sent_.size() <= static_cast<std::size_t>(nextSeq_)) sent_.resize(nextSeq_ + 1);
  sent_[nextSeq_] = text;
  Send("mv " + std::to_string(nextSeq_) + " " + text);
}

}  // namespace pegloft::load
