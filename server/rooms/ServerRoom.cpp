/*
 * Runs a room under one lock: public operations change seats, spectators or the game, queue the
 * resulting lines in outbox_, and mostly end by calling Advance. Advance works out which seat the
 * game waits for and arms the timer when the server may have to act itself; Wake then makes that
 * move and calls Advance again. People's moves and the server's own both pass through
 * ApplyAndRelay, which extends history_, the journal and the broadcast together. The private
 * helpers take no lock, so their callers must already hold mutex_. Init must run once a shared_ptr
 * owns the room, since the timer needs a weak pointer to it.
 */
#include "server/rooms/ServerRoom.h"

#include <algorithm>

#include "server/crypto/Sha256.h"
#include "server/rooms/RoomSettings.h"
#include "server/rooms/ServerRandom.h"

namespace pegloft::server {

namespace {

// Indexed by the enum's value, so the words must stay in the order of TRoomStatus.
const char* StatusWord(TRoomStatus status) {
  static constexpr const char* Words[] = {"lobby", "playing", "over"};
  return Words[status];
}

std::string Num(int v) { return std::to_string(v); }

}  // namespace

TRoom::TRoom(std::string code, const TRoomConfig& config, TRoomHost& host)
    : code_(std::move(code)), host_(host), journal_(host.Journal()), config_(config) {}

// The room owns the timer, so a callback holding a shared_ptr would keep the room alive for ever.
// The weak pointer lets the room go, and locking it keeps the room alive for the length of Wake.
void TRoom::StartTimer() {
  std::weak_ptr<TRoom> weak = weak_from_this();
  timer_ = host_.MakeTimer([weak] {
    if (const auto room = weak.lock()) room->Wake();
  });
}

void TRoom::Init() {
  StartTimer();
  std::lock_guard lock(mutex_);
  SaveRoom();
}

// --- Who is who ---

int TRoom::SeatOf(const TMemberPtr& member) const {
  // Compares connections, not names. The member must not be null: an away person's seat holds a
  // null Member and would match.
  for (int s = 0; s < 4; ++s)
    if (seats_[s].Kind == sePerson && seats_[s].Member == member) return s;
  return -1;
}

int TRoom::SpectatorOf(const TMemberPtr& member) const {
  for (std::size_t i = 0; i < spectators_.size(); ++i)
    if (spectators_[i].Member == member) return static_cast<int>(i);
  return -1;
}

bool TRoom::IsHost(const TMemberPtr& member) const {
  // Without the first test a spectator (seat -1) would pass for the host of a room that has none
  // (hostSeat_ -1).
  return hostSeat_ >= 0 && SeatOf(member) == hostSeat_;
}

bool TRoom::AnyoneConnectedSeated() const {
  return std::any_of(seats_.begin(), seats_.end(),
                     [](const TSeat& s) { return s.Kind == sePerson && s.Member; });
}

TRoom::TSeat TRoom::PersonSeat(const std::string& name, const TMemberPtr& member) {
  // Since is the next serial, so broadcasts made before this moment are not owed to the new
  // connection.
  TSeat seat{sePerson, name, SecureToken(), {}, member, {}, outbox_.NextSerial()};
  seat.TokenHash = Sha256Hex(seat.Token);
  return seat;
}

// Removes the member from whatever place it has here, freeing the seat.
void TRoom::Detach(const TMemberPtr& member) {
  const int seat = SeatOf(member);
  if (seat >= 0) {
    // Clearing the whole seat also drops its token hash, so the old token cannot claim it back.
    // During a game the seat must not stay empty, so a computer plays on from here.
    seats_[seat] = TSeat{};
    if (status_ == rsPlaying) seats_[seat].Kind = seComputer;
    // Runs after the seat is cleared, so the leaver cannot be picked again.
    if (hostSeat_ == seat) PassHost();
  }
  const int spectator = SpectatorOf(member);
  if (spectator >= 0) spectators_.erase(spectators_.begin() + spectator);
}

// The host's role goes to the lowest connected person, else the lowest
// person at all; the new host hears it in a fresh "room" line.
void TRoom::PassHost() {
  hostSeat_ = -1;
  // The first pass accepts only connected people, the second anyone. With seat 0 away and seat 2
  // connected, seat 2 becomes host; with both away, seat 0 does.
  for (int pass = 0; pass < 2 && hostSeat_ < 0; ++pass) {
    for (int s = 0; s < 4 && hostSeat_ < 0; ++s)
      if (IsPerson(s) && (pass == 1 || seats_[s].Member)) hostSeat_ = s;
  }
  // An away host is told nothing now; the "room" line in its welcome carries the role when it
  // rejoins.
  if (hostSeat_ >= 0 && seats_[hostSeat_].Member) {
    Tell(seats_[hostSeat_].Member, RoomLine(hostSeat_));
  }
}

// True means the member has already been sent the error and the caller must simply return.
bool TRoom::RefuseUnlessHost(const TMemberPtr& member, const char* what) {
  if (RefuseIfClosed(member)) return true;
  if (IsHost(member)) return false;
  SendError(member, std::string("Only the host can ") + what + ".");
  return true;
}

bool TRoom::RefuseIfClosed(const TMemberPtr& member) {
  if (!closed_) return false;
  SendError(member, "Room " + code_ + " has closed.");
  return true;
}

// --- Lines ---

std::string TRoom::RoomLine(int seat) const {
  // A spectator's -1 would equal hostSeat_ in a room without a host, hence the first test.
  const bool host = seat >= 0 && seat == hostSeat_;
  return "room " + code_ + " " + Num(seat) + " " + (host ? "1" : "0") + " " +
         (seat >= 0 ? seats_[seat].Token : "-");
}

std::string TRoom::LobbyLine() const {
  std::string line = "lobby " + Num(config_.Players) + " " + (config_.Teams ? "1" : "0") + " " +
                     Num(config_.Flags) + " " + Num(config_.Skill) + " " + Num(config_.Timer) +
                     " " + (config_.Public ? "1" : "0") + " " + StatusWord(status_);
  // Always four seat fields, whatever the number of players. In a two-player game with Ann
  // connected against a computer they read "+Ann _ # #"; if Ann's connection drops, "~Ann _ # #".
  for (int s = 0; s < 4; ++s) {
    const TSeat& seat = seats_[s];
    if (s >= config_.Players || seat.Kind == seEmpty) {
      line += " #";
    } else if (seat.Kind == seComputer) {
      line += " _";
    } else {
      line += (seat.Member ? " +" : " ~") + seat.Name;
    }
  }
  return line + " " + Num(static_cast<int>(spectators_.size()));
}

std::string TRoom::LiveLine() const { return "live " + Num(game_.StateHash()); }

// What a member needs on arrival: its place, the room, and a game in
// progress (or just finished) from its first move on.
void TRoom::SendWelcome(const TMemberPtr& member, int seat) {
  Tell(member, RoomLine(seat));
  Tell(member, LobbyLine());
  if (status_ == rsLobby) return;
  // The order matters to a reader replaying the game: the start line, the moves from history_ in
  // turn, then the hash of the state they lead to. After a finished game the winner follows.
  Tell(member, StartText(game_.Seed, config_));
  for (const TLine& line : history_) outbox_.Post(TOutLine{0, 0, member, nullptr, line}, Sender());
  Tell(member, LiveLine());
  if (status_ == rsOver) Tell(member, "over " + Num(game_.Winner));
}

void TRoom::Tell(const TMemberPtr& member, std::string text) {
  outbox_.Post(TOutLine{0, 0, member, nullptr, MakeLine(std::move(text))}, Sender());
}

void TRoom::Broadcast(TLine line, const TMemberPtr& except) {
  outbox_.Post(TOutLine{0, 0, nullptr, except, std::move(line)}, Sender());
}

void TRoom::Deliver(const TOutLine& out) const {
  // A line to one member skips the Since test, so a welcome reaches somebody who has only just
  // arrived.
  if (out.To) return out.To->Send(out.Line);
  // Whoever arrived after the line was made has it in their welcome.
  const auto owed = [&](const TMemberPtr& m, uint64_t since) {
    return m && m != out.Except && since <= out.Serial;
  };
  // Seats are looked up at delivery, not when the line was made, so away people (null Member) are
  // passed over.
  for (const TSeat& seat : seats_)
    if (seat.Kind == sePerson && owed(seat.Member, seat.Since)) seat.Member->Send(out.Line);
  for (const TSpectator& s : spectators_)
    if (owed(s.Member, s.Since)) s.Member->Send(out.Line);
}

void TRoom::BroadcastLobby(const TMemberPtr& except) { Broadcast(MakeLine(LobbyLine()), except); }

void TRoom::SendError(const TMemberPtr& member, const std::string& text) {
  Tell(member, "err " + text);
}

void TRoom::Log(const std::string& text) { host_.Log("room " + code_ + ": " + text); }

// --- Arriving, leaving, seats and settings ---

TEnterResult TRoom::Enter(const TMemberPtr& member, const std::string& name, std::string_view token,
                          bool watch) {
  std::lock_guard lock(mutex_);
  TEnterResult result;
  if (closed_) {
    result.Error = "Room " + code_ + " has closed.";
    return result;
  }
  // With a token the call either gives back that seat or fails; it never falls through to a new
  // seat or to watching.
  if (!token.empty()) {
    // Only the token's hash is kept: the whole token must hash to it.
    const std::string hash = Sha256Hex(token);
    int seat = -1;
    // Only people's seats count, so a seat that a computer has taken over is not given back.
    for (int s = 0; s < 4; ++s)
      if (IsPerson(s) && SameSecret(seats_[s].TokenHash, hash)) seat = s;
    if (seat < 0) {
      result.Error = "Your seat in room " + code_ + " is gone: join the room again.";
      return result;
    }
    // The same connection presenting its token again changes nothing and just gets a fresh
    // welcome.
    if (seats_[seat].Member != member) {
      if (seats_[seat].Member) {
        // Must come before s.Member is overwritten. Afterwards the old connection has no place
        // here, so its later Disconnect finds neither seat nor spectator and cannot mark the seat
        // away.
        Tell(seats_[seat].Member, "replaced");
        Log("seat " + Num(seat) + " taken over by connection " + Num(member->Id()));
      }
      // Somebody who was watching gives up that place, or each broadcast would reach them twice.
      const int other = SpectatorOf(member);
      if (other >= 0) spectators_.erase(spectators_.begin() + other);
      TSeat& s = seats_[seat];
      s.Member = member;
      s.Name = name;
      // After a restart only the hash is known, so the token just shown is kept for RoomLine to
      // send.
      s.Token = std::string(token);
      s.Since = outbox_.NextSerial();
      Log("seat " + Num(seat) + " rejoined by connection " + Num(member->Id()));
    }
    SendWelcome(member, seat);
    // The member is left out because its welcome already holds the lobby line.
    BroadcastLobby(member);
    SaveRoom();
    // The seat may have been on the shorter away wait; this works out the wait again for a
    // connected person.
    Advance();
    return TEnterResult{true, seat, ""};
  }
  const int current = SeatOf(member);
  // Joining again keeps the seat, but a seated person who asks to watch goes on below and gives it
  // up.
  if (current >= 0 && !watch) {
    SendWelcome(member, current);
    return TEnterResult{true, current, ""};
  }
  int free = -1;
  // Seats are handed out only in the lobby. Once a game has started free stays -1, which makes the
  // newcomer a spectator.
  for (int s = 0; s < config_.Players && free < 0 && !watch && status_ == rsLobby; ++s)
    if (seats_[s].Kind == seEmpty) free = s;
  // Somebody already watching needs no extra place, so the limit does not apply to them. Testing
  // before Detach means a refusal costs a seated person nothing.
  if (free < 0 && SpectatorOf(member) < 0 &&
      static_cast<int>(spectators_.size()) >= MaxSpectators) {
    result.Error = "Room " + code_ + " has as many watchers as it can take.";
    return result;
  }
  // The old place goes first, so a member never holds two.
  Detach(member);
  if (free >= 0) {
    seats_[free] = PersonSeat(name, member);
    if (hostSeat_ < 0) hostSeat_ = free;
    Log("connection " + Num(member->Id()) + " takes seat " + Num(free));
  } else {
    spectators_.push_back(TSpectator{member, name, outbox_.NextSerial()});
    Log("connection " + Num(member->Id()) + " watches");
  }
  SendWelcome(member, free);
  BroadcastLobby(member);
  SaveRoom();
  Advance();
  return TEnterResult{true, free, ""};
}

void TRoom::Leave(const TMemberPtr& member) {
  std::lock_guard lock(mutex_);
  // Read before Detach, which forgets it, for the log line below.
  const int seat = SeatOf(member);
  if (seat < 0 && SpectatorOf(member) < 0) return;
  Detach(member);
  Log("connection " + Num(member->Id()) + " leaves" +
      (seat >= 0 ? " seat " + Num(seat) : std::string()));
  BroadcastLobby();
  SaveRoom();
  Advance();
}

void TRoom::Disconnect(const TMemberPtr& member) {
  std::lock_guard lock(mutex_);
  const int seat = SeatOf(member);
  if (seat >= 0) {
    // Kind, name and token hash stay, so the token still opens the seat. hostSeat_ is not touched
    // either: an away host keeps the role.
    seats_[seat].Member = nullptr;
    // CloseIfAbandoned measures the grace from this moment.
    seats_[seat].AwaySince = TClock::now();
    Log("seat " + Num(seat) + " is away");
  } else {
    const int spectator = SpectatorOf(member);
    if (spectator < 0) return;
    spectators_.erase(spectators_.begin() + spectator);
  }
  BroadcastLobby();
  // If the game is waiting for this seat, the away wait now applies.
  Advance();
}

void TRoom::TakeSeat(const TMemberPtr& member, int seat) {
  std::lock_guard lock(mutex_);
  const int current = SeatOf(member);
  if (current < 0 && SpectatorOf(member) < 0) return;
  if (RefuseIfClosed(member)) return;
  if (status_ == rsPlaying) return SendError(member, "Seats change only between games.");
  // Players count seats from 1, as the game's screens show them.
  if (seat < 0 || seat >= config_.Players) {
    return SendError(member, "This game has no seat " + Num(seat + 1) + ".");
  }
  if (seat == current) return;
  // Only a person blocks the move: after a finished game a computer's seat may be taken over.
  if (IsPerson(seat)) return SendError(member, "Seat " + Num(seat + 1) + " is taken.");
  if (current >= 0) {
    // The token and Since travel with the person, so the token they hold opens the new seat.
    seats_[seat] = std::move(seats_[current]);
    seats_[current] = TSeat{};
    if (hostSeat_ == current) hostSeat_ = seat;
  } else {
    const int spectator = SpectatorOf(member);
    seats_[seat] = PersonSeat(spectators_[spectator].Name, member);
    // No welcome is sent here, so broadcasts still queued must stay owed. PersonSeat's fresh Since
    // would make Deliver skip them.
    seats_[seat].Since = spectators_[spectator].Since;
    spectators_.erase(spectators_.begin() + spectator);
    if (hostSeat_ < 0) hostSeat_ = seat;
  }
  Tell(member, RoomLine(seat));
  BroadcastLobby();
  SaveRoom();
}

void TRoom::Configure(const TMemberPtr& member, const TRoomConfig& config) {
  std::lock_guard lock(mutex_);
  if (RefuseUnlessHost(member, "change the settings")) return;
  if (status_ != rsLobby) return SendError(member, "Settings change only in the lobby.");
  if (const char* problem = SettingsProblem(config)) return SendError(member, problem);
  // Checked before anything is assigned, so a refusal leaves the old settings whole. Going from
  // four players to two needs seats 2 and 3 free of people, away ones included.
  for (int s = config.Players; s < 4; ++s) {
    if (IsPerson(s)) {
      return SendError(member, "Seat " + Num(s + 1) + " is taken: that player must move first.");
    }
  }
  config_ = config;
  for (int s = config.Players; s < 4; ++s) seats_[s] = TSeat{};
  BroadcastLobby();
  SaveRoom();
}

void TRoom::Start(const TMemberPtr& member) {
  std::lock_guard lock(mutex_);
  if (RefuseUnlessHost(member, "start the game")) return;
  if (status_ != rsLobby) return SendError(member, "The game has already started.");
  BeginGame();
}

void TRoom::Rematch(const TMemberPtr& member) {
  std::lock_guard lock(mutex_);
  if (RefuseUnlessHost(member, "ask for a rematch")) return;
  if (status_ != rsOver) return SendError(member, "A rematch can start once the game is over.");
  BeginGame();
}

void TRoom::Say(const TMemberPtr& member, const std::string& text) {
  std::lock_guard lock(mutex_);
  const int seat = SeatOf(member);
  const int spectator = SpectatorOf(member);
  if (seat < 0 && spectator < 0) return;
  if (RefuseIfClosed(member)) return;
  const std::string& name = seat >= 0 ? seats_[seat].Name : spectators_[spectator].Name;
  // Spectators speak as seat -1, for example "chat -1 Ann hello".
  Broadcast(MakeLine("chat " + Num(seat) + " " + name + " " + text));
}

TRoomSummary TRoom::Summary() const {
  std::lock_guard lock(mutex_);
  TRoomSummary s;
  s.Code = code_;
  s.Status = status_;
  s.Players = config_.Players;
  s.Watching = static_cast<int>(spectators_.size());
  s.Timer = config_.Timer;
  s.Public = config_.Public && !closed_;
  for (int i = 0; i < config_.Players; ++i) {
    if (IsPerson(i)) ++s.Seated;
    if (seats_[i].Kind == seEmpty && status_ == rsLobby) s.FreeSeat = true;
  }
  s.HostName = hostSeat_ >= 0 ? seats_[hostSeat_].Name : "-";
  return s;
}

bool TRoom::CloseIfAbandoned(TClock::time_point now, std::chrono::milliseconds grace,
                             std::chrono::milliseconds unstartedGrace) {
  std::lock_guard lock(mutex_);
  if (closed_) return true;
  // A single watcher keeps the room open, whatever the state of the seats.
  if (!spectators_.empty()) return false;
  // A room whose game never started holds nothing worth a long wait.
  const auto wait = status_ == rsLobby ? unstartedGrace : grace;
  for (const TSeat& seat : seats_) {
    if (seat.Kind != sePerson) continue;
    // One person connected, or away for less than the wait, is enough to keep the room: with a
    // wait of ten minutes, nine minutes away still counts. Computer seats were skipped above.
    if (seat.Member || now - seat.AwaySince < wait) return false;
  }
  closed_ = true;
  if (timer_) timer_->Cancel();
  // A game nobody will come back to needs no journal.
  if (journal_) journal_->Remove(code_);
  Log("closed");
  return true;
}

void TRoom::DropEveryone() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  // Connections hold the room and the room holds them, so these pointers must go for either to be
  // freed.
  for (TSeat& seat : seats_) seat.Member = nullptr;
  spectators_.clear();
  // A wake-up already on its way finds nothing pending and returns.
  pending_.reset();
  outbox_.Abandon();
  if (timer_) timer_->Cancel();
}

