// The controller's side of online play that works without a connection:
// the block list and the answers the online screens ask for. Connecting,
// rooms and the mirrored game need the online client; until one can be made
// (no link factory) every online command does nothing, as it must without a
// client.
#include <cctype>

#include "core/CribController.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace

bool TCribController::EnsureClient() { return false; }

void TCribController::OnlineCommand(const std::string& /*firstLine*/) {
  if (!EnsureClient()) return;
}

void TCribController::PollNetwork(int /*ms*/) {}

bool TCribController::IsOnline() const { return false; }

void TCribController::LeaveOnlineGame() {
  // The rejoin state belongs to the room being left.
  DeleteWithTemp(ConfigPath("online.ini"));
  SavedToken.clear();
  OnlineGame = false;
  OnlineScreen = osConnect;
  ChatLineCount = 0;
  UnreadChat = 0;
  ChatOpen = false;
  ChatRoom.clear();
  Watching = false;
  if (ResumeLocal) {
    ResumeLocalMatch();
    GameInProgress = true;
  } else {
    GameInProgress = false;
    Mode = mdMenu;
  }
  BuildRegions();
}

bool TCribController::CanChat() const { return false; }

bool TCribController::IsBusy() const { return false; }

std::string TCribController::ClientError() const { return ""; }

std::string TCribController::SeatCaption(int /*seat*/) const { return ""; }

std::string TCribController::BlockHint() const {
  return CandidateCount > 0 ? "Tap a name to block or unblock it. You will not see what a blocked "
                              "person says, in any room."
                            : "There is nobody to block yet. Names appear once people are in the "
                              "room or have spoken.";
}

std::string TCribController::InviteText() const {
  return "Pegloft: join room  on server " + ServerText;
}

bool TCribController::IsBlocked(const std::string& name) const {
  for (int i = 0; i < BlockedCount; ++i) {
    if (SameName(Blocked[i], name)) return true;
  }
  return false;
}

void TCribController::AddChatLine(int seat, const std::string& name, const std::string& text) {
  if (ChatLineCount == MaxChatLines) {
    std::move(ChatLines.begin() + 1, ChatLines.end(), ChatLines.begin());
    --ChatLineCount;
  }
  ChatLines[ChatLineCount++] = {seat, name, text};
  if (!ChatOpen) ++UnreadChat;
}

void TCribController::ChatNotice(const std::string& text) {
  AddChatLine(-2, "Chat", text);
  Changed();
}

void TCribController::SetBlocked(const std::string& name, bool block) {
  if (name.empty()) return;
  if (!block) {
    int kept = 0;
    for (int i = 0; i < BlockedCount; ++i) {
      if (!SameName(Blocked[i], name)) Blocked[kept++] = Blocked[i];
    }
    BlockedCount = kept;
    ChatNotice(name + " is not blocked any more.");
    SaveSettings();
    return;
  }
  if (IsBlocked(name)) return;
  if (BlockedCount >= MaxBlocked) {
    ChatNotice("The block list is full: unblock somebody first.");
    return;
  }
  Blocked[BlockedCount++] = name;
  ChatNotice(name + " is blocked: you will not see what they say.");
  SaveSettings();
}

void TCribController::RememberName(const std::string& name) {
  if (name.empty() || CandidateCount >= MaxCandidates) return;
  if (SameName(name, SanitizeName(PlayerName))) return;
  for (int i = 0; i < CandidateCount; ++i) {
    if (SameName(Candidates[i], name)) return;
  }
  Candidates[CandidateCount++] = name;
}

void TCribController::GatherCandidates() {
  CandidateCount = 0;
  for (int i = 0; i < BlockedCount; ++i) RememberName(Blocked[i]);
  for (int i = ChatLineCount - 1; i >= 0; --i) {
    if (ChatLines[i].Seat != -2) RememberName(SanitizeName(ChatLines[i].Name));
  }
}

}  // namespace pegloft
