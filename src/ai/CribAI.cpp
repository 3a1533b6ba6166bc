#include "ai/CribAI.h"

#include <cmath>
#include <cstdlib>

#include "ai/CribExpert.h"

namespace pegloft {

namespace {

constexpr TDiscardParams DiscardTable[SkillCount] = {
    // OwnCrib, OppCrib, Hand, Keep, simulate the crib
    {0.0, 0.0, 1.0, 0.0, false},  // skEasy
    {1.0, 1.0, 1.0, 0.0, false},  // skNormal
    {0.4, 0.4, 1.0, 0.5, false},  // skPegger
    {1.4, 0.0, 1.2, 0.0, false},  // skGreedy
    {1.1, 1.8, 1.0, 0.0, false},  // skDefender
    {1.0, 1.0, 1.0, 0.0, true},   // skSharp
    {1.0, 1.0, 1.0, 0.0, true},   // skExpert (weights unused)
};

constexpr TPlayParams PlayTable[SkillCount] = {
    // random, Peg, Trap, LeadHigh, RandomPercent, Danger
    {true, 0, 0, false, 0, 0.0},     // skEasy
    {false, 10, 4, false, 0, 0.0},   // skNormal
    {false, 14, 2, false, 35, 0.0},  // skPegger
    {false, 12, 0, true, 10, 0.0},   // skGreedy
    {false, 9, 8, false, 0, 14.0},   // skDefender
    {false, 10, 4, false, 0, 18.0},  // skSharp
    {false, 10, 4, false, 0, 18.0},  // skExpert (weights unused)
};

constexpr bool CallsMugginsTable[SkillCount] = {false, true, false, true, true, true, true};

constexpr int CribTrials = 200;
constexpr int FiveRank = 4;
constexpr int JackRank = 10;

// A set of cards as a 52-bit mask.
using TCardSet = unsigned long long;
constexpr TCardSet CardBit(int card) { return TCardSet{1} << card; }

TCardSet HandSet(const TCribGame& game, int seat) {
  TCardSet set = 0;
  for (int k = 0; k < game.HandCount[seat]; ++k) set |= CardBit(game.Hands[seat][k]);
  return set;
}

// The cards a seat cannot see, by rank and by suit.
struct TUnseen {
  int OfRank[13] = {};
  int OfSuit[4] = {};
  int Count = 0;
};

TUnseen CountUnseen(TCardSet seen) {
  TUnseen unseen;
  for (int c = 0; c < 52; ++c)
    if (!(seen & CardBit(c))) {
      ++unseen.OfRank[CardRank(c)];
      ++unseen.OfSuit[CardSuit(c)];
      ++unseen.Count;
    }
  return unseen;
}

// Average show value of the kept cards over every starter the seat cannot see.
// Fifteens, pairs and runs depend only on the starter's rank, so one count per
// rank stands for all its unseen suits; flush and nobs, the only suit-bound
// points, are added per suit. Same sum as scoring all 46 starters, 3.5 times
// fewer counts: the discard is the players' inner loop.
double AverageHand(const THand4& kept, const TUnseen& unseen) {
  int sum = 0;
  THandScore score;
  for (int r = 0; r < 13; ++r) {
    if (unseen.OfRank[r] == 0) continue;
    ScoreHand(kept, r, false, score);
    sum += (score.Fifteens + score.Pairs + score.Runs) * unseen.OfRank[r];
  }
  const int suit = CardSuit(kept[0]);
  if (CardSuit(kept[1]) == suit && CardSuit(kept[2]) == suit && CardSuit(kept[3]) == suit)
    sum += 4 * unseen.Count + unseen.OfSuit[suit];  // 5 when the starter shares the suit
  for (const int card : kept)
    if (CardRank(card) == JackRank) sum += unseen.OfSuit[CardSuit(card)];  // his nobs
  return static_cast<double>(sum) / unseen.Count;
}

double DiscardValue(const TCribGame& game, int seat, int i, int j, const TUnseen& unseen, TRng& rng,
                    const TDiscardParams& params) {
  const int n = game.HandCount[seat];
  const auto& hand = game.Hands[seat];
  THand4 kept{};
  int k = 0;
  for (int h = 0; h < n; ++h)
    if (h != i && h != j) kept[k++] = hand[h];
  const double handValue = AverageHand(kept, unseen) * params.HandWeight;
  const int a = hand[i];
  const int b = j >= 0 ? hand[j] : NoCard;
  const double cribValue = params.SimulateCrib ? CribSim(game, seat, a, b, rng) : CribGuess(a, b);
  double value = seat == game.Dealer ? handValue + params.OwnCribWeight * cribValue
                                     : handValue - params.OppCribWeight * cribValue;
  if (params.KeepWeight > 0) value += KeepBonus(kept) * params.KeepWeight;
  return value;
}

int ScorePlay(const TCribGame& game, int seat, int card, const TPlayParams& params) {
  const int newCount = game.PlayCount + CardPips(card);
  int cards[21];
  for (int k = 0; k < game.PlayLen; ++k) cards[k] = game.PlayCards[k];
  cards[game.PlayLen] = card;
  const int points = PlayPoints(cards, game.PlayLen + 1, newCount);
  int score = points * params.PegWeight * 4;
  if (newCount == 5 || newCount == 10) score -= 4 * params.TrapWeight;
  if (newCount == 21) score -= 2 * params.TrapWeight;
  if (game.PlayLen == 0) {
    if (params.LeadHigh) {
      score += CardPips(card);
    } else {
      if (CardRank(card) == FiveRank) score -= 3 * params.TrapWeight;
      score -= (CardPips(card) / 4) * params.TrapWeight;
    }
  }
  if (params.DangerWeight > 0)
    score -= static_cast<int>(
        std::nearbyint(PlayDanger(game, seat, newCount, card) * params.DangerWeight));
  return score;
}

}  // namespace

const TDiscardParams& DiscardParams(TSkill skill) { return DiscardTable[skill]; }
const TPlayParams& PlayParams(TSkill skill) { return PlayTable[skill]; }
bool SkillCallsMuggins(TSkill skill) { return CallsMugginsTable[skill]; }

double CribGuess(int a, int b) {
  if (b < 0) {
    if (CardRank(a) == FiveRank) return 1.0;
    if (CardRank(a) == FiveRank - 1 || CardRank(a) == FiveRank + 1) return 0.3;
    return 0.0;
  }
  double value = 0;
  if (CardRank(a) == CardRank(b)) value += 2.0;
  if (CardPips(a) + CardPips(b) == 15) value += 2.0;
  if (CardRank(a) == FiveRank || CardRank(b) == FiveRank) value += 1.2;
  const int gap = std::abs(CardRank(a) - CardRank(b));
  if (gap == 1) value += 0.6;
  if (gap == 2) value += 0.3;
  if (CardSuit(a) == CardSuit(b)) value += 0.2;
  return value;
}

double CribSim(const TCribGame& game, int seat, int a, int b, TRng& rng) {
  const TCardSet held = HandSet(game, seat);
  int unseen[52];
  int count = 0;
  for (int c = 0; c < 52; ++c)
    if (!(held & CardBit(c))) unseen[count++] = c;
  const int need = b >= 0 ? 2 : 3;
  THand4 crib{};
  crib[0] = a;
  int fixed = 1;
  if (b >= 0) crib[fixed++] = b;
  int sum = 0;
  THandScore score;
  for (int trial = 0; trial < CribTrials; ++trial) {
    // A partial shuffle that carries over from one trial to the next.
    for (int d = 0; d <= need; ++d) {
      const int e = d + Next(rng, count - d);
      std::swap(unseen[d], unseen[e]);
    }
    for (int d = 0; d < need; ++d) crib[fixed + d] = unseen[d];
    ScoreHand(crib, unseen[need], true, score);
    sum += score.Total;
  }
  return static_cast<double>(sum) / CribTrials;
}

double KeepBonus(const THand4& kept) {
  double bonus = 0;
  for (int x = 0; x < 4; ++x)
    for (int y = x + 1; y < 4; ++y) {
      const int gap = std::abs(CardRank(kept[x]) - CardRank(kept[y]));
      if (gap == 0)
        bonus += 0.5;
      else if (gap == 1)
        bonus += 0.3;
      if (CardPips(kept[x]) + CardPips(kept[y]) == 15) bonus += 0.2;
    }
  return bonus;
}

double PlayDanger(const TCribGame& game, int seat, int newCount, int card) {
  TCardSet seen = HandSet(game, seat) | CardBit(card);
  for (int k = 0; k < game.PlayLen; ++k) seen |= CardBit(game.PlayCards[k]);
  if (game.Starter >= 0) seen |= CardBit(game.Starter);
  int unseen = 0;
  int risky = 0;
  for (int x = 0; x < 52; ++x) {
    if (seen & CardBit(x)) continue;
    ++unseen;
    const int total = newCount + CardPips(x);
    if (total == 15 || total == 31 || CardRank(x) == CardRank(card)) ++risky;
  }
  return unseen == 0 ? 0.0 : static_cast<double>(risky) / unseen;
}

void ChooseDiscard(const TCribGame& game, int seat, TRng& rng, TSkill skill, int& i, int& j) {
  if (skill == skExpert) return ExpertDiscard(game, seat, ShippedExpertModel(), i, j);
  const TDiscardParams& params = DiscardParams(skill);
  const bool two = game.DiscardCount() == 2;
  i = -1;
  j = -1;
  // Only a full hand before its discard can be judged; anything else would
  // leave fewer than four cards to keep.
  if (seat < 0 || seat >= game.Players || game.HandCount[seat] != 4 + game.DiscardCount()) return;
  const int n = game.HandCount[seat];
  // The same for every candidate: only the cards in hand are seen.
  const TUnseen unseen = CountUnseen(HandSet(game, seat));
  bool first = true;
  double best = 0;
  auto consider = [&](int ci, int cj) {
    const double value = DiscardValue(game, seat, ci, cj, unseen, rng, params);
    if (first || value > best) {
      first = false;
      best = value;
      i = ci;
      j = cj;
    }
  };
  for (int ci = 0; ci < n; ++ci) {
    if (!two) {
      consider(ci, -1);
      continue;
    }
    for (int cj = ci + 1; cj < n; ++cj) consider(ci, cj);
  }
}

int ChoosePlay(const TCribGame& game, int seat, TRng& rng, TSkill skill) {
  if (seat < 0 || seat >= game.Players) return -1;
  int legal[6];
  int count = 0;
  for (int k = 0; k < game.HandCount[seat]; ++k)
    if (game.CanPlayCard(seat, k)) legal[count++] = k;
  if (count == 0) return -1;
  if (skill == skExpert) return ExpertPlay(game, seat, rng, ShippedExpertModel());
  const TPlayParams& params = PlayParams(skill);
  // A skill that always plays at random draws no roll first.
  if (params.RandomPlay || (params.RandomPercent > 0 && Next(rng, 100) < params.RandomPercent))
    return legal[Next(rng, count)];
  int best = legal[0];
  int bestScore = -1000;
  for (int k = 0; k < count; ++k) {
    const int score = ScorePlay(game, seat, game.Hands[seat][legal[k]], params) + Next(rng, 3);
    if (score > bestScore) {
      bestScore = score;
      best = legal[k];
    }
  }
  return best;
}

int ChooseCut(const TCribGame& game, TRng& rng) {
  // An empty deck cannot be cut; never divide by zero in the draw.
  return game.CardsLeft() > 0 ? Next(rng, game.CardsLeft()) : 0;
}

bool ChooseMove(const TCribGame& game, TRng& rng, TSkill skill, int& seat, TCribMove& move) {
  seat = game.WhoseTurn();
  return ChooseMoveFor(game, seat, rng, skill, move);
}

bool ChooseMoveFor(const TCribGame& game, int seat, TRng& rng, TSkill skill, TCribMove& move) {
  move = TCribMove{mkContinue, 0, -1};
  switch (game.Phase) {
    case phDiscard:
      move.Kind = mkDiscard;
      ChooseDiscard(game, seat, rng, skill, move.A, move.B);
      return true;
    case phCut:
      move.Kind = mkCut;
      move.A = ChooseCut(game, rng);
      return true;
    case phPlay:
      move.Kind = mkPlay;
      move.A = ChoosePlay(game, seat, rng, skill);
      return move.A >= 0;
    case phShow:
      // Computers claim exactly what their hand is worth, so nobody can
      // call muggins on them.
      if (game.Muggins && game.Claimed < 0) {
        move.Kind = mkClaim;
        move.A = game.ShowScore.Total;
      } else if (game.MugginsOpen() && SkillCallsMuggins(skill) &&
                 game.SideOf(seat) != game.SideOf(game.ShowSeat)) {
        move.Kind = mkMuggins;
      }
      return true;
    case phOver:
      break;
  }
  return false;
}

bool MakeMove(TCribGame& game, TRng& rng, TSkill skill) {
  int seat = 0;
  TCribMove move;
  return ChooseMove(game, rng, skill, seat, move) && game.ApplyMove(seat, move);
}

}  // namespace pegloft
