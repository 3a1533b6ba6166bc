// A room's journal: what the room writes (its seats and settings, each
// game's start and every move), the lines that wait for it, and the room
// read back from it after a restart.
#include "server/rooms/ServerRandom.h"
#include "server/rooms/ServerRoom.h"

namespace pegloft::server {

namespace {

// "room" entries a game may gather (seats given up, changed between games)
// before the room writes itself out afresh and the older entries go.
constexpr int RoomsBeforeCompact = 16;

std::string Num(int64_t v) { return std::to_string(v); }

bool SameGameSettings(const TRoomConfig& a, const TRoomConfig& b) {
  return a.Players == b.Players && a.Teams == b.Teams && a.Flags == b.Flags && a.Skill == b.Skill &&
         a.Timer == b.Timer;
}

}  // namespace

void TRoom::Write(std::string text) {
  if (!journal_ || fenced_) return;
  const int64_t seq = outbox_.Wrote();
  std::weak_ptr<TRoom> weak = weak_from_this();
  const bool queued = journal_->Append(code_, seq, std::move(text), [weak, seq](bool kept) {
    if (const auto room = weak.lock()) room->OnKept(seq, kept);
  });
  if (!queued) Fence();
}

void TRoom::OnKept(int64_t seq, bool kept) {
  std::lock_guard lock(mutex_);
  if (fenced_) return;
  if (!kept) return Fence();
  outbox_.Kept(seq, Sender());
}

// The journal refused an entry. What the room has not told yet must never
// be told, and without it the room cannot go on: it stops here. Its journal
// stays as it is (it may belong to somebody else now).
void TRoom::Fence() {
  fenced_ = true;
  closed_ = true;
  outbox_.Abandon();
  pending_.reset();
  if (timer_) timer_->Cancel();
  Log("the journal refused an entry; the room stops");
  Broadcast(MakeLine(
      "err This game could not be kept on the server, so it has stopped: please start a new "
      "one."));
}

TRoomRecord TRoom::Record() const {
  TRoomRecord r;
  r.Config = config_;
  r.HostSeat = hostSeat_;
  for (int s = 0; s < 4; ++s) {
    r.Seats[s].Kind = seats_[s].Kind;
    if (seats_[s].Kind != sePerson) continue;
    r.Seats[s].Name = seats_[s].Name;
    r.Seats[s].TokenHash = seats_[s].TokenHash;
  }
  return r;
}

// Writes the seats and settings when they changed. In the lobby the new
// entry is all the room needs; in a game it joins the moves.
void TRoom::SaveRoom() {
  if (!journal_) return;
  std::string text = RoomRecordText(Record());
  if (text == savedRoom_) return;
  if (status_ == rsLobby || ++roomsSinceCompact_ > RoomsBeforeCompact) return Compact();
  savedRoom_ = text;
  Write(std::move(text));
}

// Writes the room afresh (seats, the game's start, its moves) and lets the
// entries before go.
void TRoom::Compact() {
  if (!journal_) return;
  const int64_t first = outbox_.Written();
  savedRoom_ = RoomRecordText(Record());
  Write(savedRoom_);
  if (status_ != rsLobby) {
    Write(StartText(game_.Seed, config_));
    for (const TLine& line : history_) Write(line);
  }
  journal_->Trim(code_, first);
  roomsSinceCompact_ = 0;
}

bool TRoom::ApplyEntry(const TRoomEntry& e, std::string& why) {
  switch (e.Kind) {
    case ekRoom:
      if (status_ != rsLobby && !SameGameSettings(e.Room.Config, config_)) {
        why = "the settings changed during a game";
        return false;
      }
      config_ = e.Room.Config;
      hostSeat_ = e.Room.HostSeat;
      for (int s = 0; s < 4; ++s) {
        const TSeatRecord& r = e.Room.Seats[s];
        seats_[s] = TSeat{r.Kind, r.Name, {}, r.TokenHash, nullptr, TClock::now(), 0};
        if (status_ == rsPlaying && s < config_.Players && r.Kind == seEmpty) {
          why = "a seat of the game is empty";
          return false;
        }
      }
      return true;
    case ekStart:
      if (!SameGameSettings(e.Room.Config, config_)) {
        why = "the game's settings are not the room's";
        return false;
      }
      for (int s = 0; s < config_.Players; ++s) {
        if (seats_[s].Kind == seEmpty) {
          why = "a seat of the game is empty";
          return false;
        }
      }
      game_.NewGame(config_.Players, config_.Teams, (config_.Flags & 1) ? 61 : 121, e.Seed);
      game_.Muggins = (config_.Flags & 2) != 0;
      seq_ = 0;
      history_.clear();
      status_ = rsPlaying;
      return true;
    case ekMove:
      if (status_ != rsPlaying || e.Move.Seq != seq_) {
        why = "a move out of sequence";
        return false;
      }
      if (!game_.ApplyMove(e.Move.Seat, e.Move.Move)) {
        why = "move " + Num(seq_) + " does not apply";
        return false;
      }
      if (game_.StateHash() != e.Move.Check) {
        why = "move " + Num(seq_) + " does not give the check value it was relayed with";
        return false;
      }
      history_.push_back(MakeLine(MoveRecordLine(e.Move)));
      ++seq_;
      if (game_.IsOver()) status_ = rsOver;
      return true;
    default:
      why = "an entry does not read";
      return false;
  }
}

bool TRoom::Restore(const std::vector<TJournalEntry>& entries, std::string& why) {
  StartTimer();
  std::lock_guard lock(mutex_);
  if (entries.empty() || ParseRoomEntry(entries.front().Text).Kind != ekRoom) {
    why = "the journal does not begin with the room";
    return false;
  }
  for (const TJournalEntry& entry : entries) {
    const TRoomEntry e = ParseRoomEntry(entry.Text);
    if (!ApplyEntry(e, why)) {
      why = "entry " + Num(entry.Seq) + ": " + why;
      return false;
    }
    roomsSinceCompact_ = e.Kind == ekStart ? 0 : roomsSinceCompact_ + (e.Kind == ekRoom);
  }
  outbox_.Restored(entries.back().Seq + 1);
  savedRoom_ = RoomRecordText(Record());
  // The computers' choices need not repeat: a fresh generator will do.
  SetSeed(aiRng_, SecureSeed());
  static constexpr const char* Words[] = {"in the lobby", "playing", "over"};
  Log("restored " + std::string(Words[status_]) +
      (status_ == rsLobby ? "" : " after " + Num(seq_) + " moves"));
  Advance();
  return true;
}

}  // namespace pegloft::server
