// The online flow: the client and its connection commands, the mirrored game
// on NetGame (every move, ours included, comes back from the server in
// sequence and is checked against the server's state value), recovery by
// rejoining the room, and leaving. Without a link factory no client exists
// and every online command does nothing.
#include <algorithm>
#include <cmath>

#include "core/CribController.h"
#include "net/CribClient.h"

namespace pegloft {

namespace {

constexpr int MaxResyncs = 5;
const char* const OutOfStep =
    "The game got out of step with the server. Please leave and join again.";

}  // namespace

bool TCribController::EnsureClient() {
  if (Client) return true;
  if (!OnMakeLink) return false;
  std::unique_ptr<TNetLink> link = OnMakeLink();
  if (!link) return false;
  Client = std::make_unique<TCribClient>(std::move(link));
  Client->OnNotify = [this] { OnClientChange(); };
  return true;
}

void TCribController::OpenConnection(const TOpenWith& open) {
  if (!EnsureClient()) return;
  SaveSettings();
  ResyncCount = 0;
  NoticeFinal = false;
  PerfectConnection = false;  // a room command makes the connection the player's
  std::string host, path;
  int port = 0;
  bool secure = false;
  if (ParseServerAddress(ServerText, host, port, path, secure)) {
    open(host, port, path, secure);
  } else {
    Client->ErrorMessage =
        "Type the server as host:port (the server's address, then a colon and its port).";
  }
  BuildRegions();
  Changed();
}

void TCribController::OnlineCommand(const std::string& firstLine) {
  OpenConnection([&](const std::string& host, int port, const std::string& path, bool secure) {
    Client->Connect(host, port, path, secure, SanitizeName(PlayerName), firstLine);
  });
}

void TCribController::OnClientChange() {
  // A resync inside ProcessNetwork makes the client report again: that news
  // waits until the current pass is done, so one fault is handled once.
  if (Processing) {
    ProcessAgain = true;
    return;
  }
  Processing = true;
  do {
    ProcessAgain = false;
    ProcessNetwork();
  } while (ProcessAgain);
  Processing = false;
  Changed();
}

void TCribController::PollNetwork(int ms) {
  if (!Client) return;
  // The time passed before whatever this poll brings: a line that comes
  // now has been neither silent nor shown for it.
  TickNotices(ms);
  Client->PollLink();
  Client->TickRejoin(ms);
}

bool TCribController::IsOnline() const {
  return Client &&
         (Client->ClientPhase != cpOffline || Client->RejoinArmed || Client->PerfectBusy());
}

int TCribController::NetworkWaitMs() const {
  double wait = IdlePollMs;
  if (Client && Client->ClientPhase == cpOffline && Client->RejoinArmed && Client->RetryDelay > 0)
    wait = std::min<double>(wait, Client->RetryDelay);
  if (ComplaintMs > 0) wait = std::min(wait, ComplaintMs);
  return std::max(1, static_cast<int>(std::ceil(wait)));
}

void TCribController::ProcessNetwork() {
  if (!Client) return;
  TCribClient& c = *Client;
  int seed = 0;
  if (c.TakeStart(seed)) {
    // A seat the game does not have would make a table without the player.
    if (!c.Watching && c.Seat >= c.RoomPlayers)
      Resync();
    else
      StartOnlineGame(seed);
  }
  // A "start" the engine cannot play is a fault like a move it refuses.
  if (c.TakeStartFault()) Resync();
  std::string refused;
  if (c.TakeRejoinRefused(refused)) RejoinRefused(refused);
  // A new seat is written down; a seat taken back from an earlier run is
  // offered no more.
  if (c.ClientPhase == cpInRoom && !c.SeatToken.empty() &&
      (c.SeatToken != SavedToken || !RejoinCode.empty()))
    SaveOnlineState();
  if (c.RejectCount != LastRejectCount) {
    LastRejectCount = c.RejectCount;
    AwaitingEcho = false;  // the server refused our move: the player may act again
  }
  if (c.RoomCode != ChatRoom) {
    ChatRoom = c.RoomCode;
    ChatLineCount = 0;
    UnreadChat = 0;
    ChatOpen = false;
  }
  TChatMsg msg;
  while (c.PopChat(msg)) ReceiveChat(msg.Seat, msg.Name, msg.Text);
  int seat = 0, seconds = 0;
  c.TakeClock(seat, seconds);  // no screen shows a turn clock
  if (c.TakeTimeout(seat)) {
    AddLog(IsLocalSeat(seat) ? "You ran out of time: the computer plays for you."
                             : SeatName(seat) + " ran out of time: the computer plays for them.");
  }
  while (ApplyNextLiveMove()) {
  }
  CatchUp();
  HandlePerfectAnswer();
  TakeBackPerfect();
  UpdateNotices();
  BuildRegions();
}

void TCribController::StartOnlineGame(int seed) {
  if (!OnlineGame) ResumeLocal = GameInProgress;
  const TCribClient& c = *Client;
  OnlineGame = true;
  GameInProgress = true;
  Game = NetGame.get();
  MySeat = c.Seat;
  Watching = c.Watching;
  NetGame->NewGame(c.RoomPlayers, c.RoomTeams == 1, (c.RoomFlags & 1) ? 61 : 121, seed);
  NetGame->Muggins = (c.RoomFlags & 2) != 0;
  ExplainKey = 0;
  ShowKey = 0;
  ClaimKey = 0;
  NextSeq = 0;
  AwaitingEcho = false;
  LastRejectCount = c.RejectCount;
  Mode = mdPlaying;
  Sel1 = -1;
  Sel2 = -1;
  // While catching up, the notice stays until "live" confirms the mirror;
  // a game that cannot go on says so until the player leaves.
  if (Notice != CatchingUp && !NoticeFinal) Notice.clear();
  LogCount = 0;
  LastHandNo = NetGame->HandNo;
  DealBannerMs = DealBannerTime;
  EmitSound(snDeal);
  ScoreAnimSide = -1;
  BuildRegions();
}

bool TCribController::ApplyNetMove(const TNetMove& m, bool quiet) {
  TCribGame& g = *NetGame;
  // A seat the game does not have is never used as an index.
  const bool seatOk = m.Seat >= 0 && m.Seat < g.Players;
  if (m.Seq != NextSeq || !seatOk || (m.Seat != g.Turn && !g.CanAct(m.Seat))) {
    Resync();
    return false;
  }
  const std::array<int, 4> old = g.Scores;
  if (!g.ApplyMove(m.Seat, m.Move)) {
    Resync();
    return false;
  }
  ++NextSeq;
  if (m.HasCheck && g.StateHash() != m.Check) {
    Resync();
    return false;
  }
  const bool mine = !Watching && m.Seat == MySeat;
  // Our own discard has gone: the chosen places now hold other cards.
  if (mine && m.Move.Kind == mkDiscard) {
    Sel1 = -1;
    Sel2 = -1;
  }
  // The history of a rejoin is told again, without sounds or animation, so
  // the hand's story is still there.
  Replaying = quiet;
  AfterMove(old);
  Replaying = false;
  if (mine) {
    AwaitingEcho = false;
    if (ComplaintMs > 0) EndComplaint();  // the server took our move: all is well
  }
  return true;
}

bool TCribController::ApplyNextLiveMove() {
  if (!Client || !OnlineGame || !Client->Live || !Client->HasMove() || Client->NextIsReplayed())
    return false;
  TNetMove m;
  Client->PopMove(m);
  if (!ApplyNetMove(m, false)) return false;
  BuildRegions();
  Changed();
  return true;
}

void TCribController::CatchUp() {
  if (!Client || !OnlineGame) return;
  TNetMove m;
  bool replayed = false;
  while (Client->NextIsReplayed()) {
    Client->PopMove(m);
    if (!ApplyNetMove(m, true)) return;
    replayed = true;
  }
  if (replayed) SettleReplay();
  int check = 0;
  if (!Client->TakeLive(check)) return;
  if (check != NetGame->StateHash()) {
    Resync();
    return;
  }
  // The quiet history is told by nobody: neither its last event nor its
  // deals come back as news with the next live move.
  LastEventNo = NetGame->EventNo;
  LastHandNo = NetGame->HandNo;
  if (!NoticeFinal) Notice.clear();
  BuildRegions();
  Changed();
}

// A table caught up from the history stands still: no peg glides, no deal
// is announced, and an ended game's scene is over.
void TCribController::SettleReplay() {
  ScoreAnimSide = -1;
  DealBannerMs = 0;
  if (NetGame->IsOver()) {
    OverStarted = true;
    OverMs = OverSceneTime;
    SkunkSounds = 2;
  }
}

void TCribController::Resync() {
  ++ResyncCount;
  AwaitingEcho = false;
  if (ResyncCount > MaxResyncs) {
    EndGameNotice(OutOfStep);
    if (Mode == mdMenu) StatusText = OutOfStep;  // told wherever the player is
    return;
  }
  if (!NoticeFinal) Notice = CatchingUp;
  Client->BeginRejoin();
}

void TCribController::SendOnlineMove(const TCribMove& move) {
  if (!Client || AwaitingEcho) return;
  Client->SendMove(NextSeq, move);
  AwaitingEcho = true;
}

void TCribController::LeaveOnlineGame() {
  if (SeatKeptOffline()) {
    RejoinCode = SavedRoom;
    RejoinToken = SavedToken;
  } else {
    DeleteOnlineState();
  }
  if (Client) {
    if (Client->ClientPhase == cpInRoom) Client->LeaveRoom();
    Client->Disconnect();
  }
  OnlineGame = false;
  OnlineScreen = osConnect;
  ChatLineCount = 0;
  UnreadChat = 0;
  ChatOpen = false;
  ChatRoom.clear();
  Watching = false;
  Notice.clear();
  NoticeFinal = false;
  if (ResumeLocal) {
    ResumeLocalMatch();
    GameInProgress = true;
  } else {
    GameInProgress = false;
    Mode = mdMenu;
  }
  BuildRegions();
}

// --- Queries for the screens ---

bool TCribController::CanChat() const {
  return OnlineGame && Client && Client->ClientPhase == cpInRoom;
}

bool TCribController::IsBusy() const {
  if (!Client) return false;
  switch (Client->ClientPhase) {
    case cpConnecting:
    case cpHandshake:
      return true;
    case cpIdle:
      return Client->AwaitingReply;
    case cpOffline:
      return Client->RejoinArmed;
    default:
      return false;
  }
}

std::string TCribController::ClientError() const { return Client ? Client->ErrorMessage : ""; }

std::string TCribController::SeatCaption(int seat) const {
  if (!Client) return "";
  switch (Client->LobbySeatKind(seat)) {
    case '_':
      return "(computer)";
    case 'x':
      return "(empty)";
    default:
      return Client->LobbySeatName(seat);
  }
}

std::string TCribController::InviteText() const {
  return "Pegloft: join room " + (Client ? Client->RoomCode : std::string()) + " on server " +
         ServerText;
}

// --- Room actions ---

void TCribController::ListRooms() {
  OnlineScreen = osLobby;
  if (Client && Client->ClientPhase == cpIdle) {
    Client->ListRooms();
  } else if ((!Client || Client->ClientPhase == cpOffline) && EnsureClient()) {
    OnlineCommand("rooms");
  }
  BuildRegions();
}

void TCribController::SendRoomConfig(int players, bool teams, int flags, int skill, int timer,
                                     bool isPublic) {
  Client->SendConfig(players, teams, flags, skill, timer, isPublic);
}

bool TCribController::DoOnlineAction(TAction action) {
  static constexpr int Timers[] = {0, 30, 60, 90, 120};
  const bool roomAction = (action >= acRefreshRooms && action <= acRematch) ||
                          action == acCfgMuggins || action == acCfgSkillExpert;
  if (!roomAction) return false;
  if (!Client) return true;
  TCribClient& c = *Client;
  const bool teams = c.RoomTeams == 1;
  const int flags = c.RoomFlags;
  const auto config = [&](int players, bool t, int f, int skill, int timer, bool pub) {
    SendRoomConfig(players, t, f, skill, timer, pub);
  };
  const int p = c.RoomPlayers, s = c.RoomSkill, tm = c.RoomTimer;
  const bool pub = c.RoomPublic;
  if (action >= acRoom0 && action <= acRoom7) {
    const int k = action - acRoom0;
    if (k < static_cast<int>(c.Rooms.size()) && k < c.RoomsReceived) c.Join(c.Rooms[k].Code);
    return true;
  }
  if (action >= acSeat0 && action <= acSeat3) {
    c.TakeSeat(action - acSeat0);
    return true;
  }
  if (action >= acCfgTimer0 && action <= acCfgTimer120) {
    config(p, teams, flags, s, Timers[action - acCfgTimer0], pub);
    return true;
  }
  switch (action) {
    case acRefreshRooms:
      if (c.ClientPhase == cpIdle) c.ListRooms();
      break;
    case acCfgPlayers2:
      config(2, false, flags, s, tm, pub);  // teams need four players
      break;
    case acCfgPlayers3:
      config(3, false, flags, s, tm, pub);
      break;
    case acCfgPlayers4:
      config(4, teams, flags, s, tm, pub);
      break;
    case acCfgTeams:
      config(p, !teams, flags, s, tm, pub);
      break;
    case acCfgTarget121:
      config(p, teams, flags & 2, s, tm, pub);
      break;
    case acCfgTarget61:
      config(p, teams, flags | 1, s, tm, pub);
      break;
    case acCfgSkillEasy:
      config(p, teams, flags, skEasy, tm, pub);
      break;
    case acCfgSkillNormal:
      config(p, teams, flags, skNormal, tm, pub);
      break;
    case acCfgSkillExpert:
      config(p, teams, flags, skExpert, tm, pub);
      break;
    case acCfgPublic:
      config(p, teams, flags, s, tm, !pub);
      break;
    case acCfgMuggins:
      config(p, teams, flags ^ 2, s, tm, pub);
      break;
    case acOnStart:
      c.StartGame();
      break;
    case acLeaveRoom:
      if (OnlineGame) {
        LeaveOnlineGame();  // from the room's screen during a game
        break;
      }
      // The seat is given up: there is nothing left to rejoin.
      if (c.ClientPhase == cpInRoom && !c.Watching) DeleteOnlineState();
      c.LeaveRoom();
      break;
    case acRematch:
      c.Rematch();
      break;
    default:
      break;
  }
  return true;
}

}  // namespace pegloft
