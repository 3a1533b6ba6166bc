// One room: its seats, settings, spectators and chat, and the referee of
// its game. Every public operation takes the room's own lock, so rooms never
// wait on each other; lines go out through each member's Send, in order,
// once the journal has kept what they tell (RoomOutbox).
#pragma once

#include <array>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ai/CribAI.h"
#include "rules/Crib.h"
#include "server/journal/Journal.h"
#include "server/protocol/ServerLine.h"
#include "server/rooms/RoomHost.h"
#include "server/rooms/RoomOutbox.h"
#include "server/rooms/RoomRecord.h"

namespace pegloft::server {

enum TRoomStatus { rsLobby, rsPlaying, rsOver };

constexpr int MaxSpectators = 64;

// What the public room list shows of a room.
struct TRoomSummary {
  std::string Code;
  TRoomStatus Status = rsLobby;
  int Players = 2;
  int Seated = 0;  // people in seats, away or not
  int Watching = 0;
  int Timer = 0;
  std::string HostName;
  bool Public = false;
  bool FreeSeat = false;  // in the lobby with an empty seat
};

// Seat taken by Enter: -1 a spectator; Ok false with Error when refused.
struct TEnterResult {
  bool Ok = false;
  int Seat = -1;
  std::string Error;
};

class TRoom : public std::enable_shared_from_this<TRoom> {
 public:
  TRoom(std::string code, const TRoomConfig& config, TRoomHost& host);
  // Creates the room's timer and starts its journal; called once, right
  // after construction.
  void Init();
  // Instead of Init: the room as its journal left it (a restart), with
  // everybody away and the computers and timers running again. False with
  // the reason when the entries do not make a room or a game does not
  // replay with the check values it was relayed with.
  bool Restore(const std::vector<TJournalEntry>& entries, std::string& why);

  const std::string& Code() const { return code_; }

  // Seats a person (an empty seat in the lobby, else a spectator), gives a
  // seat back to the holder of its token, or (watch) adds a spectator.
  TEnterResult Enter(const TMemberPtr& member, const std::string& name, std::string_view token,
                     bool watch);
  // The person gives up the seat (a computer takes it during a game).
  void Leave(const TMemberPtr& member);
  // The connection is gone: the seat is kept for its token.
  void Disconnect(const TMemberPtr& member);
  void TakeSeat(const TMemberPtr& member, int seat);
  void Configure(const TMemberPtr& member, const TRoomConfig& config);
  void Start(const TMemberPtr& member);
  void Rematch(const TMemberPtr& member);
  void Say(const TMemberPtr& member, const std::string& text);
  void Move(const TMemberPtr& member, int seq, const TCribMove& move);
  // Refuses a move that did not parse, if the member may move at all.
  void Reject(const TMemberPtr& member);

  TRoomSummary Summary() const;
  // Closes the room when nobody is connected and nobody is away for less
  // than grace (unstartedGrace before the first game); a closed room
  // refuses everybody. True when now closed.
  bool CloseIfAbandoned(TClock::time_point now, std::chrono::milliseconds grace,
                        std::chrono::milliseconds unstartedGrace);

  // The timer's wake-up: a computer's move, a timeout or the show moved on.
  void Wake();
  // At shutdown: closes the room and lets go of every connection, which
  // in turn holds the room. Its journal stays for the next start.
  void DropEveryone();

 private:
  struct TSeat {
    TSeatKind Kind = seEmpty;
    std::string Name;
    std::string Token;      // known while this process has seen it; never written down
    std::string TokenHash;  // what the journal keeps, and rejoins are checked against
    TMemberPtr Member;      // null while the person is away
    TClock::time_point AwaySince{};
    uint64_t Since = 0;  // the first line this connection is owed
  };
  struct TSpectator {
    TMemberPtr Member;
    std::string Name;
    uint64_t Since = 0;
  };
  struct TPending {
    int Seq = 0;
    int Seat = 0;
    bool Timeout = false;  // a person's time ran out (else a computer's move)
    TClock::time_point When{};
  };

  int SeatOf(const TMemberPtr& member) const;
  int SpectatorOf(const TMemberPtr& member) const;
  bool IsHost(const TMemberPtr& member) const;
  bool IsPerson(int seat) const { return seats_[seat].Kind == sePerson; }
  bool AnyoneConnectedSeated() const;
  void Detach(const TMemberPtr& member);
  void PassHost();
  bool RefuseUnlessHost(const TMemberPtr& member, const char* what);

  TSeat PersonSeat(const std::string& name, const TMemberPtr& member);
  std::string RoomLine(int seat) const;
  std::string LobbyLine() const;
  std::string LiveLine() const;
  void SendWelcome(const TMemberPtr& member, int seat);
  void Tell(const TMemberPtr& member, std::string text);
  void Broadcast(TLine line, const TMemberPtr& except = nullptr);
  void BroadcastLobby(const TMemberPtr& except = nullptr);
  void Deliver(const TOutLine& out) const;
  auto Sender() const {
    return [this](const TOutLine& out) { Deliver(out); };
  }
  void SendError(const TMemberPtr& member, const std::string& text);
  bool RefuseIfClosed(const TMemberPtr& member);
  void Log(const std::string& text);

  void StartTimer();

  // The journal (RoomJournal.cpp).
  void Write(std::string text);
  void OnKept(int64_t seq, bool kept);
  void Fence();
  TRoomRecord Record() const;
  void SaveRoom();
  void Compact();
  bool ApplyEntry(const TRoomEntry& entry, std::string& why);

  void BeginGame();
  bool ApplyAndRelay(int seat, const TCribMove& move);
  int DueSeat() const;
  void Advance();
  void Arm(int seat, bool timeout, std::chrono::milliseconds wait);
  bool ComputerMove(int seat, TCribMove& move);

  const std::string code_;
  TRoomHost& host_;
  TJournal* const journal_;  // null: the server keeps no journal
  mutable std::mutex mutex_;
  std::unique_ptr<TRoomTimer> timer_;
  TRoomConfig config_;
  TRoomStatus status_ = rsLobby;
  bool closed_ = false;
  std::array<TSeat, 4> seats_{};
  std::vector<TSpectator> spectators_;
  int hostSeat_ = -1;
  TCribGame game_;
  TRng aiRng_;
  int seq_ = 0;
  std::vector<TLine> history_;
  std::optional<TPending> pending_;
  int clockSeq_ = -1;
  int clockSeat_ = -1;
  TRoomOutbox outbox_;
  std::string savedRoom_;  // the last "room" entry written
  int roomsSinceCompact_ = 0;
  bool fenced_ = false;  // the journal refused an entry: the room stopped
};

}  // namespace pegloft::server
