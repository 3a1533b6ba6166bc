// The seat that outlives the program: online.ini names the room and the
// seat's token while the player holds a seat. A game started again after its
// own crash offers that seat back ("Rejoin" or "Forget it"); a join by the
// same room's code uses the token too; a seat the server no longer has is
// forgotten, with the reason in words a player understands.
#include <cctype>

#include "core/CribController.h"
#include "net/CribClient.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

constexpr const char* OnlineFile = "online.ini";

// What the server hands out: a code of letters and digits, a token of
// printable ASCII. Anything else in the file was not written by us.
bool PlausibleCode(const std::string& s) {
  if (s.empty() || s.size() > MaxCodeBytes) return false;
  for (const char c : s) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

bool PlausibleToken(const std::string& s) {
  if (s.empty() || s.size() > MaxTokenBytes) return false;
  for (const char c : s) {
    if (c <= ' ' || c == 0x7f) return false;
  }
  return true;
}

}  // namespace

void TCribController::SaveOnlineState() {
  TTextIni ini;
  ini.WriteString("rejoin", "code", Client->RoomCode);
  ini.WriteString("rejoin", "token", Client->SeatToken);
  // Written readable by the user only: the token is the seat.
  WriteFileAtomic(ConfigPath(OnlineFile), ini.ToText());
  SavedToken = Client->SeatToken;
  SavedRoom = Client->RoomCode;
  // The player sits in a room now: no earlier seat is offered any more.
  RejoinCode.clear();
  RejoinToken.clear();
}

void TCribController::DeleteOnlineState() {
  DeleteWithTemp(ConfigPath(OnlineFile));
  SavedToken.clear();
  SavedRoom.clear();
  RejoinCode.clear();
  RejoinToken.clear();
}

void TCribController::LoadOnlineState() {
  std::string text;
  if (!ReadFileText(ConfigPath(OnlineFile), text)) return;
  TTextIni ini;
  ini.LoadFromText(text);
  const std::string code = UpperAscii(TrimBlanks(ini.ReadString("rejoin", "code", "")));
  const std::string token = TrimBlanks(ini.ReadString("rejoin", "token", ""));
  if (!PlausibleCode(code) || !PlausibleToken(token)) return;
  RejoinCode = code;
  RejoinToken = token;
  SavedRoom = code;
  SavedToken = token;
}

bool TCribController::HasRejoinOffer() const {
  return !RejoinCode.empty() && OnMakeLink && (!Client || Client->ClientPhase == cpOffline);
}

void TCribController::RejoinRoom(const std::string& code, const std::string& token) {
  OnlineScreen = osConnect;  // where a refusal is told
  OpenConnection([&](const std::string& host, int port, const std::string& path, bool secure) {
    Client->Rejoin(host, port, path, secure, SanitizeName(PlayerName), code, token);
  });
}

void TCribController::ForgetRejoin() {
  DeleteOnlineState();
  OnlineScreen = osConnect;
}

void TCribController::JoinByCode(const std::string& text) {
  const std::string t = TrimBlanks(text);
  size_t cut = 0;
  while (cut < t.size() && static_cast<unsigned char>(t[cut]) > ' ') ++cut;
  // Only the code is a code: the token after it keeps its letter case.
  const std::string code = UpperAscii(t.substr(0, cut));
  std::string token = TrimBlanks(t.substr(cut));
  if (code.empty()) return;
  if (token.empty() && code == SavedRoom) token = SavedToken;
  if (token.empty()) {
    OnlineCommand("join " + code);
  } else {
    RejoinRoom(code, token);
  }
}

void TCribController::RejoinRefused(const std::string& code) {
  if (code == SavedRoom) DeleteOnlineState();
  if (OnlineGame) {
    EndGameNotice("This game is lost: the server no longer has room " + code +
                  ". Leave to play again.");
    Client->ErrorMessage = Notice;
  } else {
    Client->ErrorMessage = "Your seat in room " + code +
                           " is gone: its game has ended, or the server no longer has it.";
  }
}

}  // namespace pegloft
