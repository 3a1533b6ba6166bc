// The client side of the game server's line protocol. It owns the link,
// greets the server, sends the player's commands as single lines and turns
// every server line into plain state (phase, room, settings, seats, room
// list) and queues (chat, moves, one-shot notices). It never touches a game
// engine: the controller drains the queues. After a drop while in a room it
// reconnects by itself and takes the seat back with the server's token.
// Everything runs on the caller's thread; link events arrive from PollLink.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/CribNet.h"
#include "rules/Crib.h"

namespace pegloft {

enum TClientPhase { cpOffline, cpConnecting, cpHandshake, cpIdle, cpInRoom };

// One move relayed by the server.
struct TNetMove {
  int Seq = 0;
  int Seat = 0;
  TCribMove Move;
  bool HasCheck = false;
  int Check = 0;          // the server's StateHash after the move
  bool Replayed = false;  // arrived before "live": part of the catch-up
};

// One room of the public list; the list shows Code, Seated and Size.
struct TRoomInfo {
  std::string Code;
  std::string Info2;
  std::string Info7;
  int Size = 4;
  int Seated = 0;
  int Info5 = 0;
  int Info6 = 0;
};

struct TChatMsg {
  int Seat = 0;  // negative: a spectator
  std::string Name;
  std::string Text;
};

using TNotifyProc = std::function<void()>;

constexpr int ProtocolNumber = 101;
constexpr const char* ClientVersion = "0.1.0";
constexpr int MaxChatQueue = 32;
constexpr int MaxSayBytes = 200;
constexpr int ProofChunkBytes = 1200;
constexpr int MaxSplitWords = 20;
// A room list longer than this is no list a server would send: refused.
constexpr int MaxListedRooms = 1000;
// Far beyond the moves of any game; a server that sends more is not trusted
// with the memory, and the gap it leaves makes the controller resynchronise.
constexpr int MaxQueuedMoves = 8192;
// What the client keeps of a server's text, cut at a character boundary:
// the server's own limits for names (plus the seat word's mark) and room
// codes, with room to spare for messages. A hostile server cannot make a
// name that buries the table.
constexpr size_t MaxNameBytes = 20;
constexpr size_t MaxCodeBytes = 16;
constexpr size_t MaxTokenBytes = 128;
constexpr size_t MaxMessageBytes = 400;
// Twice the link's keep-alive: a server that answers its pings is never
// silent this long.
constexpr int SilentLimitMs = 50000;
// Waits before each automatic rejoin attempt, in milliseconds.
constexpr std::array<int, 8> RetryDelays = {800, 1500, 2500, 4000, 6000, 8000, 12000, 15000};
constexpr int ResyncDelay = 200;

// "d 3 -1", "c 17", "p 2", "k", "m 12", "g"; "k" for any unknown kind.
std::string MoveToText(const TCribMove& move);
// The move words of an "mv" line back into a move; false when they are not
// exactly one valid move.
bool WordsToMove(const std::vector<std::string_view>& words, TCribMove& move);
// Runs of non-space characters, at most MaxSplitWords of them.
std::vector<std::string_view> SplitWords(std::string_view line);
// A strict 32-bit decimal ("-" allowed); def when the text is anything else.
int WordToInt(std::string_view word, int def);
// Room codes are case-blind: they travel in capitals.
std::string UpperAscii(std::string s);
// At most max bytes of s, never ending inside a UTF-8 character.
std::string Utf8Cut(std::string_view s, size_t max);

class TCribClient {
 public:
  // Takes the link and becomes the receiver of its events.
  explicit TCribClient(std::unique_ptr<TNetLink> link);
  ~TCribClient();
  TCribClient(const TCribClient&) = delete;
  TCribClient& operator=(const TCribClient&) = delete;

  // --- Connection ---
  TClientPhase ClientPhase = cpOffline;
  std::string PlayerName;
  std::string Host;
  int Port = 0;
  std::string Path;
  bool Secure = false;
  std::string ErrorMessage;
  bool VersionRefused = false;
  std::string PendingLine;
  bool AwaitingReply = false;
  TNotifyProc OnNotify;
  // Counts every "err" that refused a command inside a room (the seat and
  // the connection are fine): such a complaint is news for a moment only.
  int ComplaintSerial = 0;
  // Time since the server last sent anything on an open connection.
  int SilentMs = 0;

  // --- Room ---
  std::string RoomCode;
  std::string SeatToken;
  int Seat = 0;
  bool IsHost = false;
  bool Watching = false;
  int RoomPlayers = 4;
  int RoomTeams = 0;
  int RoomFlags = 0;  // bit 0: a game to 61; bit 1: muggins
  int RoomSkill = 1;
  int RoomTimer = 0;
  bool RoomPublic = false;
  std::string RoomStatus = "lobby";
  std::array<std::string, 4> SeatWords;

