// Cards and the seeded generator every deal and computer decision draws from.
#pragma once

#include <cstdint>
#include <string>

namespace pegloft {

// A card is suit * 13 + rank (rank 0 = Ace .. 12 = King; suits clubs,
// diamonds, hearts, spades); -1 means no card.
constexpr int NoCard = -1;

constexpr int MakeCard(int rank, int suit) { return suit * 13 + rank; }
constexpr bool ValidCard(int card) { return card >= 0 && card < 52; }

constexpr int CardRank(int card) { return card % 13; }
constexpr int CardSuit(int card) { return card / 13; }
constexpr int CardPips(int card) { return CardRank(card) < 10 ? CardRank(card) + 1 : 10; }
std::string CardName(int card);
constexpr bool CardLess(int a, int b) {
  return CardRank(a) != CardRank(b) ? CardRank(a) < CardRank(b) : CardSuit(a) < CardSuit(b);
}

// MINSTD Lehmer generator. A value type: a copy runs on independently.
struct TRng {
  int64_t State = 1;
};

void SetSeed(TRng& rng, int32_t seed);
// Uniform-ish integer 0..n-1 for n >= 1; 0 for n <= 1. Always advances.
int Next(TRng& rng, int n);

}  // namespace pegloft
