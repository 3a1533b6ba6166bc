// The client's connection, its commands, the queues the controller drains
// and the rejoin schedule. The server's lines are read in CribClientLines.cpp.
#include "net/CribClient.h"

#include <algorithm>
#include <utility>

namespace pegloft {

namespace {

// The cast matters where char is signed: bytes from 0x80 up would be negative, and trimming would
// eat into UTF-8 letters.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

std::string Trimmed(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// Changes a to z only, whatever the locale; bytes of multi-byte characters pass through untouched.
std::string UpperAscii(std::string s) {
  for (char& c : s) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return s;
}

// Never ending inside a character: the server drops a broken sequence,
// which would cost the letter before the cut.
std::string Utf8Cut(std::string_view s, size_t max) {
  if (s.size() <= max) return std::string(s);
  // s[end] is the first byte left out, so the cut steps back while that is a continuation byte.
  // With max 2, the bytes 61 C3 A9 give end 2 (A9), then 1 (C3), leaving just 61.
  size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end));
}

TCribClient::TCribClient(std::unique_ptr<TNetLink> link) : Link_(std::move(link)) {
  Link_->OnLine = [this](const std::string& line) { HandleLine(line); };
  Link_->OnStateChange = [this] { HandleState(); };
}

TCribClient::~TCribClient() {
  // Both handlers capture this, so they go before the close: a state change reported from within
  // it must not reach a client being destroyed.
  Link_->OnLine = nullptr;
  Link_->OnStateChange = nullptr;
  Link_->Close();
}

void TCribClient::Notify() {
  if (OnNotify) OnNotify();
}

void TCribClient::Send(const std::string& line) { Link_->SendLine(line); }

// --- Connection ---

void TCribClient::Connect(const std::string& host, int port, const std::string& path, bool secure,
                          const std::string& playerName, const std::string& firstLine) {
  Host = host;
  Port = port;
  Path = path;
  Secure = secure;
  PlayerName = playerName;
  // Held back, since the link is not open yet and hello has to go first.
  PendingLine = firstLine;
  ErrorMessage.clear();
  VersionRefused = false;
  ResetRoom();
  OpenLink();
  Notify();
}

void TCribClient::Rejoin(const std::string& host, int port, const std::string& path, bool secure,
                         const std::string& playerName, const std::string& code,
                         const std::string& token) {
  Connect(host, port, path, secure, playerName, "join " + code + " " + token);
  // Set after Connect, whose ResetRoom clears all three.
  RoomCode = code;
  SeatToken = token;
  RejoinArmed = true;
}

void TCribClient::OpenLink() {
  // Set before Open: HandleState ignores a close while the phase is cpOffline, so a failure
  // reported from within Open would be lost.
  ClientPhase = cpConnecting;
  SilentMs = 0;
  Link_->Open(Host, Port, Path, Secure);
}

void TCribClient::Disconnect() {
  // Disarmed before the close, so that a close reported from within it schedules no retry.
  RejoinArmed = false;
  Link_->Close();
  ClientPhase = cpOffline;
  ResetRoom();
  Notify();
}

// Leaves the address, ErrorMessage and the perfect entry alone: a message set just before
// survives, and the entry can still go out later or be handed back by TakeUnsentPerfect.
void TCribClient::ResetRoom() {
  AwaitingReply = false;
  RoomCode.clear();
  SeatToken.clear();
  Seat = 0;
  IsHost = false;
  Watching = false;
  RoomPublic = false;
  RoomsReceived = 0;
  RoomsTotal = 0;
  RoomsComplete = false;
  ClockPending = false;
  TimeoutPending = false;
  ChatQueue.clear();
  ClearMoves();
  StartPending = false;
  StartFault = false;
  LivePending = false;
  Live = false;
  RejoinArmed = false;
  RefusedRoom.clear();
  RetryIndex = 0;
  RoomStatus = "lobby";
}

// Only the indexes go back; the entries of MoveQueue stay in place but no longer count as queued.
void TCribClient::ClearMoves() {
  MoveRead = 0;
  MoveCount = 0;
}

void TCribClient::PollLink() { Link_->Poll(); }

void TCribClient::HandleState() {
  switch (Link_->LinkState) {
    case lsOpen:
      ClientPhase = cpHandshake;
      Send("hello " + std::to_string(ProtocolNumber) + " " + ClientVersion + " " + PlayerName);
      break;
    case lsConnecting:
      break;
    case lsClosed:
      if (ClientPhase == cpOffline) break;
      // An answer that was still to come is lost with the connection: the
      // entry goes out again after the next greeting.
      if (PerfectAwaiting && PerfectAnswer.empty() && PerfectProof.empty() && !SentProof.empty()) {
        // The test for an empty PerfectProof keeps a newer entry, still waiting to go out, from
        // being overwritten by the older one.
        PerfectName = SentName;
        PerfectProof = SentProof;
      }
      // Tested before RejoinArmed, so a refused version schedules no retry, even for a rejoin.
      if (VersionRefused) {
        ClientPhase = cpOffline;
      } else if (RejoinArmed && !RoomCode.empty()) {
        // Room, seat, token and Watching stay for the next attempt.
        ClientPhase = cpOffline;
        Live = false;
        NextRetry();
      } else {
        // A message already set is kept. The phase tells a failed attempt from a lost connection,
        // so it is read before it becomes cpOffline below.
        if (ErrorMessage.empty()) {
          ErrorMessage = ClientPhase == cpConnecting || ClientPhase == cpHandshake
                             ? "Could not connect to the server: " + Link_->LastError
                             : "The connection to the server was lost.";
        }
        ClientPhase = cpOffline;
        ResetRoom();
      }
      break;
  }
  Notify();
}

// --- Rejoin ---

void TCribClient::NextRetry() {
  // Each close uses up one delay: with three in the table, the first three closes schedule a retry
  // and the fourth gives up. Giving up keeps RoomCode and SeatToken.
  if (RetryIndex < static_cast<int>(RetryDelays.size())) {
    RetryDelay = RetryDelays[RetryIndex++];
    return;
  }
  RejoinArmed = false;
  ErrorMessage = "The connection to the server was lost.";
  ClientPhase = cpOffline;
}

void TCribClient::TickSilence(int ms) {
  const bool open = ClientPhase == cpHandshake || ClientPhase == cpIdle || ClientPhase == cpInRoom;
  // Counts only while the link is open and ignores negative steps; the cap stops the count from
  // growing through a long silence.
  SilentMs = open ? std::min(SilentMs + std::max(ms, 0), 2 * SilentLimitMs) : 0;
}

void TCribClient::TickRejoin(int ms) {
  // A RetryDelay of 0 means nothing is scheduled. From 100, two ticks of 60 give 40 and then -20,
  // which opens the link; the reset to 0 keeps later ticks from opening it again.
  if (!RejoinArmed || ClientPhase != cpOffline || RetryDelay <= 0) return;
  RetryDelay -= ms;
  if (RetryDelay >= 1) return;
  RetryDelay = 0;
  // A watcher holds no seat, so its line carries no token.
  PendingLine = Watching ? "watch " + RoomCode : "join " + RoomCode + " " + SeatToken;
  OpenLink();
  Notify();
}

void TCribClient::BeginRejoin() {
  if (RoomCode.empty()) return;
  RejoinArmed = true;
  RetryIndex = 0;
  Link_->Close();
  // What the abandoned connection queued is replaced by the server's replay.
  ClearMoves();
  LivePending = false;
  Live = false;
  ClientPhase = cpOffline;
  // Set after the close, so it replaces any delay NextRetry picked if the close ran HandleState.
  RetryDelay = ResyncDelay;
  Notify();
}

// --- Commands ---

void TCribClient::Join(const std::string& code) { Send("join " + UpperAscii(Trimmed(code))); }

void TCribClient::ListRooms() {
  RoomsReceived = 0;
  RoomsComplete = false;
  AwaitingReply = true;
  Send("rooms");
}

void TCribClient::LeaveRoom() {
  // Without an open link, as between two retries, leaving is purely local.
  if (Link_->LinkState == lsOpen) Send("leave");
  RejoinArmed = false;
  ChatQueue.clear();
  RoomCode.clear();
  SeatToken.clear();
  Live = false;
  ClearMoves();
  if (ClientPhase == cpInRoom) ClientPhase = cpIdle;
  Notify();
}

void TCribClient::TakeSeat(int seat) { Send("seat " + std::to_string(seat)); }

void TCribClient::SendConfig(int players, bool teams, int flags, int skill, int timer,
                             bool isPublic) {
  // Four players in teams, flags 0, skill 2, timer 30, not public: "config 4 1 0 2 30 0".
  Send("config " + std::to_string(players) + " " + (teams ? "1" : "0") + " " +
       std::to_string(flags) + " " + std::to_string(skill) + " " + std::to_string(timer) + " " +
       (isPublic ? "1" : "0"));
}

void TCribClient::Say(const std::string& text) {
  // Trimmed before the cut, so blanks at the front do not use up the byte limit.
  const std::string t = Trimmed(text);
  if (t.empty() || ClientPhase != cpInRoom) return;
  Send("say " + Utf8Cut(t, MaxSayBytes));
}

void TCribClient::StartGame() { Send("start"); }

void TCribClient::Rematch() { Send("rematch"); }

void TCribClient::SendMove(int seq, const TCribMove& move) {
  Send("mv " + std::to_string(seq) + " " + MoveToText(move));
}

void TCribClient::SendPerfect(const std::string& name, const std::string& proof) {
  PerfectName = name;
  PerfectProof = proof;
  PerfectAnswer.clear();
  PerfectAwaiting = true;
  // In any other phase the entry just waits, and PerfectBusy stays true meanwhile.
  if (ClientPhase == cpIdle || ClientPhase == cpInRoom) SendPerfectNow();
}

void TCribClient::SendPerfectNow() {
  // The proof goes ahead in pieces and the line with the name closes it. If a piece were 100
  // bytes, 250 would go as 100, 100 and 50.
  for (size_t pos = 0; pos < PerfectProof.size(); pos += ProofChunkBytes)
    Send("pfx " + PerfectProof.substr(pos, ProofChunkBytes));
  Send("perfect " + PerfectName);
  // Kept until answered, so HandleState can queue the entry again if the connection drops.
  SentName = std::move(PerfectName);
  SentProof = std::move(PerfectProof);
  // A moved-from string need not be empty, and PerfectBusy relies on PerfectProof being so.
  PerfectName.clear();
  PerfectProof.clear();
}

// --- Queries ---

bool TCribClient::PopChat(TChatMsg& msg) {
  if (ChatQueue.empty()) return false;
  msg = std::move(ChatQueue.front());
  ChatQueue.pop_front();
  return true;
}

bool TCribClient::PopMove(TNetMove& move) {
  if (!HasMove()) return false;
  move = MoveQueue[MoveRead++];
  if (MoveRead == MoveCount) ClearMoves();
  return true;
}

// Reports a start once, and leaves seed untouched when there is none. TakeLive, TakeClock and
// TakeTimeout work alike: one flag and one stored value, not a queue.
bool TCribClient::TakeStart(int& seed) {
  if (!StartPending) return false;
  StartPending = false;
  seed = StartSeed;
  return true;
}

bool TCribClient::TakeStartFault() { return std::exchange(StartFault, false); }

bool TCribClient::TakeRejoinRefused(std::string& code) {
  if (RefusedRoom.empty()) return false;
  code = std::exchange(RefusedRoom, std::string());
  return true;
}

bool TCribClient::TakeUnsentPerfect(std::string& name, std::string& proof) {
  // Hands the entry back only once no retry is due that could still deliver it.
  if (ClientPhase != cpOffline || RejoinArmed || !PerfectBusy()) return false;
  // An entry not yet sent takes precedence over the one sent but unanswered.
  name = PerfectProof.empty() ? SentName : PerfectName;
  proof = PerfectProof.empty() ? SentProof : PerfectProof;
  PerfectName.clear();
  PerfectProof.clear();
  SentName.clear();
  SentProof.clear();
  PerfectAwaiting = false;
  return !proof.empty();
}

bool TCribClient::TakeLive(int& check) {
  if (!LivePending) return false;
  LivePending = false;
  check = LiveCheck;
  return true;
}

bool TCribClient::TakeClock(int& seat, int& seconds) {
  if (!ClockPending) return false;
  ClockPending = false;
  seat = ClockSeat;
  seconds = ClockSeconds;
  return true;
}

bool TCribClient::TakeTimeout(int& seat) {
  if (!TimeoutPending) return false;
  TimeoutPending = false;
  seat = TimeoutSeat;
  return true;
}

TRoomInfo TCribClient::GetRoom(int i) const {
  if (i < 0 || i >= static_cast<int>(Rooms.size())) return {};
  return Rooms[i];
}

// The first character of the seat's word decides: "~Bo" gives '~' here and "Bo" from
// LobbySeatName. An empty word or an index outside 0 to 3 counts as 'x', and an unknown mark as
// '+'.
char TCribClient::LobbySeatKind(int i) const {
  if (i < 0 || i > 3) return 'x';
  const std::string& w = SeatWords[i];
  if (w.empty() || w[0] == '#') return 'x';
  if (w[0] == '_') return '_';
  if (w[0] == '~') return '~';
  return '+';
}

std::string TCribClient::LobbySeatName(int i) const {
  if (i < 0 || i > 3) return "";
  const std::string& w = SeatWords[i];
  if (!w.empty() && (w[0] == '+' || w[0] == '~')) return w.substr(1);
  return "";
}

bool TCribClient::PerfectBusy() const {
  // Busy while a proof waits to go out, or after that until an answer is in.
  return !PerfectProof.empty() || (PerfectAwaiting && PerfectAnswer.empty());
}

}  // namespace pegloft
