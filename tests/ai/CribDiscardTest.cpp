// The exact discard analysis against a brute force that deals every starter
// and every completion of the crib card by card, and the values that follow
// from the rules alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AiTestUtil.h"
#include "ai/CribDiscard.h"

namespace pegloft::test {
namespace {

std::vector<int> Cards(std::initializer_list<const char*> names) {
  std::vector<int> cards;
  for (const char* n : names) cards.push_back(Cd(n));
  return cards;
}

TDiscardAnalysis Analyse(const std::vector<int>& cards, int players, bool ownCrib) {
  TDiscardAnalysis a;
  EXPECT_TRUE(AnalyseDiscard(cards.data(), static_cast<int>(cards.size()), players, ownCrib, a));
  return a;
}

struct TBrute {
  int64_t HandSum = 0, CribSum = 0, HandCases = 0, CribCases = 0;
  int HandMin = 99, HandMax = -1;
};

// Deals it all out: every unseen starter for the kept hand; for the crib,
// every unseen starter and every set of `fill` other unseen cards.
TBrute BruteForce(const std::vector<int>& held, const TDiscardValue& v) {
  std::vector<int> unseen;
  for (int c = 0; c < 52; ++c)
    if (std::find(held.begin(), held.end(), c) == held.end()) unseen.push_back(c);
  const int given = v.Given[1] == NoCard ? 1 : 2;
  const int fill = 4 - given;
  const int n = static_cast<int>(unseen.size());
  TBrute b;
  for (const int s : unseen) {
    const int total = ScoreHand(v.Kept, s, false).Total;
    b.HandSum += total;
    b.HandMin = std::min(b.HandMin, total);
    b.HandMax = std::max(b.HandMax, total);
    ++b.HandCases;
  }
  THand4 crib{v.Given[0], v.Given[1], NoCard, NoCard};
  const auto count = [&](int starter) {
    b.CribSum += ScoreHand(crib, unseen[starter], true).Total;
    ++b.CribCases;
  };
  for (int si = 0; si < n; ++si)
    for (int x = 0; x < n; ++x)
      for (int y = x + 1; y < n; ++y) {
        if (x == si || y == si) continue;
        crib[given] = unseen[x];
        crib[given + 1] = unseen[y];
        if (fill == 2) {
          count(si);
          continue;
        }
        for (int z = y + 1; z < n; ++z) {
          if (z == si) continue;
          crib[3] = unseen[z];
          count(si);
        }
      }
  return b;
}

struct THandCase {
  std::vector<int> Cards;
  int Players;
  const char* Why;
};

// Hands chosen for the shares that suits decide: flush-ready cards given to
// the crib, Jacks given, kept and unseen.
TEST(CribDiscard, EveryOptionMatchesTheBruteForceExactly) {
  const THandCase cases[] = {
      {Cards({"5H", "5S", "JD", "6C", "7C", "8C"}), 2, "two players, the issue's hand"},
      {Cards({"2H", "4H", "JH", "QH", "9C", "KS"}), 2, "hearts to give, the Jack of hearts"},
      {Cards({"JC", "JD", "3S", "4S", "10H", "AC"}), 2, "two Jacks"},
      {Cards({"5C", "5D", "JH", "6S", "9H"}), 3, "three players: one card and the deck's"},
      {Cards({"JS", "2S", "3S", "QD", "KD"}), 4, "four players: one card from each"},
  };
  for (const THandCase& c : cases) {
    SCOPED_TRACE(c.Why);
    const TDiscardAnalysis a = Analyse(c.Cards, c.Players, true);
    ASSERT_EQ(a.Count, c.Players == 2 ? 15 : 5);
    for (int k = 0; k < a.Count; ++k) {
      const TDiscardValue& v = a.Options[k];
      const TBrute b = BruteForce(c.Cards, v);
      EXPECT_EQ(a.HandCases, b.HandCases);
      EXPECT_EQ(a.CribCases, b.CribCases);
      EXPECT_EQ(v.HandSum, b.HandSum) << k;
      EXPECT_EQ(v.CribSum, b.CribSum) << k;
      EXPECT_EQ(v.HandMin, b.HandMin) << k;
      EXPECT_EQ(v.HandMax, b.HandMax) << k;
      EXPECT_DOUBLE_EQ(v.Hand, static_cast<double>(b.HandSum) / b.HandCases);
      EXPECT_DOUBLE_EQ(v.Crib, static_cast<double>(b.CribSum) / b.CribCases);
      EXPECT_NEAR(v.Net, v.Hand + v.Crib, 1e-12);
    }
  }
}

// With five or six distinct cards, no relabelling that keeps the scores
// (suits may be swapped, ranks never) maps every card to every other, so no
// hand has all its discards equal. What symmetry does give: when no other
// card is a heart or a spade, swapping those two suits maps the hand onto
// itself, so every discard is worth exactly what its mirror is worth; and a
// hand with its suits permuted is worth exactly what it was.
TEST(CribDiscard, DiscardsThatMirrorEachOtherAreWorthTheSame) {
  const std::vector<int> hand = Cards({"5H", "5S", "KC", "2D", "9C", "3D"});
  const auto mirror = [](int card) {
    const int suit = CardSuit(card);
    return suit < 2 ? card : MakeCard(CardRank(card), 5 - suit);
  };
  for (const bool own : {false, true}) {
    const TDiscardAnalysis a = Analyse(hand, 2, own);
    int mirrored = 0;
    for (int k = 0; k < a.Count; ++k) {
      const TDiscardValue& v = a.Options[k];
      const int m = FindDiscard(a, mirror(v.Given[0]), mirror(v.Given[1]));
      ASSERT_GE(m, 0);
      EXPECT_EQ(a.Options[m].HandSum, v.HandSum);
      EXPECT_EQ(a.Options[m].CribSum, v.CribSum);
      mirrored += m != k;
    }
    EXPECT_EQ(mirrored, 8);  // 5H or 5S with one of the four others, both ways
  }

  // Clubs -> diamonds -> hearts -> spades -> clubs, on a hand with a Jack
  // and three of one suit, so flushes and nobs both move with the suits.
  const std::vector<int> jacks = Cards({"JH", "2H", "7H", "9S", "QC", "4D"});
  std::vector<int> turned;
  for (const int c : jacks) turned.push_back(MakeCard(CardRank(c), (CardSuit(c) + 1) % 4));
  for (const bool own : {false, true}) {
    const TDiscardAnalysis x = Analyse(jacks, 2, own);
    const TDiscardAnalysis y = Analyse(turned, 2, own);
    for (int k = 0; k < x.Count; ++k) {
      EXPECT_EQ(x.Options[k].HandSum, y.Options[k].HandSum);
      EXPECT_EQ(x.Options[k].CribSum, y.Options[k].CribSum);
      EXPECT_EQ(x.Options[k].NetSum, y.Options[k].NetSum);
    }
  }
}

TEST(CribDiscard, KeepingADoubleRunIsClearlyBest) {
  // 6 7 7 8 is worth 12 before the cut (two runs of three, a pair, two
  // fifteens); the King and Queen given away are worth little anywhere.
  const std::vector<int> hand = Cards({"6C", "7D", "7H", "8S", "KC", "QD"});
  for (const bool own : {false, true}) {
    TDiscardAnalysis a = Analyse(hand, 2, own);
    SortByNet(a);
    const TDiscardValue& best = a.Options[0];
    EXPECT_EQ(FindDiscard(a, Cd("KC"), Cd("QD")), 0);
    EXPECT_EQ(best.HandMin, 12);
    EXPECT_EQ(best.HandMax, 24);  // an Eight cut: a double double run and four fifteens
    EXPECT_GT(best.Net - a.Options[1].Net, 2.0);
  }
}

TEST(CribDiscard, DealerAndPoneDifferOnlyInTheCribsSign) {
  const std::vector<int> hand = Cards({"3C", "4C", "5D", "10S", "JH", "KH"});
  const TDiscardAnalysis dealer = Analyse(hand, 2, true);
  const TDiscardAnalysis pone = Analyse(hand, 2, false);
  ASSERT_EQ(dealer.Count, pone.Count);
  for (int k = 0; k < dealer.Count; ++k) {
    const TDiscardValue& d = dealer.Options[k];
    const TDiscardValue& p = pone.Options[k];
    EXPECT_EQ(d.Given, p.Given);
    EXPECT_EQ(d.HandSum, p.HandSum);
    EXPECT_EQ(d.CribSum, p.CribSum);
    EXPECT_GT(d.CribSum, 0);
    EXPECT_EQ(d.NetSum - p.NetSum, 2 * d.CribSum);
    EXPECT_DOUBLE_EQ(d.Net - p.Net, 2 * d.Crib);
  }
}

TEST(CribDiscard, ThreeAndFourPlayersShareOneModel) {
  // Either way one card is given and three unseen cards and the starter
  // complete the crib: one from the deck or from the third opponent.
  const std::vector<int> hand = Cards({"5H", "10D", "JC", "4S", "6S"});
  const TDiscardAnalysis three = Analyse(hand, 3, false);
  const TDiscardAnalysis four = Analyse(hand, 4, false);
  ASSERT_EQ(three.Count, 5);
  EXPECT_EQ(three.HandCases, 47);
  EXPECT_EQ(three.CribCases, 47 * 15180);  // starter x C(46, 3)
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(three.Options[k].Given[1], NoCard);
    EXPECT_EQ(three.Options[k].NetSum, four.Options[k].NetSum);
  }
  // A Five is the card a crib wants most.
  const double five = three.Options[FindDiscard(three, Cd("5H"), NoCard)].Crib;
  for (int k = 0; k < 5; ++k) EXPECT_LE(three.Options[k].Crib, five);
}

TEST(CribDiscard, SortByNetPutsTheBestFirstAndKeepsTiesInHandOrder) {
  TDiscardAnalysis a = Analyse(Cards({"5H", "5S", "JD", "6C", "7C", "8C"}), 2, true);
  SortByNet(a);
  for (int k = 1; k < a.Count; ++k) EXPECT_GE(a.Options[k - 1].NetSum, a.Options[k].NetSum);
  // 5H JD and 5S JD are worth the same; the Five of hearts comes first in hand.
  EXPECT_EQ(a.Options[0].Given, (std::array<int, 2>{Cd("5H"), Cd("JD")}));
  EXPECT_EQ(a.Options[1].Given, (std::array<int, 2>{Cd("5S"), Cd("JD")}));
  EXPECT_EQ(FindDiscard(a, Cd("JD"), Cd("5S")), 1);
  EXPECT_EQ(FindDiscard(a, Cd("JD"), NoCard), -1);
}

TEST(CribDiscard, RefusesHandsThatCannotBeDealt) {
  const std::vector<int> six = Cards({"5H", "5S", "JD", "6C", "7C", "8C"});
  const std::vector<int> repeated = Cards({"5H", "5S", "JD", "6C", "7C", "5H"});
  std::vector<int> outside = six;
  outside[2] = 52;
  struct TBad {
    const std::vector<int>* Cards;
    int Held, Players;
  } const bad[] = {{&six, 5, 2}, {&six, 6, 3},      {&six, 6, 1},
                   {&six, 6, 5}, {&repeated, 6, 2}, {&outside, 6, 2}};
  for (const TBad& b : bad) {
    TDiscardAnalysis a;
    a.Count = 3;
    EXPECT_FALSE(AnalyseDiscard(b.Cards->data(), b.Held, b.Players, true, a));
    EXPECT_EQ(a.Count, 0);
  }
}

}  // namespace
}  // namespace pegloft::test
