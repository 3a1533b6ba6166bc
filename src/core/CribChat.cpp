// Chat in an online game: the room's chat log, what is filed from whom
// (mute and the block list), what the player sends, the chat commands and
// the names the block picker offers.
#include <cctype>

#include "core/CribController.h"
#include "net/CribClient.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

// The server sends a name with inner spaces as one word, each space turned
// into a no-break space (C2 A0); typed names have plain spaces.
std::string PlainSpaces(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    // A lone C2 as the very last byte is compared as one byte, does not match and is copied
    // unchanged.
    if (s.compare(i, 2, "\xC2\xA0") == 0) {
      out += ' ';
      ++i;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Both names are brought to plain spaces before the lengths are compared; otherwise a typed "ann
// lee" (7 bytes) could not match the server's form of "Ann Lee" (8 bytes).
bool SameName(const std::string& x, const std::string& y) {
  const std::string a = PlainSpaces(x);
  const std::string b = PlainSpaces(y);
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // The cast matters: bytes of UTF-8 characters can be negative as char, which tolower must not
    // be given.
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// A name as the server sends it back: its inner spaces become no-break
// spaces (two bytes each) before it is cut to 20 bytes, so a long name with
// spaces comes back shorter than it was typed. In plain spaces again.
std::string AsServerSendsIt(const std::string& name) {
  std::string spaced;
  for (const char c : name) spaced += c == ' ' ? std::string("\xC2\xA0") : std::string(1, c);
  // With the limit of 20 bytes, "Maximilian van Buren" grows from 20 to 22 bytes through its two
  // spaces and comes back as "Maximilian van Bur".
  std::string cut = Utf8Cut(spaced, MaxNameBytes);
  while (cut.ends_with("\xC2\xA0")) cut.resize(cut.size() - 2);
  return PlainSpaces(cut);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string TCribController::BlockHint() const {
  return CandidateCount > 0 ? "Tap a name to block or unblock it. You will not see what a blocked "
                              "person says, in any room."
                            : "There is nobody to block yet. Names appear once people are in the "
                              "room or have spoken.";
}

bool TCribController::IsBlocked(const std::string& name) const {
  for (int i = 0; i < BlockedCount; ++i) {
    if (SameName(Blocked[i], name)) return true;
  }
  return false;
}

std::string ChatLineText(const TChatLine& line) {
  if (line.Seat == -2) return line.Text;
  const std::string said = line.Name + ": " + line.Text;
  return line.Seat == -1 ? "(watching) " + said : said;
}

// When the log is full, all lines move down one place and the oldest is lost, so index 0 stays the
// oldest line. This does not announce a change; ChatNotice does that for its own lines.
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

bool TCribController::IsOwnName(const std::string& name) const {
  const std::string own = SanitizeName(PlayerName);
  return SameName(name, own) || SameName(name, AsServerSendsIt(own));
}

// A seat number settles whose line it is; a spectator has none, so the name decides, compared with
// its case. The player's own lines are filed even while chat is muted. A line filtered out is not
// stored, so unmuting or unblocking does not bring it back.
void TCribController::ReceiveChat(int seat, const std::string& name, const std::string& text) {
  const bool own = seat >= 0 ? IsLocalSeat(seat)
                             : PlainSpaces(name) == AsServerSendsIt(SanitizeName(PlayerName));
  if (own || (!ChatMuted && !IsBlocked(name))) AddChatLine(seat, name, text);
}

// A handled command stays on this machine. Other text starting with a slash is sent as ordinary
// chat.
void TCribController::SendChat(const std::string& text) {
  const std::string t = TrimBlanks(text);
  if (t.empty() || ChatCommand(t)) return;
  if (CanChat()) Client->Say(t);
}

bool TCribController::ChatCommand(const std::string& text) {
  if (text.empty() || text[0] != '/') return false;
  const size_t space = text.find(' ');
  // For "/block Ann Lee" the space is at 6, so five characters from index 1 give "block" and the
  // rest gives "Ann Lee".
  const std::string command = Lower(text.substr(1, space == std::string::npos ? space : space - 1));
  const std::string arg = space == std::string::npos ? "" : TrimBlanks(text.substr(space + 1));
  if (command == "blocked") {
    if (BlockedCount == 0) {
      ChatNotice("Nobody is blocked.");
    } else {
      std::string list;
      for (int i = 0; i < BlockedCount; ++i) list += (i > 0 ? ", " : "") + Blocked[i];
      ChatNotice("Blocked: " + list + ".");
    }
    return true;
  }
  if (command != "block" && command != "unblock") return false;
  if (arg.empty()) {
    ChatNotice("Type /" + command + " and the name.");
  } else if (command == "block" && IsOwnName(arg)) {
    // Only blocking is refused here: an entry that matches the player's present name can still be
    // unblocked.
    ChatNotice("You cannot block yourself.");
  } else {
    SetBlocked(arg, command == "block");
  }
  return true;
}

void TCribController::SetBlocked(const std::string& name, bool block) {
  if (name.empty()) return;
  if (!block) {
    // Closes the gaps in place, which works because kept never passes i. The name passed in must
    // not refer to an entry of Blocked, since this loop may overwrite it.
    int kept = 0;
    for (int i = 0; i < BlockedCount; ++i) {
      if (!SameName(Blocked[i], name)) Blocked[kept++] = Blocked[i];
    }
    BlockedCount = kept;
    ChatNotice(name + " is not blocked any more.");
    SaveSettings();
    return;
  }
  // Tested before the limit, so repeating a block on a full list does nothing instead of reporting
  // it full.
  if (IsBlocked(name)) return;
  if (BlockedCount >= MaxBlocked) {
    ChatNotice("The block list is full: unblock somebody first.");
    return;
  }
  Blocked[BlockedCount++] = name;
  ChatNotice(name + " is blocked: you will not see what they say.");
  SaveSettings();
}

// Places go to whoever is remembered first, and later names are dropped once the list is full, so
// the caller's order is the priority.
void TCribController::RememberName(const std::string& name) {
  if (name.empty() || CandidateCount >= MaxCandidates) return;
  if (IsOwnName(name)) return;
  for (int i = 0; i < CandidateCount; ++i) {
    if (SameName(Candidates[i], name)) return;
  }
  Candidates[CandidateCount++] = name;
}

void TCribController::GatherCandidates() {
  CandidateCount = 0;
  // Blocked names come first so that the picker can offer to unblock them; people at the table
  // follow, then chat speakers.
  for (int i = 0; i < BlockedCount; ++i) RememberName(Blocked[i]);
  if (Client && OnlineGame) {
    for (int seat = 0; seat < 4; ++seat) {
      const char kind = Client->LobbySeatKind(seat);
      if (IsLocalSeat(seat) || (kind != '+' && kind != '~')) continue;
      RememberName(SanitizeName(Client->LobbySeatName(seat)));
    }
  }
  // Runs from the newest line back, so recent speakers get the places that are left.
  for (int i = ChatLineCount - 1; i >= 0; --i) {
    // Notices carry the name "Chat", which would otherwise be offered as a person.
    if (ChatLines[i].Seat != -2) RememberName(SanitizeName(ChatLines[i].Name));
  }
}

}  // namespace pegloft
