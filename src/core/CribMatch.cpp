// The local match: starting it, the local player's clicks as engine moves,
// the computer seats' paced moves and the table's clocks.
#include <algorithm>
#include <cmath>

#include "core/CribController.h"

namespace pegloft {

void TCribController::StartLocalMatch() {
  CampMatch = false;
  RestoreSkill();
  SaveSettings();
  Game = LocalGame.get();
  ResumeLocal = true;
  // Team play is passed on only with four players, so ConfigTeams has no effect at a table of two
  // or three.
  LocalGame->NewGame(ConfigPlayers, ConfigTeams && ConfigPlayers == 4, ConfigTarget, NewSeed());
  LocalGame->Muggins = ConfigMuggins;
  // Show keys are built from the hand number and show index, which can repeat in a new match. A
  // key left from the last match could make NarrateShow or PrepareExplain take a new count for one
  // already told.
  ExplainKey = 0;
  ShowKey = 0;
  ClaimKey = 0;
  SetSeed(AiRng, NewSeed());
  BeginMatch(true);
}

void TCribController::BeginMatch(bool fresh) {
  GameInProgress = true;
  Mode = mdPlaying;
  Sel1 = -1;
  Sel2 = -1;
  Notice.clear();
  if (fresh) {
    LogCount = 0;
    // The first deal is announced right here, so its number is noted to stop AfterMove from
    // announcing the same hand again.
    LastHandNo = Game->HandNo;
    DealBannerMs = DealBannerTime;
    EmitSound(snDeal);
  }
  ScoreAnimSide = -1;
  // With nothing left on the delay, the first tick that finds a computer due to act makes its move
  // without a pause.
  ComputerDelayMs = 0;
  BuildRegions();
  Changed();
}

int TCribController::LocalSeat() const {
  if (!OnlineGame) return 0;
  return Watching ? -1 : MySeat;
}

bool TCribController::IsComputerSeat(int seat) const { return !OnlineGame && seat != 0; }

void TCribController::CardClicked(int i) {
  const TCribGame& g = *Game;
  const int s = LocalSeat();
  if (s < 0) return;
  if (g.Phase == phDiscard && g.CanDiscard(s)) {
    // With two cards to discard and places 2 and 4 chosen, a click on 5 leaves 5 and 4; a click on
    // 2 instead empties Sel1, and the next new choice fills it.
    if (i == Sel1)
      Sel1 = -1;
    else if (i == Sel2)
      Sel2 = -1;
    else if (Sel1 < 0)
      Sel1 = i;
    else if (g.DiscardCount() == 2 && Sel2 < 0)
      Sel2 = i;
    else
      Sel1 = i;  // the first choice gives way
  } else if (g.Phase == phPlay && g.Turn == s && g.CanPlayCard(s, i)) {
    SubmitMove({mkPlay, i, -1});
  }
}

void TCribController::ConfirmDiscard() {
  const int s = LocalSeat();
  if (s < 0 || !Game->CanDiscard(s) || Sel1 < 0) return;
  if (Game->DiscardCount() != 1 && Sel2 < 0) return;
  SubmitMove({mkDiscard, Sel1, Sel2});
  // AfterMove clears the choice only on a new hand or in the play. While other seats still have to
  // discard, the old places would point at different cards.
  if (!OnlineGame) {
    Sel1 = -1;
    Sel2 = -1;
  }
}

void TCribController::CutAt(double x) {
  const TCribGame& g = *Game;
  const int s = LocalSeat();
  if (s < 0 || g.Phase != phCut || s != g.FirstSeat()) return;
  double f = (x - Layout.DeckRect.X) / Layout.DeckRect.W;
  if (f < 0) f = 0;
  if (!(f <= 0.999)) f = 0.999;  // also catches a NaN from an empty deck rectangle
  // With 40 cards left, a click halfway gives 20, and the cap of 0.999 gives 39.96, cut to 39, so
  // the index stays below the number of cards.
  SubmitMove({mkCut, static_cast<int>(std::trunc(g.CardsLeft() * f)), -1});
}

void TCribController::HumanMove(int kind, int a) {
  if (Game->Phase == phShow && LocalSeat() >= 0) SubmitMove({kind, a, -1});
}

void TCribController::SubmitMove(const TCribMove& move) {
  const int s = LocalSeat();
  if (s < 0) return;
  // An online move waits for the server's echo; it is sent by the online client.
  if (OnlineGame) return;
  // Scores and hand are copied before the move changes them: AfterMove finds the scoring side by
  // comparison, and the discard advice needs the hand as it was when the places were chosen.
  const std::array<int, 4> old = Game->Scores;
  const std::array<int, 6> held = Game->Hands[s];
  if (!Game->ApplyMove(s, move)) return;
  AfterMove(old);
  if (move.Kind == mkDiscard) NarrateDiscardAdvice(s, held, move);
}

// Runs once after each applied move, whether from the local player, a computer seat or the server.
// The order sets the log: the event, then the count of the hand, then the score.
void TCribController::AfterMove(const std::array<int, 4>& oldScores) {
  TCribGame& g = *Game;
  NarrateEvent();
  NarrateShow();

  // The peg that glides is the one the score sentence names; when one move
  // scores for two sides (the last card, then the first count of the show),
  // the other side's peg jumps.
  int side = -1;
  for (int i = 0; i < g.SideCount(); ++i) {
    if (g.Scores[i] != oldScores[i]) side = i;
  }
  if (const int told = g.LastScoreSeat >= 0 ? g.SideOf(g.LastScoreSeat) : -1;
      told >= 0 && told < g.SideCount() && g.Scores[told] != oldScores[told])
    side = told;
  if (side >= 0) {
    NarrateScore();
    ScoreAnimSide = side;
    ScoreAnimFrom = oldScores[side];
    ScoreAnimTo = g.Scores[side];
    ScoreAnimMs = 0;
  }

  if (g.HandNo != LastHandNo) {
    LastHandNo = g.HandNo;
    DealBannerMs = DealBannerTime;
    Sel1 = -1;
    Sel2 = -1;
    EmitSound(snDeal);
  }
  if (g.Phase == phPlay) {
    Sel1 = -1;
    Sel2 = -1;
  }
  // Mode turns to mdOver only at the end of this method, so the result is booked and its sound
  // played on the first pass that sees the game over.
  if (g.IsOver() && Mode != mdOver) {
    if (CampMatch && !ResultBooked) RecordCampaignResult();
    const int p = OnlineGame ? MySeat : 0;
    if (p >= 0) EmitSound(g.SideOf(p) == g.Winner ? snWin : snLose);
  }
  if (OnlineGame && g.Phase == phPlay && MySeat >= 0 && g.WhoseTurn() == MySeat &&
      g.EventSeat != MySeat && !g.IsOver())
    EmitSound(snTurn);
  if (g.IsOver()) Mode = mdOver;
}

bool TCribController::ComputerShouldAct() const {
  const TCribGame& g = *Game;
  if (Mode != mdPlaying || OnlineGame || g.IsOver() || !IsComputerSeat(g.WhoseTurn())) return false;
  // Without muggins the show moves on only when the local player says "Next".
  return g.Phase != phShow || (g.Muggins && (g.Claimed < 0 || g.MugginsOpen()));
}

void TCribController::ComputerMove() {
  int seat = 0;
  TCribMove move;
  // When no move is chosen or the engine refuses it, the game is not narrated; Tick reloads the
  // delay and tries again later.
  if (!ChooseMove(*Game, AiRng, static_cast<TSkill>(ConfigSkill), seat, move)) return;
  const std::array<int, 4> old = Game->Scores;
  if (Game->ApplyMove(seat, move)) AfterMove(old);
}

double TCribController::DisplayedScore(int side) const {
  // Only the gliding side is interpolated: from 10 to 14, halfway through PegGlideTime, it shows
  // 12. The other sides show their engine score at once.
  if (side == ScoreAnimSide)
    return ScoreAnimFrom +
           (ScoreAnimTo - ScoreAnimFrom) * std::min(1.0, ScoreAnimMs / PegGlideTime);
  if (side < 0 || side > 3) return 0;
  return Game->Scores[side];
}

int TCribController::SkunkedSide() const {
  const TCribGame& g = *Game;
  if (!g.IsOver() || (Mode != mdPlaying && Mode != mdOver)) return -1;
  int best = -1;
  int bestLevel = 0;
  for (int side = 0; side < g.SideCount(); ++side) {
    const int level = g.SkunkLevel(side);
    // The strict comparison lets a double skunk beat a single one, and on equal levels the lower
    // side number stays.
    if (level > bestLevel) {
      best = side;
      bestLevel = level;
    }
  }
  return best;
}

double TCribController::OverSeconds() const { return OverMs / 1000; }

// Hand 3 with show index 2 gives 26. Keys stay distinct within a match as long as the show index
// is below 8.
int TCribController::CurrentShowKey() const { return Game->HandNo * 8 + Game->ShowIndex; }

THand4 TCribController::ShowHand() const {
  const TCribGame& g = *Game;
  if (g.ShowIsCrib) return g.Crib;
  const auto& row = g.Hands[g.ShowSeat];
  return {row[0], row[1], row[2], row[3]};
}

void TCribController::PrepareExplain() {
  // Both NarrateShow and Tick call this, so the key check keeps a second call from restarting the
  // explanation of the same hand.
  if (!CountingShow() || CurrentShowKey() == ExplainKey) return;
  ExplainKey = CurrentShowKey();
  ExplainMs = 0;
  ExplainShown = 0;
  ExplainHand(ShowHand(), Game->Starter, Game->ShowIsCrib, Explain);
}

bool TCribController::IsExplaining() const {
  return ConfigLearning && CountingShow() && ExplainKey == CurrentShowKey();
}

bool TCribController::EndedByShow() const {
  const TCribGame& g = *Game;
  if (!g.IsOver() || g.Winner < 0) return false;
  // These texts must match the engine's score reasons exactly; a changed wording there would stop
  // a winning count from being explained.
  const std::string& r = g.LastScoreReason;
  return r == "the hand" || r == "the crib" || r == "muggins";
}

bool TCribController::CountingShow() const { return Game->Phase == phShow || EndedByShow(); }

bool TCribController::ExplainRunning() const {
  // The extra step keeps the last line up for a while: a hand with three lines runs for four
  // steps.
  return IsExplaining() && ExplainMs < (Explain.Count + 1) * ExplainStepTime;
}

bool TCribController::ShowPanelVisible() const { return Game->Phase == phShow || ExplainRunning(); }

int TCribController::ExplainStep() const {
  const int n = static_cast<int>(std::trunc(ExplainMs / ExplainStepTime)) + 1;
  return std::min(n, Explain.Count);
}

void TCribController::Tick(int ms) {
  // A negative PerfectMs means no celebration is running.
  if (PerfectMs >= 0) {
    PerfectMs += ms;
    if (PerfectMs > PerfectMaxTime) ClosePerfect();
  }
  if (ScoreAnimSide >= 0) {
    ScoreAnimMs += ms;
    if (ScoreAnimMs >= PegGlideTime) ScoreAnimSide = -1;
  }
  if (DealBannerMs > 0) DealBannerMs = std::max(0.0, DealBannerMs - ms);

  const TCribGame& g = *Game;
  // The end of the game waits for a celebration or a count still being told.
  const bool ending = PerfectMs >= 0 || ExplainRunning();
  if (g.IsOver() && (Mode == mdPlaying || Mode == mdOver) && !ending) {
    if (OverStarted) {
      if (OverMs < OverSceneTime) OverMs += ms;
    } else {
      OverStarted = true;
      OverMs = 0;
      SkunkSounds = 0;
    }
    const int skunked = SkunkedSide();
    const int level = skunked >= 0 ? g.SkunkLevel(skunked) : 0;
    // The first sound comes at FirstSkunkSoundTime and a second, for level 2, one SkunkSoundGap
    // later. SkunkSounds counts those already played, so a tick adds at most one.
    if (SkunkSounds < level && OverMs >= SkunkSounds * SkunkSoundGap + FirstSkunkSoundTime) {
      ++SkunkSounds;
      EmitSound(snSkunk);
    }
  } else {
    // Clearing the flag makes the closing scene start from zero the next time its conditions hold.
    OverStarted = false;
  }

  if (ConfigLearning && CountingShow()) {
    PrepareExplain();  // now explaining this very hand
    ExplainMs += ms;
    const int n = ExplainStep();  // 0 for a hand with nothing to tell
    if (ExplainShown < n) {
      ExplainShown = n;
      EmitSound(snCount);
    }
  }

  if (!ComputerShouldAct()) {
    // Reloading while no computer is due gives the next computer turn its full pause.
    ComputerDelayMs = ComputerDelay;
    return;
  }
  ComputerDelayMs -= ms;
  if (ComputerDelayMs > 0) return;
  ComputerMove();
  ComputerDelayMs = ComputerDelay;
  BuildRegions();
  Changed();
}

bool TCribController::IsAnimating() const {
  // A waiting computer counts as animation because its delay runs down only in Tick.
  if (PerfectMs >= 0 || ScoreAnimSide >= 0 || DealBannerMs > 0 || ComputerShouldAct()) return true;
  if (SkunkedSide() >= 0 && (!OverStarted || OverMs < OverSceneTime)) return true;
  return ExplainRunning();
}

}  // namespace pegloft
