// The perfect 29: the celebration, the player's record of them, and the
// name asked for the Hall of Fame once the celebration closes.
#include <string>

#include "PegloftVersion.h"
#include "core/CribController.h"
#include "net/CribClient.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

const char* const NamePrompt =
    "A perfect 29! Your name for the Hall of Fame, kept for good with the date (leave it empty to "
    "skip):";

// Blanks and control characters off both ends, and none left inside: the
// name travels as one line of the server protocol, so a line break in it
// would start a second command.
std::string CleanName(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    if (!IsControlByte(ch)) out += ch;
  }
  return TrimBlanks(out);
}

}  // namespace

void TCribController::OnPerfectHand(int seat, bool isCrib, const THand4& cards) {
  // A rejoin's history was celebrated when it happened.
  if (Replaying) return;
  PerfectCards = cards;
  PerfectStarter = Game->Starter;
  if (isCrib)
    PerfectText = Possessive(seat) + " crib is a perfect 29!";
  else if (IsLocalSeat(seat))
    PerfectText = "You hold the best hand in cribbage!";
  else
    PerfectText = SeatName(seat) + " holds the best hand in cribbage!";
  // A crib counted for the local player is the local player's deal, so the
  // seat decides for hands and cribs alike.
  if (IsLocalSeat(seat)) {
    if (PerfectCount < MaxPerfectCount) ++PerfectCount;
    SaveSettings();
    if (!Watching) {
      // The game's record so far proves the hand; a later 29 replaces it
      // (and the name given for the earlier one).
      PerfectProof = Game->RecordText();
      PerfectName.clear();
      AskNamePending = true;
    }
  }
  PerfectMs = 0;
  EmitSound(snPerfect);
  BuildRegions();
}

void TCribController::ClosePerfect() {
  PerfectMs = -1;
  BuildRegions();
  if (!AskNamePending) return;
  AskNamePending = false;
  AskText(7, NamePrompt, PlayerName);
}

void TCribController::SubmitPerfect(const std::string& text) {
  const std::string name = CleanName(text);
  if (PerfectProof.empty() || name.empty()) return;  // an empty name skips the Hall of Fame
  PerfectName = name;
  SendPerfectEntry();
}

bool TCribController::HasUnsentPerfect() const {
  return !PerfectProof.empty() && !PerfectName.empty() && !AskNamePending;
}

void TCribController::SendPerfectEntry() {
  if (PerfectProof.empty() || PerfectName.empty()) return;
  if (!EnsureClient()) {
    // The proof and the name stay for a later attempt.
    AddLog("The Hall of Fame cannot be reached from here.");
    return;
  }
  TCribClient& c = *Client;
  const bool gone = c.ClientPhase == cpOffline && !c.RejoinArmed;
  if (gone && OnlineGame) {
    // A fresh connection would cost the room: the entry waits for the menu.
    const std::string why =
        "The Hall of Fame could not be reached: the connection to the server "
        "was lost. Send it from the menu later.";
    AddLog(why);
    StatusText = why;
    return;
  }
  c.SendPerfect(PerfectName, PerfectProof);
  AddLog("Sending your perfect hand to the Hall of Fame...");
  // Connected, or on the way back into a room, the entry goes on that
  // connection after its greeting. Offline for good, a connection is opened
  // for it alone.
  if (gone) {
    OnlineCommand("");
    PerfectConnection = true;
  }
  PerfectProof.clear();
  PerfectName.clear();
}

void TCribController::TakeBackPerfect() {
  if (!Client) return;
  std::string name, proof;
  if (!Client->TakeUnsentPerfect(name, proof)) return;
  PerfectName = name;
  PerfectProof = proof;
  PerfectConnection = false;
  std::string why = Client->Link().LastError;
  if (why.empty()) why = Client->ErrorMessage;
  if (why.empty()) why = "the connection was closed";
  while (!why.empty() && why.back() == '.') why.pop_back();
  const std::string text = "The Hall of Fame could not be reached: " + why +
                           ". Your hand is kept: send it from the menu later.";
  AddLog(text);
  StatusText = text;
}

void TCribController::HandlePerfectAnswer() {
  if (!Client || Client->PerfectAnswer.empty()) return;
  const std::string answer = std::move(Client->PerfectAnswer);
  Client->PerfectAnswer.clear();
  if (!answer.starts_with("ok ")) {
    const std::string reason = TrimBlanks(answer.size() > 4 ? answer.substr(4) : "");
    AddLog("The Hall of Fame would not take it: " + reason);
    StatusText = "The Hall of Fame would not take it: " + reason;
  } else {
    const std::string page = HallOfFamePage();
    AddLog("In the Hall of Fame, number " + answer.substr(3) + ": " + page);
    StatusText = "Your perfect hand is in the Hall of Fame: " + page;
    EmitSound(snScore);
  }
  // A connection opened for the Hall of Fame alone is closed once answered;
  // one the player uses for a room stays.
  if (PerfectConnection && !OnlineGame && Client->ClientPhase != cpOffline) Client->Disconnect();
  PerfectConnection = false;
}

std::string HallOfFameAddress(std::string_view web, const std::string& host, int port,
                              bool secure) {
  constexpr std::string_view Path = "/pegloft/play/scores";
  while (!web.empty() && web.back() == '/') web.remove_suffix(1);
  if (!web.empty()) return std::string(web) + std::string(Path);
  const bool usualPort = port == (secure ? 443 : 80);
  return (secure ? "https://" : "http://") + host + (usualPort ? "" : ":" + std::to_string(port)) +
         std::string(Path);
}

std::string TCribController::HallOfFamePage() const {
  if (!Client) return HallOfFameAddress(PEGLOFT_WEB, "localhost", 8766, false);
  return HallOfFameAddress(PEGLOFT_WEB, Client->Host, Client->Port, Client->Secure);
}

}  // namespace pegloft
