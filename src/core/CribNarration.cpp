// The narration: the table's running story in English sentences, the names
// and verb forms of the seats, the deal banner and the result lines.
#include <algorithm>

#include "core/CribController.h"
#include "net/CribClient.h"

namespace pegloft {

void TCribController::AddLog(const std::string& line) {
  if (LogCount == MaxLogLines) {
    std::move(Log.begin() + 1, Log.end(), Log.begin());
    LogCount = MaxLogLines - 1;
  }
  Log[LogCount++] = line;
  // A rejoin's history comes back to the log, but it is no news to read out.
  if (!Replaying) ++LogSerial;
}

bool TCribController::IsLocalSeat(int seat) const {
  if (OnlineGame) return !Watching && seat == MySeat;
  return seat == 0;
}

std::string CompassName(int players, int seat) {
  static constexpr const char* kTwo[] = {"South", "North"};
  static constexpr const char* kThree[] = {"South", "West", "East"};
  static constexpr const char* kFour[] = {"South", "West", "North", "East"};
  if (seat < 0 || seat >= players) return "Computer";
  switch (players) {
    case 2:
      return kTwo[seat];
    case 3:
      return kThree[seat];
    case 4:
      return kFour[seat];
    default:
      return "Computer";
  }
}

std::string TCribController::SeatName(int seat) const {
  if (IsLocalSeat(seat)) return "You";
  if (!OnlineGame) {
    if (CampMatch) return ShortName(GetOpponent(CampOpp));
    // A local game of two has one computer, which needs no seat's name.
    return Game->Players == 2 ? "Computer" : CompassName(Game->Players, seat);
  }
  const char kind = Client ? Client->LobbySeatKind(seat) : 'x';
  const std::string name = kind == '+' || kind == '~' ? Client->LobbySeatName(seat) : "";
  return name.empty() ? OnlineComputerName(seat) : name;
}

std::string TCribController::Possessive(int seat) const {
  const std::string name = SeatName(seat);
  return name == "You" ? "Your" : name + "'s";
}

std::string TCribController::DealerPossessive() const {
  const int dealer = Game->Dealer;
  return SeatName(dealer) == "You" ? "your" : Possessive(dealer);
}

std::string TCribController::Verb(int seat, const std::string& verb) const {
  if (SeatName(seat) != "You") return verb;
  if (verb == "is") return "are";
  if (verb.size() > 1 && verb.back() == 's') return verb.substr(0, verb.size() - 1);
  return verb;
}

void TCribController::NarrateEvent() {
  const TCribGame& g = *Game;
  if (g.EventNo == LastEventNo || g.EventText.empty()) return;
  LastEventNo = g.EventNo;
  const std::string& t = g.EventText;
  const size_t k = t.find(' ');
  const std::string first = t.substr(0, k);
  const std::string rest = k == std::string::npos ? "" : t.substr(k);
  AddLog(SeatName(g.EventSeat) + " " + Verb(g.EventSeat, first) + rest + ".");
  if (first == "cuts")
    EmitSound(snCut);
  else if (first == "puts" || first == "plays")
    EmitSound(snCard);
}

void TCribController::NarrateShow() {
  const TCribGame& g = *Game;
  // A count that wins the game ends the show at once; it is told all the same.
  if (!CountingShow() || (g.Muggins && g.Claimed < 0)) return;
  const int key = CurrentShowKey();
  if (key == ShowKey) return;
  ShowKey = key;
  THandExplain e;
  ExplainHand(ShowHand(), g.Starter, g.ShowIsCrib, e);
  const std::string text = e.Count > 0 ? ExplainText(e, e.Count) : "nothing, 0.";
  // Explained from the first paint on, also when the count has ended the game.
  if (ConfigLearning) PrepareExplain();
  if (e.Total == 29) OnPerfectHand(g.ShowSeat, g.ShowIsCrib, ShowHand());
  AddLog(Possessive(g.ShowSeat) + (g.ShowIsCrib ? " crib: " : " hand: ") + text);
}

void TCribController::NarrateScore() {
  const TCribGame& g = *Game;
  const std::string points = std::to_string(g.LastScorePoints);
  const std::string& reason = g.LastScoreReason;
  if (g.LastScoreSeat < 0)
    AddLog(points + " (" + reason + ").");
  else
    AddLog(SeatName(g.LastScoreSeat) + " " + Verb(g.LastScoreSeat, "scores") + " " + points + " (" +
           reason + ").");
  // In learning mode the explanation plays its own count sounds.
  if (ConfigLearning && CountingShow() && (reason == "the hand" || reason == "the crib")) return;
  EmitSound(g.LastScorePoints == 1 ? snPeg : snScore);
}

std::string TCribController::DealBannerText() const {
  if (DealBannerMs <= 0) return "";
  const int dealer = Game->Dealer;
  return SeatName(dealer) == "You" ? "Your deal" : SeatName(dealer) + " deals";
}

std::string TCribController::WinnerText() const {
  const int w = Game->Winner;
  if (w < 0) return "";
  return SeatName(w) + " " + Verb(w, "wins") + "!";
}

std::string TCribController::SkunkText() const {
  const int s = SkunkedSide();
  if (s < 0) return "";
  const int level = Game->SkunkLevel(s);
  return SeatName(s) + " " + Verb(s, "is") + " " + (level == 2 ? "double skunked" : "skunked") +
         ": under " + std::to_string(Game->Target - level * 30) + " points.";
}

}  // namespace pegloft
