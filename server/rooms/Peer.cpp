#include "server/rooms/Peer.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "PegloftVersion.h"
#include "server/protocol/ServerLine.h"
#include "server/protocol/ServerText.h"

namespace pegloft::server {

namespace {

constexpr std::size_t MaxListedRooms = 50;
// A connection may overrun its rate by this many lines at once; the
// strikes come back at a tenth of the message rate, so one that keeps
// overrunning it is cut.
constexpr double MaxStrikes = 200;
// Answers to dropped lines: a few at once, then one a second.
constexpr double AnswersPerSecond = 1;
constexpr double AnswerBurst = 3;
// Chunks of a whole record as the client cuts it, and one more to tell a
// record that is too long; two records may come at once, one a minute after.
constexpr double RecordChunks = MaxRecordLength / 1200 + 2;

const char* StatusWord(TRoomStatus status) {
  static constexpr const char* Words[] = {"lobby", "playing", "over"};
  return Words[status];
}

// A room code as typed: letters and digits only, so it can be echoed.
bool PlausibleCode(std::string_view code) {
  return !code.empty() && code.size() <= 16 && std::all_of(code.begin(), code.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
  });
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

TPeer::TPeer(TLobby& lobby, TFameDesk& fame, TRoomHost& host, const TPeerLimits& limits,
             TAddressQuota& quota, std::string address)
    : lobby_(lobby),
      fame_(fame),
      host_(host),
      quota_(quota),
      address_(std::move(address)),
      messages_(limits.MessagesPerSecond, limits.MessageBurst),
      chunks_(RecordChunks / 60, 2 * RecordChunks),
      chat_(limits.ChatPerSecond, limits.ChatBurst),
      strikes_(limits.MessagesPerSecond / 10, MaxStrikes),
      answers_(AnswersPerSecond, AnswerBurst) {}

void TPeer::Send(const TMemberPtr& self, std::string text) {
  self->Send(MakeLine(std::move(text)));
}

TPeerNext TPeer::HandleLine(std::string_view line, const TMemberPtr& self) {
  const auto now = TClock::now();
  const TCommand c = ParseCommand(line);
  if (!(c.Kind == ckProofChunk ? chunks_ : messages_).Take(now)) return Dropped(c, self, now);
  warned_ = false;
  TPeerNext next = TPeerNext::Continue;
  switch (c.Kind) {
    case ckNone:
      break;
    case ckPing:
      // The answer lets a client tell a quiet room from a server that has
      // stopped answering.
      Send(self, "pong");
      break;
    case ckHello:
      Hello(c, self, next);
      break;
    default:
      if (!greeted_) {
        Send(self, "err Say hello first.");
      } else {
        InRoom(c, self);
      }
  }
  return next;
}

TPeerNext TPeer::Dropped(const TCommand& c, const TMemberPtr& self, TClock::time_point now) {
  if (c.Kind == ckProofChunk) proofLost_ = true;
  if (c.Kind == ckPerfect) {
    proof_.clear();
    proofTooLong_ = proofLost_ = false;
  }
  if (!strikes_.Take(now)) return TPeerNext::Cut;
  // A Hall of Fame entry is always answered, so that the player is not
  // left waiting; the strikes bound how often.
  if (c.Kind == ckPerfect) {
    Send(self, "perfect err it came faster than the server takes messages: try again later");
  }
  // A dropped move is refused, so that the player may send it again.
  const bool move = c.Kind == ckMove || c.Kind == ckBadMove;
  if ((warned_ && !move) || !answers_.Take(now)) return TPeerNext::Continue;
  if (!warned_) Send(self, "err You are sending too much too fast: slow down.");
  warned_ = true;
  if (move) Send(self, "rej");
  return TPeerNext::Continue;
}

void TPeer::Hello(const TCommand& c, const TMemberPtr& self, TPeerNext& next) {
  if (c.Number != ProtocolVersion) {
    Send(self, "reload " PEGLOFT_VERSION);
    next = TPeerNext::Close;
    return;
  }
  // A name holds for the rooms entered after it.
  name_ = CleanName(c.Rest);
  greeted_ = true;
  Send(self, "ok");
}

void TPeer::InRoom(const TCommand& c, const TMemberPtr& self) {
  switch (c.Kind) {
    case ckCreate: {
      LeaveRoom(self);
      const auto room = CreateRoom(TRoomConfig{}, self);
      if (room) Enter(room, self, "", false);
      return;
    }
    case ckQuick:
      return Quick(self);
    case ckRooms:
      return ListRooms(self);
    case ckJoin:
    case ckWatch:
      return JoinOrWatch(c.Word, c.Token, c.Kind == ckWatch, self);
    case ckProofChunk:
      if (proof_.size() + c.Rest.size() > MaxRecordLength) {
        proofTooLong_ = true;
      } else {
        proof_ += c.Rest;
      }
      return;
    case ckPerfect:
      return Perfect(c.Rest, self);
    default:
      break;
  }
  if (!room_) {
    return Send(self,
                c.Kind == ckMove || c.Kind == ckBadMove ? "rej" : "err You are not in a room.");
  }
  switch (c.Kind) {
    case ckSeat:
      return room_->TakeSeat(self, c.Number);
    case ckConfig:
      return room_->Configure(self, c.Config);
    case ckStart:
      return room_->Start(self);
    case ckRematch:
      return room_->Rematch(self);
    case ckLeave:
      return LeaveRoom(self);
    case ckSay: {
      const std::string text = CleanChat(c.Rest);
      if (text.empty()) return;
      if (!chat_.Take(TClock::now())) {
        return Send(self, "err You are chatting too fast: wait a few seconds.");
      }
      return room_->Say(self, text);
    }
    case ckMove:
      return room_->Move(self, c.Number, c.Move);
    case ckBadMove:
      return room_->Reject(self);
    default:
      return;
  }
}

void TPeer::Enter(const std::shared_ptr<TRoom>& room, const TMemberPtr& self,
                  std::string_view token, bool watch) {
  const TEnterResult result = room->Enter(self, name_, token, watch);
  if (!result.Ok) {
    Send(self, "err " + result.Error);
    return;
  }
  room_ = room;
}

void TPeer::LeaveRoom(const TMemberPtr& self) {
  if (!room_) return;
  room_->Leave(self);
  lobby_.Release(room_);
  room_.reset();
}

void TPeer::Closed(const TMemberPtr& self) {
  if (!room_) return;
  room_->Disconnect(self);
  lobby_.Release(room_);
  room_.reset();
}

// A free seat in a public room, else a new public room.
void TPeer::Quick(const TMemberPtr& self) {
  LeaveRoom(self);
  for (int attempt = 0; attempt < 3; ++attempt) {
    const auto room = lobby_.FindQuick();
    if (!room) break;
    const TEnterResult result = room->Enter(self, name_, "", false);
    if (result.Ok && result.Seat >= 0) {
      room_ = room;
      return;
    }
    // The seat went to somebody else meanwhile.
    if (result.Ok) room->Leave(self);
    lobby_.Release(room);
  }
  TRoomConfig config;
  config.Public = true;
  const auto room = CreateRoom(config, self);
  if (room) Enter(room, self, "", false);
}

// A new room, or null once the reason was sent.
std::shared_ptr<TRoom> TPeer::CreateRoom(const TRoomConfig& config, const TMemberPtr& self) {
  if (!quota_.Take(address_, TClock::now())) {
    Send(self, "err You are opening rooms too fast: wait a minute.");
    return nullptr;
  }
  auto room = lobby_.Create(config);
  if (!room) Send(self, "err The server has no room for another game: try later.");
  return room;
}

void TPeer::ListRooms(const TMemberPtr& self) {
  const auto rooms = lobby_.PublicRooms(MaxListedRooms);
  Send(self, "rooms " + std::to_string(rooms.size()));
  for (const TRoomSummary& r : rooms) {
    Send(self, "rl " + r.Code + " " + StatusWord(r.Status) + " " + std::to_string(r.Players) + " " +
                   std::to_string(r.Seated) + " " + std::to_string(r.Watching) + " " +
                   std::to_string(r.Timer) + " " + r.HostName);
  }
}

void TPeer::JoinOrWatch(std::string_view code, std::string_view token, bool watch,
                        const TMemberPtr& self) {
  if (!PlausibleCode(code)) return Send(self, "err There is no such room.");
  const auto room = lobby_.Find(code);
  if (!room) return Send(self, "err There is no room " + Upper(code) + ".");
  if (room != room_) LeaveRoom(self);
  Enter(room, self, token, watch);
}

void TPeer::Perfect(std::string_view name, const TMemberPtr& self) {
  const bool lost = proofLost_;
  const TFameAnswer answer =
      lost ? TFameAnswer{false, 0, "part of the record came faster than the server takes it"}
           : fame_.Submit(proof_, proofTooLong_, CleanName(name), std::time(nullptr));
  proof_.clear();
  proofTooLong_ = proofLost_ = false;
  if (!answer.Ok) {
    Send(self, "perfect err " + answer.Reason);
    return;
  }
  if (answer.Added) host_.Log("hall of fame: entry " + std::to_string(answer.Rank) + " added");
  Send(self, "perfect ok " + std::to_string(answer.Rank));
}

}  // namespace pegloft::server
