/*
 * Runs one cribbage game as a state machine: Deal opens a hand, the last discard leads to the cut,
 * the cut to the play, the end of the play to the show, and once the crib is counted the next seat
 * deals. Each move is checked against phase and seat first, and a refused one returns false with
 * nothing changed. Accepted moves are added to Moves, which together with the seed and settings
 * forms the record. Points go through AddScore, which can end the game in the middle of a move, so
 * a caller must not overwrite Phase after a win.
 */
#include "rules/Crib.h"

#include <algorithm>
#include <cstdint>

namespace pegloft {

std::atomic<int> GEventCounter{0};

namespace {
// Each step leaves the hash below this, so h * 31 stays far inside 64 bits and the result fits in
// an int.
constexpr int64_t HashModulus = 2147483629;

// Text followed by numbers, built by appending (GCC 12 warns falsely about
// prefix concatenation of temporaries at -O3).
std::string Text(const char* head, int value) {
  std::string t(head);
  t += std::to_string(value);
  return t;
}

std::string Text(const char* head, const std::string& tail) {
  std::string t(head);
  t += tail;
  return t;
}
}  // namespace

void TCribGame::NewGame(int players, bool teams, int target, int seed) {
  // The seat arrays hold four seats; a stray count from a caller must not
  // index past them or divide by zero in the dealer draw.
  players = std::clamp(players, 2, 4);
  Players = players;
  Teams = teams && players == 4;
  Target = target;
  Seed = seed;
  Moves.clear();
  // Seeding comes before the dealer draw and the shuffle, so the same seed and player count give
  // the same dealer and first deal. Muggins is not reset here and keeps the caller's value.
  SetSeed(Rng, seed);
  Scores.fill(0);
  PrevScores.fill(0);
  Winner = -1;
  HandNo = 0;
  LastScoreSeat = -1;
  LastScorePoints = 0;
  LastScoreReason.clear();
  EventText.clear();
  EventNo = 0;
  Claimed = 0;
  MugginsBy = -1;
  Dealer = Next(Rng, players);
  Deal();
}

void TCribGame::Shuffle() {
  for (int i = 0; i < 52; ++i) Deck[i] = i;
  // Fisher-Yates from a freshly ordered deck, so the result depends on the generator's state alone
  // and not on the previous hand.
  for (int i = 51; i >= 1; --i) std::swap(Deck[i], Deck[Next(Rng, i + 1)]);
}

void TCribGame::Deal() {
  ++HandNo;
  Shuffle();
  DeckPos = 0;
  HandCount.fill(0);
  Discarded.fill(false);
  for (auto& hand : Hands) hand.fill(NoCard);
  // Two players throw two of six cards, three or four throw one of five, so each keeps four. The
  // crib also ends with four; with three players the deck supplies the missing one.
  const int n = Players == 2 ? 6 : 5;
  for (int seat = 0; seat < Players; ++seat) {
    auto& hand = Hands[seat];
    for (int k = 0; k < n; ++k) hand[k] = Deck[DeckPos++];
    HandCount[seat] = n;
    // Moves name cards by their index in the hand, so changing this order would change what a
    // recorded move means.
    std::sort(hand.begin(), hand.begin() + n, CardLess);
  }
  Crib.fill(NoCard);
  CribCount = 0;
  if (Players == 3) Crib[CribCount++] = Deck[DeckPos++];
  Starter = NoCard;
  ResetCount();
  LastPlayer = -1;
  Phase = phDiscard;
  Turn = FirstSeat();
}

bool TCribGame::ApplyMove(int seat, const TCribMove& move) {
  switch (move.Kind) {
    case mkDiscard:
      return Discard(seat, move.A, move.B);
    case mkCut:
      return Cut(seat, move.A);
    case mkPlay:
      return PlayCard(seat, move.A);
    case mkContinue:
      return Continue(seat);
    case mkClaim:
      return Claim(seat, move.A);
    case mkMuggins:
      return CallMuggins(seat);
    default:
      return false;
  }
}

bool TCribGame::CanAct(int seat) const {
  switch (Phase) {
    case phDiscard:
      return CanDiscard(seat);
    case phCut:
      return seat == FirstSeat();
    case phPlay:
      return seat == Turn;
    case phShow:
      if (Muggins && Claimed < 0) return seat == ShowSeat;
      return seat >= 0 && seat < Players;
    case phOver:
      return false;
  }
  return false;
}

int TCribGame::WhoseTurn() const {
  switch (Phase) {
    case phDiscard:
      // Seats may discard in any order; this just names the first one still to do so.
      for (int seat = 0; seat < Players; ++seat)
        if (!Discarded[seat]) return seat;
      return Dealer;
    case phCut:
      return FirstSeat();
    case phPlay:
      return Turn;
    case phShow:
      if (MugginsOpen())
        for (int seat = 0; seat < Players; ++seat)
          if (SideOf(seat) != SideOf(ShowSeat)) return seat;
      return ShowSeat;
    case phOver:
      return Dealer;
  }
  return Dealer;
}

bool TCribGame::CanDiscard(int seat) const {
  return Phase == phDiscard && seat >= 0 && seat < Players && !Discarded[seat];
}

bool TCribGame::Discard(int seat, int i, int j) {
  if (!CanDiscard(seat)) return false;
  const int held = HandCount[seat];
  const bool two = DiscardCount() == 2;
  if (i < 0 || i >= held) return false;
  if (two && (j < 0 || j >= held || j == i)) return false;

  auto& hand = Hands[seat];
  Crib[CribCount++] = hand[i];
  if (two) Crib[CribCount++] = hand[j];
  int kept = 0;
  // Both indices refer to the hand as it was before the discard, so the kept cards are closed up
  // in one pass. Writing in place works because kept never passes k.
  for (int k = 0; k < held; ++k)
    if (k != i && !(two && k == j)) hand[kept++] = hand[k];
  for (int k = kept; k < held; ++k) hand[k] = NoCard;
  HandCount[seat] = kept;

  Discarded[seat] = true;
  std::string move = Text("d", i);
  move += '.';
  move += std::to_string(j);
  AppendMove(seat, move);
  RaiseEvent(seat, two ? "puts two cards in the crib" : "puts a card in the crib");

  for (int s = 0; s < Players; ++s)
    if (!Discarded[s]) return true;
  // The play empties Hands, so the four kept cards are saved here for StartShow to put back.
  for (int s = 0; s < Players; ++s)
    for (int k = 0; k < 4; ++k) Kept[s][k] = Hands[s][k];
  Phase = phCut;
  Turn = FirstSeat();
  return true;
}

bool TCribGame::Cut(int seat, int index) {
  if (Phase != phCut || seat != FirstSeat() || index < 0 || index >= CardsLeft()) return false;
  // The index counts from the top of the undealt cards: with two players 12 are dealt, so 0 to 39
  // is valid.
  Starter = Deck[DeckPos + index];
  AppendMove(seat, Text("c", index));
  RaiseEvent(seat, Text("cuts the ", CardName(Starter)));
  Phase = phPlay;
  Turn = FirstSeat();
  ResetCount();
  LastPlayer = -1;
  // Rank 10 is the jack, as ranks start at 0 for the ace. This comes after Phase is set, because
  // the two points may win the game and phOver must stand.
  if (CardRank(Starter) == 10) AddScore(Dealer, 2, "his heels");
  return true;
}

// Ignores whose turn it is, so AnyoneCanPlay can ask for every seat. At a count of 25 a card worth
// 6 fits and one worth 7 does not.
bool TCribGame::CanPlayCard(int seat, int index) const {
  return Phase == phPlay && seat >= 0 && seat < Players && index >= 0 && index < HandCount[seat] &&
         PlayCount + CardPips(Hands[seat][index]) <= 31;
}

bool TCribGame::CanPlayAny(int seat) const {
  if (seat < 0 || seat >= Players) return false;
  for (int k = 0; k < HandCount[seat]; ++k)
    if (CanPlayCard(seat, k)) return true;
  return false;
}

bool TCribGame::AnyoneCanPlay() const {
  for (int seat = 0; seat < Players; ++seat)
    if (CanPlayAny(seat)) return true;
  return false;
}

bool TCribGame::PlayCard(int seat, int index) {
  if (Phase != phPlay || seat != Turn || !CanPlayCard(seat, index)) return false;
  auto& hand = Hands[seat];
  const int card = hand[index];
  const int held = HandCount[seat];
  for (int k = index; k + 1 < held; ++k) hand[k] = hand[k + 1];
  hand[held - 1] = NoCard;
  HandCount[seat] = held - 1;

  PlayCards[PlayLen] = card;
  PlayBy[PlayLen] = seat;
  ++PlayLen;
  PlayCount += CardPips(card);
  LastPlayer = seat;
  AppendMove(seat, Text("p", index));
  RaiseEvent(seat, Text("plays the ", CardName(card)));

  if (AddScore(seat, PlayPoints(PlayCards.data(), PlayLen, PlayCount), "in the play")) return true;
  // Emptying the sequence at 31 also keeps SettlePlay from adding a point for the last card.
  if (PlayCount == 31) ResetCount();
  Turn = NextWithCards(seat);
  SettlePlay();
  return true;
}

void TCribGame::ResetCount() {
  PlayLen = 0;
  PlayCount = 0;
}

int TCribGame::NextWithCards(int seat) const {
  // Runs up to k == Players, so the seat itself is tried last and plays on when it alone holds
  // cards.
  for (int k = 1; k <= Players; ++k) {
    const int s = (seat + k) % Players;
    if (HandCount[s] > 0) return s;
  }
  return seat;
}

// Moves the turn on until someone can play or the hand's play is over. A seat whose cards are all
// too high is passed over; when nobody can play, the last player gets one for the go and the count
// restarts at 0, where the next seat holding cards can lead.
void TCribGame::SettlePlay() {
  while (Phase == phPlay) {
    bool cardsLeft = false;
    for (int seat = 0; seat < Players; ++seat) cardsLeft = cardsLeft || HandCount[seat] > 0;
    if (!cardsLeft) {
      if (PlayLen > 0 && AddScore(LastPlayer, 1, "last card")) return;
      StartShow();
      return;
    }
    if (CanPlayAny(Turn)) return;
    if (AnyoneCanPlay()) {
      Turn = NextWithCards(Turn);
      continue;
    }
    if (AddScore(LastPlayer, 1, "go")) return;
    ResetCount();
    Turn = NextWithCards(LastPlayer);
  }
}

// Returns true only when these points win the game; callers then stop. Zero points leave the last
// score's details as they were.
bool TCribGame::AddScore(int seat, int points, const char* reason) {
  if (points <= 0) return false;
  const int side = SideOf(seat);
  PrevScores[side] = Scores[side];
  Scores[side] += points;
  LastScoreSeat = seat;
  LastScorePoints = points;
  LastScoreReason = reason;
  if (Scores[side] < Target) return false;
  // A win is capped at the target: 119 plus 6 shows as 121, not 125.
  Scores[side] = Target;
  Winner = side;
  Phase = phOver;
  return true;
}

// In a game to 121 a loser below 61 gives 2, from 61 to 90 gives 1, and from 91 gives 0.
int TCribGame::SkunkLevel(int side) const {
  if (Phase != phOver || side == Winner || side < 0 || side > 3) return 0;
  if (Scores[side] < DoubleSkunkLine(Target)) return 2;
  if (Scores[side] < SkunkLine(Target)) return 1;
  return 0;
}

void TCribGame::StartShow() {
  for (int seat = 0; seat < Players; ++seat) {
    for (int k = 0; k < 4; ++k) Hands[seat][k] = Kept[seat][k];
    HandCount[seat] = 4;
  }
  ResetCount();
  Phase = phShow;
  ShowIndex = 0;
  ShowCurrent();
}

void TCribGame::ShowCurrent() {
  ShowIsCrib = ShowIndex >= Players;
  THand4 cards;
  if (ShowIsCrib) {
    ShowSeat = Dealer;
    cards = Crib;
  } else {
    // Counting starts left of the dealer and ends with the dealer's hand, then the crib. With
    // three players and dealer 2 the seats are 0, 1, 2.
    ShowSeat = (ShowIndex + Dealer + 1) % Players;
    for (int k = 0; k < 4; ++k) cards[k] = Hands[ShowSeat][k];
  }
  ScoreHand(cards, Starter, ShowIsCrib, ShowScore);
  MugginsBy = -1;
  if (Muggins) {
    // -1 means the claim is still awaited, and nothing is scored until Claim. Without muggins the
    // full total is scored at once.
    Claimed = -1;
    return;
  }
  Claimed = ShowScore.Total;
  AddScore(ShowSeat, ShowScore.Total, ShowIsCrib ? "the crib" : "the hand");
}

bool TCribGame::MugginsOpen() const {
  return Muggins && Phase == phShow && Claimed >= 0 && Claimed < ShowScore.Total && MugginsBy == -1;
}

bool TCribGame::Claim(int seat, int points) {
  if (Phase != phShow || !Muggins || Claimed >= 0 || seat != ShowSeat || points < 0 ||
      points > ShowScore.Total)
    return false;
  Claimed = points;
  AppendMove(seat, Text("m", points));
  RaiseEvent(seat, Text("claims ", points));
  AddScore(ShowSeat, points, ShowIsCrib ? "the crib" : "the hand");
  return true;
}

bool TCribGame::CallMuggins(int seat) {
  if (!MugginsOpen() || seat < 0 || seat >= Players || SideOf(seat) == SideOf(ShowSeat))
    return false;
  MugginsBy = seat;
  AppendMove(seat, "g");
  RaiseEvent(seat, "calls muggins");
  // The caller gets what was missed: a claim of 6 on a hand of 8 yields 2.
  AddScore(seat, ShowScore.Total - Claimed, "muggins");
  return true;
}

bool TCribGame::Continue(int seat) {
  if (Phase != phShow || seat < 0 || seat >= Players || (Muggins && Claimed < 0)) return false;
  if (MugginsOpen()) {
    if (SideOf(seat) == SideOf(ShowSeat)) return false;
    // -2 marks the missed points as waived, which closes MugginsOpen. The show stays on this hand,
    // and a second Continue moves it on.
    MugginsBy = -2;
    AppendMove(seat, "k");
    RaiseEvent(seat, "lets it go");
    return true;
  }
  AppendMove(seat, "k");
  ++ShowIndex;
  if (ShowIndex > Players) {
    Dealer = NextSeat(Dealer);
    Deal();
  } else {
    ShowCurrent();
  }
  return true;
}

// Seat 1 playing the card at index 3 adds "1p3,".
void TCribGame::AppendMove(int seat, const std::string& text) {
  Moves += std::to_string(seat);
  Moves += text;
  Moves += ',';
}

void TCribGame::RaiseEvent(int seat, std::string text) {
  EventNo = ++GEventCounter;
  EventText = std::move(text);
  EventSeat = seat;
}

// Seed 7, two players, no teams, target 121 and no muggins start the text with "7.2.0.121.0:".
std::string TCribGame::RecordText() const {
  std::string t = std::to_string(Seed);
  t += '.';
  t += std::to_string(Players);
  t += Teams ? ".1." : ".0.";
  t += std::to_string(Target);
  t += Muggins ? ".1:" : ".0:";
  return t + Moves;
}

int TCribGame::StateHash() const {
  int64_t h = 17;
  // Adding 1000 keeps markers such as -1 and -2 from making the sum negative. The order of the
  // calls below is part of the value.
  const auto mix = [&h](int32_t v) { h = (h * 31 + v + 1000) % HashModulus; };
  mix(Phase);
  mix(Dealer);
  mix(Turn);
  mix(PlayCount);
  mix(Starter);
  mix(PlayLen);
  for (int k = 0; k < PlayLen; ++k) mix(PlayCards[k]);
  for (int seat = 0; seat < Players; ++seat) {
    mix(Scores[seat]);
    mix(HandCount[seat]);
    for (int k = 0; k < HandCount[seat]; ++k) mix(Hands[seat][k]);
  }
  mix(Claimed);
  mix(MugginsBy);
  mix(CribCount);
  for (int k = 0; k < CribCount; ++k) mix(Crib[k]);
  return static_cast<int>(h);
}

}  // namespace pegloft
