// The perfect 29: the celebration, the player's record of them, and the
// name asked for the Hall of Fame once the celebration closes.
#include <string>

#include "core/CribController.h"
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
      // The game's record so far proves the hand; a later 29 replaces it.
      PerfectProof = Game->RecordText();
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
  if (!EnsureClient()) {
    // The proof and the name stay for a later attempt.
    AddLog("The Hall of Fame cannot be reached from here.");
    return;
  }
  // With a client, online play hands PerfectName and PerfectProof to it.
}

}  // namespace pegloft
