// Computer players: discard, cut, play, claim and muggins decisions for six
// weighted skills and the Expert (CribExpert.h). Stateless: every call reads
// the game, draws only from the generator it is given, and returns a move;
// only MakeMove changes the game.
#pragma once

#include "rules/Crib.h"

namespace pegloft {

enum TSkill { skEasy, skNormal, skPegger, skGreedy, skDefender, skSharp, skExpert };
// skEasy .. skSharp: the skills the weight tables below describe.
constexpr int WeightedSkillCount = 6;
constexpr int SkillCount = 7;

// How a skill weighs a discard: the kept hand, the crib it feeds (own or an
// opponent's) and the shape of the kept cards.
struct TDiscardParams {
  double OwnCribWeight = 0;
  double OppCribWeight = 0;
  double HandWeight = 1;
  double KeepWeight = 0;
  bool SimulateCrib = false;  // CribSim instead of CribGuess
};

// How a skill weighs a card in the play. RandomPlay: always a random legal card.
struct TPlayParams {
  bool RandomPlay = false;
  int PegWeight = 0;
  int TrapWeight = 0;
  bool LeadHigh = false;
  int RandomPercent = 0;
  double DangerWeight = 0;
};

// The Expert's entries are Sharp's, for callers that read weights; its own
// decisions use none of them.
const TDiscardParams& DiscardParams(TSkill skill);
const TPlayParams& PlayParams(TSkill skill);
bool SkillCallsMuggins(TSkill skill);

// The move for the seat due now (WhoseTurn). False in phOver, and in phPlay
// when that seat holds no playable card.
bool ChooseMove(const TCribGame& game, TRng& rng, TSkill skill, int& seat, TCribMove& move);
// The move seat would make now, for callers that let a seat other than
// WhoseTurn act: the discard, which every seat makes at once, and moving the
// show on. Muggins is called only on the other side's hand. The same choice,
// drawn the same way, as ChooseMove makes for the seat due.
bool ChooseMoveFor(const TCribGame& game, int seat, TRng& rng, TSkill skill, TCribMove& move);
// ChooseMove, then ApplyMove for that seat; true when both succeed.
bool MakeMove(TCribGame& game, TRng& rng, TSkill skill);

// Hand indices to discard; j = -1 when the seat gives the crib one card.
void ChooseDiscard(const TCribGame& game, int seat, TRng& rng, TSkill skill, int& i, int& j);
// Hand index to play, or -1 when the seat holds no playable card.
int ChoosePlay(const TCribGame& game, int seat, TRng& rng, TSkill skill);
// Index among the undealt cards.
int ChooseCut(const TCribGame& game, TRng& rng);

// Rule-of-thumb value of sending a and b (b = -1: a alone) to a crib.
double CribGuess(int a, int b);
// Average crib over 200 random completions of a, b (b = -1: a alone) with
// cards the seat cannot see, and a random starter.
double CribSim(const TCribGame& game, int seat, int a, int b, TRng& rng);
// Bonus for kept cards that peg well together: pairs, neighbours, fifteens.
double KeepBonus(const THand4& kept);
// Share of the cards the seat cannot see that would let the next player score
// on newCount: a fifteen, a thirty-one, or a pair with the card just played.
double PlayDanger(const TCribGame& game, int seat, int newCount, int card);

}  // namespace pegloft
