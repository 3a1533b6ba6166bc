// The narration: the table's running story in English sentences, the names
// and verb forms of the seats, the deal banner and the result lines.
#include <algorithm>

#include "core/CribController.h"

namespace pegloft {

void TCribController::AddLog(const std::string& line) {
  if (LogCount == MaxLogLines) {
    std::move(Log.begin() + 1, Log.end(), Log.begin());
    LogCount = MaxLogLines - 1;
  }
  Log[LogCount++] = line;
  ++LogSerial;
}

bool TCribController::IsLocalSeat(int seat) const {
  if (OnlineGame) return !Watching && seat == MySeat;
  return seat == 0;
}

namespace {

// The computer seats of a local game of three or four sit round the table
// like a card table's compass seats, in the order play goes (you are South).
std::string CompassName(int players, int seat) {
  static constexpr const char* kThree[] = {"West", "East"};
  static constexpr const char* kFour[] = {"West", "North", "East"};
  if (players == 3 && seat >= 1 && seat <= 2) return kThree[seat - 1];
  if (players == 4 && seat >= 1 && seat <= 3) return kFour[seat - 1];
  return "Computer";
}

}  // namespace

std::string TCribController::SeatName(int seat) const {
  if (IsLocalSeat(seat)) return "You";
  if (!OnlineGame) {
    if (CampMatch) return ShortName(GetOpponent(CampOpp));
    return CompassName(Game->Players, seat);
  }
  // Online seats taken by people arrive with the online client.
  return "Computer";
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
