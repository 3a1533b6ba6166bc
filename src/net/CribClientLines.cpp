// Every line the server sends, read into the client's state. Reading never
// fails: a line that fits no message is ignored. Nothing from the server is
// trusted to index anything: seats outside 0..3 (and -1 where a spectator is
// meant), player counts outside 2..4 and absurd list lengths are refused.
#include <algorithm>
#include <charconv>

#include "net/CribClient.h"

namespace pegloft {

namespace {

using TWords = std::vector<std::string_view>;

// The moves' letters by kind, and how many words each takes on the wire.
constexpr char MoveLetters[] = "dcpkmg";

// One wire form: Lo and Hi bound the first number after the letter only. A third word has its own
// range, -1 to 5, in WordsToMove.
struct TMoveForm {
  char Letter;
  int Kind;
  int Words;  // the letter included
  int Lo, Hi;
};

// Words decides how many words OnMove takes from a line and how many WordsToMove insists on. The
// letters must agree with MoveLetters, which MoveToText indexes by kind.
constexpr TMoveForm MoveForms[] = {
    {'d', mkDiscard, 3, 0, 5},  {'c', mkCut, 2, 0, 51},   {'p', mkPlay, 2, 0, 5},
    {'k', mkContinue, 1, 0, 0}, {'m', mkClaim, 2, 0, 29}, {'g', mkMuggins, 1, 0, 0},
};

const TMoveForm* FormOf(std::string_view letter) {
  if (letter.size() != 1) return nullptr;
  for (const TMoveForm& f : MoveForms)
    if (f.Letter == letter[0]) return &f;
  return nullptr;
}

// Lies outside each range that WordsToMove tests, so a word that is no number fails the same check
// as a number out of range.
constexpr int Unparsed = -99999;

bool PlayerCountOk(int n) { return n >= 2 && n <= 4; }
bool SeatOk(int seat) { return seat >= 0 && seat <= 3; }

// The text after the first skip bytes, without spaces and control characters at either end; empty
// when skip reaches the end of the line.
std::string Rest(std::string_view line, size_t skip) {
  line = skip < line.size() ? line.substr(skip) : std::string_view();
  while (!line.empty() && static_cast<unsigned char>(line.front()) <= ' ') line.remove_prefix(1);
  while (!line.empty() && static_cast<unsigned char>(line.back()) <= ' ') line.remove_suffix(1);
  return std::string(line);
}

}  // namespace

int WordToInt(std::string_view word, int def) {
  // Eleven characters hold the longest 32-bit value, "-2147483648".
  if (word.empty() || word.size() > 11) return def;
  const char* first = word.data();
  const char* last = first + word.size();
  int value = 0;
  const auto [end, ec] = std::from_chars(first, last, value);
  // Both tests are needed: ec catches overflow such as "2147483648", while end != last catches
  // trailing text such as "12x", of which from_chars would accept the 12.
  if (ec != std::errc() || end != last) return def;
  return value;
}

// The words are views into line, so the text behind it must outlive them. Only ' ' separates; a
// tab stays inside its word. Whatever follows the last word allowed is dropped.
std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size() && static_cast<int>(words.size()) < MaxSplitWords) {
    while (i < line.size() && line[i] == ' ') ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    // Trailing spaces leave an empty run at the end, which is no word.
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

std::string MoveToText(const TCribMove& m) {
  // The range test must come before MoveLetters is indexed by the kind.
  if (m.Kind < 0 || m.Kind > 5 || m.Kind == mkContinue) return "k";
  std::string t(1, MoveLetters[m.Kind]);
  if (m.Kind == mkDiscard) return t + " " + std::to_string(m.A) + " " + std::to_string(m.B);
  if (m.Kind == mkMuggins) return t;
  return t + " " + std::to_string(m.A);
}

// Leaves move untouched on failure. For "d 3 -1" the form wants three words, 3 lies in 0..5 and -1
// is allowed as the second number; "p 6" fails because 6 is above Hi.
bool WordsToMove(const std::vector<std::string_view>& words, TCribMove& move) {
  if (words.empty()) return false;
  const TMoveForm* f = FormOf(words[0]);
  if (!f || static_cast<int>(words.size()) != f->Words) return false;
  TCribMove m{f->Kind, 0, -1};
  if (f->Words >= 2) {
    m.A = WordToInt(words[1], Unparsed);
    if (m.A < f->Lo || m.A > f->Hi) return false;
  }
  if (f->Words == 3) {
    m.B = WordToInt(words[2], Unparsed);
    if (m.B < -1 || m.B > 5) return false;
  }
  move = m;
  return true;
}

// Picks a handler by the first word. The word counts tested here are what lets the handlers index
// w without checks of their own; those called without a count test w.size() themselves. The words
// point into line, so a handler copies what it keeps.
void TCribClient::HandleLine(const std::string& line) {
  SilentMs = 0;  // any line at all: the server is there
  // Chat is handled before the split, which would lose the spacing of the text and the words
  // beyond the limit.
  if (line.starts_with("chat ")) {
    ParseChat(line);
    Notify();
    return;
  }
  const TWords w = SplitWords(line);
  if (w.empty()) return;
  const std::string_view head = w[0];
  const size_t n = w.size();
  if (head == "ok") {
    OnOk();
  } else if (head == "perfect" && n >= 2) {
    OnPerfect(line);
  } else if (head == "reload") {
    OnReload(w);
  } else if (head == "err") {
    OnErr(line);
  } else if (head == "room" && n >= 5) {
    OnRoom(w);
  } else if (head == "lobby" && n >= 13) {
    OnLobby(w);
  } else if (head == "rooms" && n >= 2) {
    OnRooms(w);
  } else if (head == "rl" && n >= 8) {
    OnRoomLine(w);
  } else if (head == "start" && n >= 7) {
    OnStart(w);
  } else if (head == "mv" && n >= 4) {
    OnMove(w);
  } else if (head == "live") {
    OnLive(w);
  } else if (head == "clock" && n >= 3) {
    OnClock(w);
  } else if (head == "timeout" && n >= 2) {
    OnTimeout(w);
  } else if (head == "replaced") {
    // Disarmed, or two windows could keep taking the same seat from each other.
    RejoinArmed = false;
    ErrorMessage = "This game was opened in another window, which has taken over your seat.";
  } else if (head == "rej") {
    ++RejectCount;
  }
  // "over" needs nothing: the mirrored game knows when it is over.
  Notify();
}

// The greeting was accepted: a waiting Hall of Fame entry goes out first, then the command held
// back until now, which is cleared so that it is sent once.
void TCribClient::OnOk() {
  ClientPhase = cpIdle;
  if (!PerfectProof.empty()) SendPerfectNow();
  if (!PendingLine.empty()) {
    Send(PendingLine);
    PendingLine.clear();
    AwaitingReply = true;
  }
}

void TCribClient::OnPerfect(std::string_view line) {
  // An answer to nothing this client sent is no news of its own.
  if (!PerfectAwaiting) return;
  // The word is searched for because spaces may precede it; SplitWords skipped them, but line
  // still has them.
  PerfectAnswer = Utf8Cut(Rest(line, line.find("perfect") + 7), MaxMessageBytes);
  PerfectAwaiting = false;
  SentName.clear();
  SentProof.clear();
}

void TCribClient::OnReload(const TWords& w) {
  AwaitingReply = false;
  VersionRefused = true;
  // Another attempt would present the same version again.
  RejoinArmed = false;
  ErrorMessage = w.size() >= 2
                     ? "The server runs version " + std::string(w[1]) + " of the game, this is " +
                           ClientVersion + ". Please update (reload the page)."
                     : "The server runs a different version of the game. Please update.";
}

void TCribClient::OnErr(std::string_view line) {
  AwaitingReply = false;
  ErrorMessage = Utf8Cut(Rest(line, line.find("err") + 3), MaxMessageBytes);
  // The phase tells the meaning of an "err": with a rejoin armed but no room entered yet, it
  // answers the attempt to take the seat back. Inside a room it refuses one command, and otherwise
  // only the message is kept.
  if (RejoinArmed && ClientPhase != cpInRoom) {
    // The server refused to give the seat back: the room is gone for us.
    RejoinArmed = false;
    // Copied before RoomCode is cleared, for TakeRejoinRefused to report.
    RefusedRoom = RoomCode;
    RoomCode.clear();
    SeatToken.clear();
  } else if (ClientPhase == cpInRoom) {
    ++ComplaintSerial;
  }
}

void TCribClient::OnRoom(const TWords& w) {
  const int seat = WordToInt(w[2], 0);
  // Checked before anything is changed, so a refused line leaves the old state whole.
  if (seat < -1 || seat > 3) return;
  AwaitingReply = false;
  RoomCode = Utf8Cut(w[1], MaxCodeBytes);
  Watching = seat < 0;
  // A spectator gets 0 so that Seat remains a valid index; Watching tells the two apart.
  Seat = Watching ? 0 : seat;
  IsHost = w[3] == "1";
  SeatToken = Watching ? "" : Utf8Cut(w[4], MaxTokenBytes);
  ClientPhase = cpInRoom;
  RejoinArmed = true;
  // In the room again, so the next drop starts from the shortest delay.
  RetryIndex = 0;
  ErrorMessage.clear();
}

void TCribClient::OnLobby(const TWords& w) {
  const int players = WordToInt(w[1], 4);
  if (!PlayerCountOk(players)) return;
  RoomPlayers = players;
  RoomTeams = WordToInt(w[2], 0);
  RoomFlags = WordToInt(w[3], 0);
  RoomSkill = WordToInt(w[4], 1);
  RoomTimer = WordToInt(w[5], 0);
  RoomPublic = w[6] == "1";
  RoomStatus = std::string(w[7]);
  // A seat word is a mark and a name.
  for (int i = 0; i < 4; ++i) SeatWords[i] = Utf8Cut(w[8 + i], 1 + MaxNameBytes);
}

// Opens a list that OnRoomLine then fills. "rooms 3" makes three blank entries, and the third "rl"
// completes it; a total of zero or less is complete at once.
void TCribClient::OnRooms(const TWords& w) {
  const int total = WordToInt(w[1], 0);
  AwaitingReply = false;
  RoomsReceived = 0;
  if (total > MaxListedRooms) {
    // No server sends such a list; nothing is allocated for it.
    RoomsTotal = 0;
    Rooms.clear();
    RoomsComplete = false;
    return;
  }
  RoomsTotal = total > 0 ? total : 0;
  Rooms.assign(RoomsTotal, TRoomInfo{});
  RoomsComplete = RoomsTotal == 0;
}

void TCribClient::OnRoomLine(const TWords& w) {
  // Rooms has RoomsTotal entries, so this keeps the index in range and ignores surplus lines,
  // including those after a refused list.
  if (RoomsReceived >= RoomsTotal) return;
  TRoomInfo& r = Rooms[RoomsReceived];
  r.Code = Utf8Cut(w[1], MaxCodeBytes);
  r.Info2 = Utf8Cut(w[2], MaxCodeBytes);
  r.Size = WordToInt(w[3], 4);
  r.Seated = WordToInt(w[4], 0);
  r.Info5 = WordToInt(w[5], 0);
  r.Info6 = WordToInt(w[6], 0);
  r.Info7 = Utf8Cut(w[7], MaxNameBytes);
  ++RoomsReceived;
  RoomsComplete = RoomsReceived >= RoomsTotal;
}

void TCribClient::OnStart(const TWords& w) {
  const int players = WordToInt(w[2], 4);
  // Moves of the previous game must go even when this start is refused below. With Live off, the
  // moves that follow count as catch-up until "live" arrives.
  ClearMoves();
  Live = false;
  RoomStatus = "playing";
  if (!PlayerCountOk(players)) {
    // The engine cannot play it: the controller treats it as a fault.
    StartFault = true;
    return;
  }
  StartSeed = WordToInt(w[1], 1);
  RoomPlayers = players;
  RoomTeams = WordToInt(w[3], 0);
  RoomFlags = WordToInt(w[4], 0);
  RoomSkill = WordToInt(w[5], 1);
  RoomTimer = WordToInt(w[6], 0);
  StartPending = true;
}

void TCribClient::OnMove(const TWords& w) {
  const int seq = WordToInt(w[1], -1);
  const int seat = WordToInt(w[2], -1);
  const TMoveForm* f = FormOf(w[3]);
  // Splits the move from an optional hash behind it. In "mv 7 2 d 3 -1 55" the form takes three
  // words, leaving 55 as the check; in "mv 8 0 k 55" it takes one. The minimum keeps a short line
  // from being read past its end, and WordsToMove then refuses it for its word count.
  const size_t take = std::min<size_t>(f ? f->Words : 1, w.size() - 3);
  const TWords moveWords(w.begin() + 3, w.begin() + 3 + take);
  TNetMove m;
  if (seq < 0 || seat < 0 || !WordsToMove(moveWords, m.Move)) return;
  if (MoveCount >= MaxQueuedMoves) return;
  m.Seq = seq;
  m.Seat = seat;  // a seat beyond 3 is queued: the controller finds it inapplicable
  m.Replayed = !Live;
  if (3 + take < w.size()) {
    m.HasCheck = true;
    m.Check = WordToInt(w[3 + take], 0);
  }
  // MoveCount, not the vector's size, marks the end of the queued moves; the slots beyond it are
  // spare.
  if (MoveCount == static_cast<int>(MoveQueue.size())) MoveQueue.resize(MoveQueue.size() * 2);
  MoveQueue[MoveCount++] = m;
}

void TCribClient::OnLive(const TWords& w) {
  Live = true;
  LivePending = true;
  if (w.size() >= 2) LiveCheck = WordToInt(w[1], 0);
}

// Holds one notice, not a queue: a newer clock line overwrites one not yet taken.
void TCribClient::OnClock(const TWords& w) {
  const int seat = WordToInt(w[1], 0);
  if (!SeatOk(seat)) return;
  ClockSeat = seat;
  ClockSeconds = WordToInt(w[2], 0);
  ClockPending = true;
}

void TCribClient::OnTimeout(const TWords& w) {
  const int seat = WordToInt(w[1], 0);
  if (!SeatOk(seat)) return;
  TimeoutSeat = seat;
  TimeoutPending = true;
}

// Cuts at single spaces from offset 5, just past "chat ". In "chat 2 Ann hi there" the seat ends
// at 6 and the name at 10, and all from 11 on is the text, inner spaces included.
void TCribClient::ParseChat(std::string_view line) {
  const size_t seatEnd = line.find(' ', 5);
  if (seatEnd == std::string_view::npos) return;
  const size_t nameEnd = line.find(' ', seatEnd + 1);
  if (nameEnd == std::string_view::npos) return;
  TChatMsg msg;
  msg.Seat = WordToInt(line.substr(5, seatEnd - 5), 0);
  if (msg.Seat < -1 || msg.Seat > 3) return;
  msg.Name = Utf8Cut(line.substr(seatEnd + 1, nameEnd - seatEnd - 1), MaxNameBytes);
  msg.Text = Utf8Cut(line.substr(nameEnd + 1), MaxMessageBytes);
  if (msg.Text.empty()) return;
  // A full queue gives up its oldest message for the new one.
  if (static_cast<int>(ChatQueue.size()) >= MaxChatQueue) ChatQueue.pop_front();
  ChatQueue.push_back(std::move(msg));
}

}  // namespace pegloft