// --- The referee ---

void TRoom::BeginGame() {
  // Serves both the first game and a rematch, so people and computers already seated stay where
  // they are and only the gaps are filled.
  for (int s = 0; s < 4; ++s) {
    if (s >= config_.Players) {
      seats_[s] = TSeat{};
    } else if (seats_[s].Kind == seEmpty) {
      seats_[s].Kind = seComputer;
    }
  }
  // Flags is a set of bits: 1 plays to 61 instead of 121, 2 turns muggins on. Flags 3 is a game to
  // 61 with muggins.
  const bool to61 = (config_.Flags & 1) != 0;
  game_.NewGame(config_.Players, config_.Teams, to61 ? 61 : 121, SecureSeed());
  game_.Muggins = (config_.Flags & 2) != 0;
  // The computers draw from a seed of their own, apart from the one passed to StartText.
  SetSeed(aiRng_, SecureSeed());
  host_.GameDealt(
      TRecordHeader{game_.Seed, game_.Players, game_.Teams, game_.Target, game_.Muggins});
  seq_ = 0;
  history_.clear();
  pending_.reset();
  // No move has number -1, so the first timed turn is sure to get its "clock" line.
  clockSeq_ = -1;
  // Set before LobbyLine and Advance run, as both read it.
  status_ = rsPlaying;
  Compact();
  Log("game " + Num(game_.Seed) + " starts");
  Broadcast(MakeLine(StartText(game_.Seed, config_)));
  Broadcast(MakeLine(LiveLine()));
  BroadcastLobby();
  Advance();
}