  // --- Room list ---
  std::vector<TRoomInfo> Rooms;
  int RoomsReceived = 0;
  int RoomsTotal = 0;
  bool RoomsComplete = false;

  // --- Chat and moves ---
  std::deque<TChatMsg> ChatQueue;
  std::vector<TNetMove> MoveQueue = std::vector<TNetMove>(64);
  int MoveRead = 0;
  int MoveCount = 0;
  bool Live = false;

  // --- One-shot notices ---
  bool StartPending = false;
  int StartSeed = 0;
  // A "start" the engine cannot play (a player count outside 2..4).
  bool StartFault = false;
  bool LivePending = false;
  int LiveCheck = 0;
  bool ClockPending = false;
  int ClockSeat = 0;
  int ClockSeconds = 0;
  bool TimeoutPending = false;
  int TimeoutSeat = 0;
  int RejectCount = 0;

  // --- Hall of Fame ---
  std::string PerfectName;
  std::string PerfectProof;
  std::string PerfectAnswer;
  bool PerfectAwaiting = false;
  // The entry last sent, kept until its answer comes: a connection that
  // ends first sends it again after the next greeting (the Hall of Fame
  // takes a record once, whatever the number of times it arrives).
  std::string SentName;
  std::string SentProof;

  // --- Rejoin ---
  bool RejoinArmed = false;
  int RetryIndex = 0;
  int RetryDelay = 0;
  // The room whose seat the server refused to give back (it or the seat is
  // gone); empty when there is no such news.
  std::string RefusedRoom;

  // --- Connection operations ---
  void Connect(const std::string& host, int port, const std::string& path, bool secure,
               const std::string& playerName, const std::string& firstLine);
  void OpenLink();
  void Disconnect();
  void ResetRoom();
  void PollLink();
  void TickRejoin(int ms);
  // Counts the server's silence on an open connection.
  void TickSilence(int ms);
  bool ServerSilent() const { return SilentMs > SilentLimitMs; }
  // Drops the connection and rejoins the room 200 ms later (to catch up).
  void BeginRejoin();
  // Connects to take back a seat held by a token from an earlier run: as a
  // drop in that room, retried on the same schedule and forgotten when the
  // server refuses it.
  void Rejoin(const std::string& host, int port, const std::string& path, bool secure,
              const std::string& playerName, const std::string& code, const std::string& token);

  // --- Commands ---
  void Join(const std::string& code);
  void ListRooms();
  void LeaveRoom();
  void TakeSeat(int seat);
  void SendConfig(int players, bool teams, int flags, int skill, int timer, bool isPublic);
  void Say(const std::string& text);
  void StartGame();
  void Rematch();
  void SendMove(int seq, const TCribMove& move);
  void SendPerfect(const std::string& name, const std::string& proof);

  // --- Queries (each Take clears the notice it returns) ---
  bool PopChat(TChatMsg& msg);
  int ChatCount() const { return static_cast<int>(ChatQueue.size()); }
  bool HasMove() const { return MoveRead < MoveCount; }
  bool NextIsReplayed() const { return HasMove() && MoveQueue[MoveRead].Replayed; }
  bool PopMove(TNetMove& move);
  bool TakeStart(int& seed);
  bool TakeStartFault();
  bool TakeLive(int& check);
  bool TakeClock(int& seat, int& seconds);
  bool TakeTimeout(int& seat);
  bool TakeRejoinRefused(std::string& code);
  // An entry that can no longer be sent on this connection (it is gone for
  // good): handed back, and the client forgets it.
  bool TakeUnsentPerfect(std::string& name, std::string& proof);
  TRoomInfo GetRoom(int i) const;
  // 'x' empty or closed, '_' a computer, '~' a person who is away, '+' a person.
  char LobbySeatKind(int i) const;
  std::string LobbySeatName(int i) const;
  bool PerfectBusy() const;

  // --- The link's events ---
  void HandleLine(const std::string& line);
  void HandleState();

  TNetLink& Link() { return *Link_; }

 private:
  void Notify();
  void Send(const std::string& line);
  void NextRetry();
  void ClearMoves();
  void SendPerfectNow();
  void OnPerfect(std::string_view line);
  void ParseChat(std::string_view line);
  void OnOk();
  void OnReload(const std::vector<std::string_view>& w);
  void OnErr(std::string_view line);
  void OnRoom(const std::vector<std::string_view>& w);
  void OnLobby(const std::vector<std::string_view>& w);
  void OnRooms(const std::vector<std::string_view>& w);
  void OnRoomLine(const std::vector<std::string_view>& w);
  void OnStart(const std::vector<std::string_view>& w);
  void OnMove(const std::vector<std::string_view>& w);
  void OnLive(const std::vector<std::string_view>& w);
  void OnClock(const std::vector<std::string_view>& w);
  void OnTimeout(const std::vector<std::string_view>& w);

  std::unique_ptr<TNetLink> Link_;
};

}  // namespace pegloft
