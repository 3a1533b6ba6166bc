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

}  // namespace

// A crowd comes from many addresses: 127.0.0.2, 127.0.0.3, ...
TLoadClient::TLoadClient(net::io_context& ioc, TLoadShared& shared, TThreadStats& stats, int index,
                         std::shared_ptr<TLoadRoom> room)
    : TWsClient(ioc, 2 + index % shared.Addresses, shared.Port),
      think_(ioc),
      shared_(shared),
      stats_(stats),
      index_(index),
      room_(std::move(room)),
      rng_(static_cast<unsigned>(index) * 2654435761u + 1),
      host_(index % 2 == 0) {}

void TLoadClient::OnOpen() { Send("hello 101 0.1.0 Load" + std::to_string(index_)); }

void TLoadClient::OnEnd(bool opened) {
  think_.cancel();
  (opened ? shared_.Closed : shared_.Failed)++;
}

void TLoadClient::Finish() {
  think_.cancel();
  Stop();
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
  if (kind == "ok") {
    greeted_ = true;
    ++shared_.Connected;
    if (host_) {
      Send("create");
    } else if (!pendingCode_.empty()) {
      Send("join " + pendingCode_);
    }
  } else if (kind == "room" && w.size() >= 3) {
    seat_ = Int(w, 2, -1);
    // Both of a pair run on one io thread: the partner can be called directly.
    const auto partner = partner_.lock();
    if (host_ && partner) partner->JoinCode(std::string(w[1]));
  } else if (kind == "lobby" && host_ && !startSent_ && w.size() >= 12 && w[7] == "lobby" &&
             w[8][0] == '+' && w[9][0] == '+') {
    startSent_ = true;
    Send("start");
  } else if (kind == "start" && w.size() >= 5) {
    game_.NewGame(Int(w, 2, 2), Int(w, 3, 0) == 1, (Int(w, 4, 0) & 1) ? 61 : 121, Int(w, 1, 1));
    game_.Muggins = (Int(w, 4, 0) & 2) != 0;
    nextSeq_ = 0;
    sentFor_ = -1;
    playing_ = true;
    if (!everStarted_ && host_) ++shared_.Playing;
    everStarted_ = true;
  } else if (kind == "mv" && playing_ && w.size() >= 5) {
    OnMove(w);
  } else if (kind == "rej") {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Rejected;
  }
  MaybeMove();
}

void TLoadClient::OnMove(const std::vector<std::string_view>& w) {
  // "mv SEQ SEAT MOVE... CHECK": the move's words as the client sends them.
  std::string text = "mv " + std::string(w[1]);
  for (std::size_t i = 3; i + 1 < w.size(); ++i) text.append(" ").append(w[i]);
  const server::TCommand c = server::ParseCommand(text);
  const int seat = Int(w, 2, -1);
  if (c.Kind != server::ckMove || c.Number != nextSeq_ || !game_.ApplyMove(seat, c.Move) ||
      (shared_.CheckValues && Int(w, w.size() - 1, 0) != game_.StateHash())) {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Mismatched;
    playing_ = false;
    return;
  }
  ++nextSeq_;
  TLoadRoom& room = *room_;
  if (c.Number == room.Seq && ++room.Seen == 2 && shared_.Measuring) {
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(TClock::now() - room.SentAt);
    std::lock_guard lock(stats_.Mutex);
    stats_.Micros.push_back(static_cast<uint32_t>(us.count()));
    ++stats_.Moves;
  }
  if (!game_.IsOver()) return;
  playing_ = false;
  if (!host_) return;
  {
    std::lock_guard lock(stats_.Mutex);
    ++stats_.Games;
  }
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
  if (!playing_ || shared_.Stopping || sentFor_ == nextSeq_ || game_.IsOver() ||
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
  if (Done() || !playing_ || sentFor_ != nextSeq_) return;
  TCribMove move;
  if (!ChooseMove(move)) return;
  room_->Seq = nextSeq_;
  room_->SentAt = TClock::now();
  room_->Seen = 0;
  Send("mv " + std::to_string(nextSeq_) + " " + server::MoveText(move));
}

}  // namespace pegloft::load