void TRoom::Move(const TMemberPtr& member, int seq, const TCribMove& move) {
  std::lock_guard lock(mutex_);
  const int seat = SeatOf(member);
  // seq must be the number of the next move. If seq_ is 12 and a move numbered 12 arrives twice,
  // the first makes it 13 and the second is refused. ApplyAndRelay stands last because it changes
  // the game.
  if (closed_ || status_ != rsPlaying || seat < 0 || seq != seq_ || !ApplyAndRelay(seat, move)) {
    Tell(member, "rej");
    return;
  }
  Advance();
}

void TRoom::Reject(const TMemberPtr& member) {
  std::lock_guard lock(mutex_);
  Tell(member, "rej");
}

// The move is written to the journal first; its line leaves once kept.
bool TRoom::ApplyAndRelay(int seat, const TCribMove& move) {
  // An illegal move stops here, before anything is recorded or sent.
  if (!game_.ApplyMove(seat, move)) return false;
  // The record pairs the move's own number, taken before seq_ grows, with the hash of the state
  // after it.
  history_.push_back(MakeLine(MoveRecordLine(TMoveRecord{seq_, seat, move, game_.StateHash()})));
  ++seq_;
  Write(history_.back());
  Broadcast(history_.back());
  if (game_.IsOver()) {
    // With the status changed, the caller's Advance arms nothing more.
    status_ = rsOver;
    pending_.reset();
    timer_->Cancel();
    Broadcast(MakeLine("over " + Num(game_.Winner)));
    BroadcastLobby();
    Log("game over after " + Num(seq_) + " moves, side " + Num(game_.Winner) + " wins");
  }
  return true;
}

