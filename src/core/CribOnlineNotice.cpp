// What the table and the online screens tell about the connection, the
// server and the other players: a complaint of the server for a few seconds,
// the end of a game until the player leaves, a server gone quiet, and seated
// people whose connection is gone, with how long they have been away.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/CribController.h"
#include "net/CribClient.h"

namespace pegloft {

namespace {

const char* const ConnectionLost = "The connection to the server was lost. Leave and join again.";
const char* const ServerQuiet = "The server is not answering...";
const char* const Rejoining = "The connection to the server was lost; trying to rejoin...";
const char* const SeatKept =
    "The connection to the server was lost and could not be made again. Your seat is kept: leave "
    "the table, then Play online offers it back.";

std::string Clock(double ms) {
  const int s = static_cast<int>(std::max(0.0, ms) / 1000);
  const int sec = s % 60;
  return std::to_string(s / 60) + (sec < 10 ? ":0" : ":") + std::to_string(sec);
}

// "Ann", "Ann and Bob", "Ann, Bob and Cy".
std::string JoinNames(const std::vector<std::string>& names) {
  std::string out;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += i + 1 == names.size() ? " and " : ", ";
    out += names[i];
  }
  return out;
}

}  // namespace

void TCribController::EndGameNotice(const std::string& text) {
  Notice = text;
  NoticeFinal = true;
}

void TCribController::UpdateNotices() {
  TCribClient& c = *Client;
  if (c.ComplaintSerial != SeenComplaint) {
    SeenComplaint = c.ComplaintSerial;
    Complaint = c.ErrorMessage;
    ComplaintMs = ComplaintTime;
    if (OnlineGame && !NoticeFinal && Notice != CatchingUp) Notice = Complaint;
  }
  if (!OnlineGame || NoticeFinal) return;
  // Gone for good: offline with no rejoin to come, or in the room without
  // a seat to come back to (another window took it over).
  if (SeatKeptOffline())
    EndGameNotice(SeatKept);
  else if (c.ClientPhase == cpOffline && !c.RejoinArmed)
    EndGameNotice(c.ErrorMessage.empty() ? ConnectionLost : c.ErrorMessage);
  else if (c.ClientPhase == cpInRoom && !c.RejoinArmed && !c.ErrorMessage.empty())
    EndGameNotice(c.ErrorMessage);
}

bool TCribController::SeatKeptOffline() const {
  const TCribClient* c = Client.get();
  return OnlineGame && c && c->ClientPhase == cpOffline && !c->RejoinArmed && !c->VersionRefused &&
         !c->Watching && !SavedRoom.empty() && c->RoomCode == SavedRoom &&
         c->SeatToken == SavedToken;
}

void TCribController::EndComplaint() {
  ComplaintMs = 0;
  if (Client && Client->ClientPhase == cpInRoom && Client->ErrorMessage == Complaint)
    Client->ErrorMessage.clear();
  if (!NoticeFinal && Notice == Complaint) Notice.clear();
  Complaint.clear();
}

void TCribController::TickNotices(int ms) {
  const std::string shown = PresenceText() + "\n" + OnlineMessage();
  if (Client) Client->TickSilence(ms);
  for (int seat = 0; seat < 4; ++seat) {
    const bool away = Client && Client->LobbySeatKind(seat) == '~';
    AwayMs[seat] = away ? AwayMs[seat] + ms : 0;
  }
  bool changed = false;
  if (ComplaintMs > 0) {
    ComplaintMs -= ms;
    if (ComplaintMs <= 0) {
      EndComplaint();
      changed = true;
    }
  }
  if (changed || PresenceText() + "\n" + OnlineMessage() != shown) {
    BuildRegions();
    Changed();
  }
}

std::string TCribController::PresenceText(bool withClock) const {
  if (!OnlineGame || !Client || NoticeFinal) return "";
  if (Client->ServerSilent()) return ServerQuiet;
  // The first retry comes at once and usually finds the seat: quiet. One
  // that fails means an outage the player should hear of.
  if (Client->RejoinArmed && Client->ClientPhase != cpInRoom && Client->RetryIndex >= 2)
    return Rejoining;
  std::vector<std::string> names;
  double longest = 0;
  for (int seat = 0; seat < std::min(NetGame->Players, 4); ++seat) {
    if (Client->LobbySeatKind(seat) != '~' || IsLocalSeat(seat)) continue;
    names.push_back(SeatName(seat));
    longest = std::max(longest, AwayMs[seat]);
  }
  if (names.empty()) return "";
  return JoinNames(names) + (names.size() == 1 ? " has" : " have") +
         " left the table; waiting for them to come back" +
         (withClock ? " (away " + Clock(longest) + ")." : ".");
}

std::string TCribController::OnlineMessage() const {
  if (OnlineScreen == osRejoin && HasRejoinOffer())
    return "Your game in room " + RejoinCode + " is still open.";
  const std::string error = ClientError();
  if (!error.empty()) return error;
  if (NoticeFinal) return Notice;  // a game that never got to its table
  if (Client && Client->ClientPhase == cpInRoom && Client->ServerSilent()) return ServerQuiet;
  return "";
}

std::string TCribController::OnlineComputerName(int seat) const {
  const int players = std::clamp(NetGame->Players, 2, 4);
  int computers = 0;
  for (int s = 0; s < players; ++s) {
    const char kind = Client ? Client->LobbySeatKind(s) : '_';
    computers += kind != '+' && kind != '~';
  }
  // One computer at a table of two needs no seat to tell it apart.
  if (players == 2 && computers < 2) return "Computer";
  return CompassName(players, seat);
}

}  // namespace pegloft
