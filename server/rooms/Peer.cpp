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
// A connection that keeps flooding after its warning is closed.
constexpr int MaxDroppedInARow = 200;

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

TTokenBucket::TTokenBucket(double perSecond, double burst)
    : perSecond_(perSecond), burst_(burst), tokens_(burst), last_(TClock::now()) {}

bool TTokenBucket::Take(TClock::time_point now) {
  const double seconds = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  tokens_ = std::min(burst_, tokens_ + std::max(0.0, seconds) * perSecond_);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

TPeer::TPeer(TLobby& lobby, TFameDesk& fame, TRoomHost& host, const TPeerLimits& limits)
    : lobby_(lobby),
      fame_(fame),
      host_(host),
      messages_(limits.MessagesPerSecond, limits.MessageBurst),
      chat_(limits.ChatPerSecond, limits.ChatBurst) {}

void TPeer::Send(const TMemberPtr& self, std::string text) {
  self->Send(MakeLine(std::move(text)));
}

TPeerNext TPeer::HandleLine(std::string_view line, const TMemberPtr& self) {
  if (!messages_.Take(TClock::now())) {
    if (dropped_++ == 0) Send(self, "err You are sending too much too fast: slow down.");
    // A dropped move is refused, so that the player may send it again.
    if (line.starts_with("mv ")) Send(self, "rej");
    return dropped_ > MaxDroppedInARow ? TPeerNext::Close : TPeerNext::Continue;
  }
  dropped_ = 0;
  const TCommand c = ParseCommand(line);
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
      const auto room = lobby_.Create(TRoomConfig{});
      if (!room) return Send(self, "err The server has no room for another game: try later.");
      return Enter(room, self, "", false);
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
  const auto room = lobby_.Create(config);
  if (!room) return Send(self, "err The server has no room for another game: try later.");
  Enter(room, self, "", false);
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
  const TFameAnswer answer =
      fame_.Submit(proof_, proofTooLong_, CleanName(name), std::time(nullptr));
  proof_.clear();
  proofTooLong_ = false;
  if (!answer.Ok) {
    Send(self, "perfect err " + answer.Reason);
    return;
  }
  if (answer.Added) host_.Log("hall of fame: entry " + std::to_string(answer.Rank) + " added");
  Send(self, "perfect ok " + std::to_string(answer.Rank));
}

}  // namespace pegloft::server