// The seat the game waits for now. In the discard a computer seat that has
// not discarded goes first; at the show, once a hand is counted, any
// connected person may move it on (the hand's owner if connected).
int TRoom::DueSeat() const {
  switch (game_.Phase) {
    case phDiscard:
      // A computer need not wait for people who are still choosing their discards.
      for (int s = 0; s < game_.Players; ++s)
        if (game_.CanDiscard(s) && !IsPerson(s)) return s;
      return game_.WhoseTurn();
    case phShow: {
      const bool claimDue = game_.Muggins && game_.Claimed < 0;
      // A claim or an open muggins call belongs to a particular seat, so nobody else may stand in
      // for it.
      if (claimDue || game_.MugginsOpen()) return game_.WhoseTurn();
      const int owner = game_.ShowSeat;
      if (IsPerson(owner) && seats_[owner].Member) return owner;
      for (int s = 0; s < game_.Players; ++s)
        if (IsPerson(s) && seats_[s].Member) return s;
      // With nobody connected the owner is named all the same, and Advance moves the show on for
      // it.
      return owner;
    }
    default:
      return game_.WhoseTurn();
  }
}

// Arms the timer for whatever the server itself must do next: a computer
// seat's move after the computer delay, or a person's timeout.
void TRoom::Advance() {
  // Only an armed timer needs cancelling: that takes the reactor's shared
  // lock, too dear to pay on every move of a game between people.
  const bool armed = pending_.has_value();
  pending_.reset();
  // Before StartTimer has run there is nothing to arm.
  if (!timer_) return;
  if (armed) timer_->Cancel();
  if (status_ != rsPlaying) return;
  const int seat = DueSeat();
  // Once a hand is counted and no person is connected, the server moves on.
  const bool showOn =
      game_.Phase == phShow && !(game_.Muggins && game_.Claimed < 0) && !game_.MugginsOpen();
  if (!IsPerson(seat) || (showOn && !AnyoneConnectedSeated())) {
    // Not marked as a timeout, so Wake sends no "timeout" line, even when the show moves on for an
    // away person.
    Arm(seat, false, host_.ComputerDelay());
    return;
  }
  std::optional<std::chrono::milliseconds> wait;
  if (config_.Timer > 0) {
    wait = std::chrono::seconds(config_.Timer);
    // Advance also runs when people come and go. While the move number and seat are unchanged, the
    // clock is not announced again.
    if (clockSeq_ != seq_ || clockSeat_ != seat) {
      clockSeq_ = seq_;
      clockSeat_ = seat;
      Broadcast(MakeLine("clock " + Num(seat) + " " + Num(config_.Timer)));
    }
  }
  // An away person gets the shorter of the two waits. With a 60-second timer and an away wait of
  // 30 seconds that is 30; with no timer it is the away wait alone.
  if (!seats_[seat].Member) wait = std::min(wait.value_or(host_.AwayWait()), host_.AwayWait());
  // A connected person in a room without a timer may think as long as they like: nothing is armed.
  if (wait) Arm(seat, true, *wait);
}

