// The cribbage engine: one game for two to four players or two teams.
#pragma once

#include <array>
#include <atomic>
#include <string>

#include "rules/CribBoard.h"
#include "rules/CribCard.h"
#include "rules/CribScore.h"

namespace pegloft {

enum TPhase { phDiscard, phCut, phPlay, phShow, phOver };

enum TMoveKind { mkDiscard = 0, mkCut = 1, mkPlay = 2, mkContinue = 3, mkClaim = 4, mkMuggins = 5 };

// Kind is a TMoveKind; a plain int, so a stray value from a caller is refused.
struct TCribMove {
  int Kind = 0;
  int A = 0;
  int B = -1;
};

// Serial numbers of engine events come from this one process-wide counter,
// shared by every engine, so an observer sees a new event by its serial.
extern std::atomic<int> GEventCounter;

class TCribGame {
 public:
  int Players = 2;
  bool Teams = false;
  int Target = 121;
  TPhase Phase = phOver;
  int Dealer = 0;
  int Turn = 0;
  std::array<int, 52> Deck{};
  int DeckPos = 0;
  std::array<std::array<int, 6>, 4> Hands{};
  std::array<int, 4> HandCount{};
  std::array<THand4, 4> Kept{};
  std::array<bool, 4> Discarded{};
  THand4 Crib{};
  int CribCount = 0;
  int Starter = NoCard;
  std::array<int, 20> PlayCards{};
  std::array<int, 20> PlayBy{};
  int PlayLen = 0;
  int PlayCount = 0;
  int LastPlayer = 0;
  std::array<int, 4> Scores{};
  std::array<int, 4> PrevScores{};
  int ShowIndex = 0;
  int ShowSeat = 0;
  bool ShowIsCrib = false;
  THandScore ShowScore;
  bool Muggins = false;
  int Claimed = 0;
  int MugginsBy = -1;
  int Winner = -1;
  int LastScoreSeat = 0;
  int LastScorePoints = 0;
  std::string LastScoreReason;
  int HandNo = 0;
  int EventNo = 0;
  std::string EventText;
  int EventSeat = 0;
  TRng Rng;
  int Seed = 0;
  std::string Moves;

  void NewGame(int players, bool teams, int target, int seed);

  int NextSeat(int seat) const { return (seat + 1) % Players; }
  int SideOf(int seat) const { return Teams ? seat % 2 : seat; }
  int SideCount() const { return Teams ? 2 : Players; }
  int DiscardCount() const { return Players == 2 ? 2 : 1; }
  int FirstSeat() const { return NextSeat(Dealer); }
  int CardsLeft() const { return 52 - DeckPos; }
  bool IsOver() const { return Phase == phOver; }

  bool ApplyMove(int seat, const TCribMove& move);
  bool CanAct(int seat) const;
  int WhoseTurn() const;
  bool CanDiscard(int seat) const;
  bool Discard(int seat, int i, int j);
  bool Cut(int seat, int index);
  bool CanPlayCard(int seat, int index) const;
  bool CanPlayAny(int seat) const;
  bool AnyoneCanPlay() const;
  bool PlayCard(int seat, int index);
  int SkunkLevel(int side) const;
  std::string RecordText() const;
  int StateHash() const;

  // The show (counting, claims and muggins).
  bool MugginsOpen() const;
  bool Claim(int seat, int points);
  bool CallMuggins(int seat);
  bool Continue(int seat);

 private:
  void Deal();
  void Shuffle();
  bool AddScore(int seat, int points, const char* reason);
  void ResetCount();
  int NextWithCards(int seat) const;
  void SettlePlay();
  void StartShow();
  void ShowCurrent();
  void AppendMove(int seat, const std::string& text);
  void RaiseEvent(int seat, std::string text);
};

}  // namespace pegloft
