/*
 * Plays out the pegging on a small position that keeps ranks and drops suits. PegChoices lists the
 * moves of the seat in turn; PegPlay makes one and lets PegSettle pass turns, pay the go and start
 * new counts until a seat can play or the play ends. A finished position has Winner set or Over
 * true, and PegPlay refuses further cards there.
 */
#include "ai/CribPegSearch.h"

#include <algorithm>

namespace pegloft {

namespace {

// The seat itself is tried last, so a player who alone has cards left gets the turn again.
int NextWithCards(const TPegPosition& pos, int seat) {
  for (int k = 1; k <= pos.Players; ++k) {
    const int s = (seat + k) % pos.Players;
    if (pos.Count[s] > 0) return s;
  }
  return seat;
}

bool AnyoneCanPlay(const TPegPosition& pos) {
  for (int s = 0; s < pos.Players; ++s)
    if (PegCanPlay(pos, s)) return true;
  return false;
}

// Adds points to the seat's side; true when that side reached its need.
bool AddPoints(TPegPosition& pos, int seat, int points) {
  const int side = pos.SideOf[seat];
  pos.Gain[side] += points;
  // Only points just gained can decide the game, so a play worth nothing never names a winner.
  if (points <= 0 || pos.Gain[side] < pos.Need[side]) return false;
  pos.Winner = side;
  return true;
}

// Tries the rank on a copy of the played cards and leaves the position as it is; -1 marks a card
// that would pass 31.
int PointsOf(const TPegPosition& pos, int rank) {
  const int card = MakeCard(rank, 0);
  const int count = pos.PlayCount + CardPips(card);
  if (count > 31) return -1;
  std::array<int, 21> cards;
  std::copy(pos.Played.begin(), pos.Played.begin() + pos.PlayLen, cards.begin());
  cards[pos.PlayLen] = card;
  return PlayPoints(cards.data(), pos.PlayLen + 1, count);
}

}  // namespace

TPegPosition PegPositionOf(const TCribGame& game, bool openHands) {
  TPegPosition pos;
  pos.Players = game.Players;
  for (int s = 0; s < game.Players; ++s) {
    pos.SideOf[s] = game.SideOf(s);
    pos.Need[game.SideOf(s)] = game.Target - game.Scores[game.SideOf(s)];
    // Hands left closed must be set by the caller before the position is played, since the turn
    // order depends on them.
    if (!openHands) continue;
    for (int k = 0; k < game.HandCount[s]; ++k)
      pos.Hand[s][k] = MakeCard(CardRank(game.Hands[s][k]), 0);
    pos.Count[s] = game.HandCount[s];
  }
  for (int k = 0; k < game.PlayLen; ++k) pos.Played[k] = MakeCard(CardRank(game.PlayCards[k]), 0);
  pos.PlayLen = game.PlayLen;
  pos.PlayCount = game.PlayCount;
  pos.Turn = game.Turn;
  pos.LastPlayer = game.LastPlayer;
  return pos;
}

bool PegCanPlay(const TPegPosition& pos, int seat) {
  for (int k = 0; k < pos.Count[seat]; ++k)
    if (pos.PlayCount + CardPips(pos.Hand[seat][k]) <= 31) return true;
  return false;
}

void PegSettle(TPegPosition& pos) {
  while (pos.Winner < 0) {
    bool empty = true;
    for (int s = 0; s < pos.Players; ++s) empty = empty && pos.Count[s] == 0;
    if (empty) {
      // One point for the last card. After a 31 PegPlay has already cleared the series, so PlayLen
      // is 0 and nothing more is paid.
      if (pos.PlayLen > 0 && AddPoints(pos, pos.LastPlayer, 1)) return;
      pos.Over = true;
      return;
    }
    if (PegCanPlay(pos, pos.Turn)) return;
    // The count stands while another seat can still add to it; only the turn moves on.
    if (AnyoneCanPlay(pos)) {
      pos.Turn = NextWithCards(pos, pos.Turn);
      continue;
    }
    if (AddPoints(pos, pos.LastPlayer, 1)) return;  // the go
    pos.PlayLen = 0;
    pos.PlayCount = 0;
    // The new count starts with the next seat holding cards after the one that played last, not
    // after the one that was stuck.
    pos.Turn = NextWithCards(pos, pos.LastPlayer);
  }
}

bool PegPlay(TPegPosition& pos, int rank) {
  const int seat = pos.Turn;
  auto& hand = pos.Hand[seat];
  int* const end = hand.data() + pos.Count[seat];
  int* const it = std::find_if(hand.data(), end, [&](int c) { return CardRank(c) == rank; });
  // A refused card leaves the position unchanged.
  if (it == end || pos.PlayCount + CardPips(*it) > 31 || pos.Winner >= 0 || pos.Over) return false;
  const int card = *it;
  std::copy(it + 1, end, it);
  --pos.Count[seat];
  pos.Played[pos.PlayLen++] = card;
  pos.PlayCount += CardPips(card);
  pos.LastPlayer = seat;
  // A winning play returns at once, with the turn and count left as they were; true means the card
  // was played, and Winner tells who won.
  if (AddPoints(pos, seat, PlayPoints(pos.Played.data(), pos.PlayLen, pos.PlayCount))) return true;
  if (pos.PlayCount == 31) {
    pos.PlayLen = 0;
    pos.PlayCount = 0;
  }
  pos.Turn = NextWithCards(pos, seat);
  PegSettle(pos);
  return true;
}

int PegChoices(const TPegPosition& pos, std::array<int, 4>& ranks) {
  const int seat = pos.Turn;
  std::array<int, 4> points{};
  int n = 0;
  for (int k = 0; k < pos.Count[seat]; ++k) {
    const int rank = CardRank(pos.Hand[seat][k]);
    // Equal ranks lead to the same position, so one of them is enough.
    if (std::find(ranks.begin(), ranks.begin() + n, rank) != ranks.begin() + n) continue;
    const int p = PointsOf(pos, rank);
    if (p < 0) continue;
    // Insertion by points, so the search meets its likely best reply first.
    int at = n;
    // The strict comparison keeps hand order among equals: ranks worth 0, 2 and 0 come out as
    // second, first, third.
    while (at > 0 && points[at - 1] < p) {
      ranks[at] = ranks[at - 1];
      points[at] = points[at - 1];
      --at;
    }
    ranks[at] = rank;
    points[at] = p;
    ++n;
  }
  return n;
}

}  // namespace pegloft