void TRoom::Arm(int seat, bool timeout, std::chrono::milliseconds wait) {
  // The move number is kept so that Wake can tell when the game has moved on since.
  pending_ = TPending{seq_, seat, timeout, TClock::now() + wait};
  timer_->WakeAfter(wait);
}

// Also picks the move for a person whose time ran out, at the room's skill setting.
bool TRoom::ComputerMove(int seat, TCribMove& move) {
  return ChooseMoveFor(game_, seat, aiRng_, static_cast<TSkill>(config_.Skill), move);
}

void TRoom::Wake() {
  std::lock_guard lock(mutex_);
  // Drops a wake-up whose game has ended, whose wait was cancelled or whose move has since been
  // made.
  if (status_ != rsPlaying || !pending_ || pending_->Seq != seq_) return;
  // A wake-up that was already on its way when the timer was re-armed.
  const auto now = TClock::now();
  if (now < pending_->When) {
    // Rounded up: a remaining 0.4 ms cut down to 0 would wake too early again.
    timer_->WakeAfter(std::chrono::ceil<std::chrono::milliseconds>(pending_->When - now));
    return;
  }
  // Copied, because the reset below destroys the original. With pending_ empty, Advance does not
  // cancel a timer that has already fired.
  const TPending due = *pending_;
  pending_.reset();
  if (due.Timeout) {
    // Sent before the move, so clients learn why the seat's move was made for it.
    Broadcast(MakeLine("timeout " + Num(due.Seat)));
    Log("seat " + Num(due.Seat) + " ran out of time");
  }
  TCribMove move;
  if (!ComputerMove(due.Seat, move) || !ApplyAndRelay(due.Seat, move)) {
    Log("the computer found no move for seat " + Num(due.Seat));
    return;
  }
  Advance();
}

}  // namespace pegloft::server
