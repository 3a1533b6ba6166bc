#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "AiTestUtil.h"
#include "Arena.h"
#include "ai/CribAI.h"

namespace pegloft {
namespace {

using test::Advanced;
using test::Cd;
using test::PlayPosition;

constexpr TSkill AllSkills[] = {skEasy, skNormal, skPegger, skGreedy, skDefender, skSharp};
// The six and the Expert, for what every computer player does alike.
constexpr TSkill EverySkill[] = {skEasy,     skNormal, skPegger, skGreedy,
                                 skDefender, skSharp,  skExpert};

// ---------------------------------------------------------------- crib rules

TEST(CribGuess, ValuesOfOneAndTwoCards) {
  struct Case {
    const char* a;
    const char* b;  // nullptr: a single card
    double value;
  };
  const Case cases[] = {
      {"5H", nullptr, 1.0}, {"4C", nullptr, 0.3}, {"6S", nullptr, 0.3}, {"KD", nullptr, 0.0},
      {"AC", nullptr, 0.0}, {"5C", "5D", 3.2},  // pair and a Five (counted once)
      {"5C", "KC", 3.4},                        // fifteen, a Five, same suit
      {"7H", "8H", 2.8},                        // fifteen, neighbours, same suit
      {"10C", "JD", 0.6},                       // ranks one apart only
      {"3C", "5D", 1.5},                        // a Five, two apart
      {"6S", "9S", 2.2},                        // fifteen three apart, same suit
      {"QC", "KC", 0.8},                        // tens that are neighbours but no fifteen
      {"AC", "9D", 0.0},
  };
  for (const Case& c : cases) {
    const double value = CribGuess(Cd(c.a), c.b ? Cd(c.b) : -1);
    EXPECT_NEAR(value, c.value, 1e-9) << c.a << " " << (c.b ? c.b : "-");
  }
}

TEST(KeepBonus, PairsNeighboursAndFifteens) {
  struct Case {
    THand4 kept;
    double bonus;
  };
  const Case cases[] = {
      {{Cd("5C"), Cd("5D"), Cd("5H"), Cd("JS")}, 2.1},  // three pairs, three fifteens
      {{Cd("AC"), Cd("2D"), Cd("3H"), Cd("4S")}, 0.9},  // three neighbour pairs
      {{Cd("7C"), Cd("8D"), Cd("8H"), Cd("9S")}, 2.1},  // 7-8 and 8-9 twice, a pair, 7+8 twice
      {{Cd("2C"), Cd("6D"), Cd("10H"), Cd("KS")}, 0.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(KeepBonus(c.kept), c.bonus, 1e-9);
}

TEST(CribSim, DrawsOnlyUnseenCardsAndRewardsGoodDiscards) {
  TCribGame game;
  game.NewGame(2, false, 121, 11656);  // seat 0 holds 4H 5C 5D 5S 9S JH
  const auto& hand = game.Hands[0];
  ASSERT_EQ(hand[1], Cd("5C"));
  ASSERT_EQ(hand[2], Cd("5D"));
  TRng rng;
  SetSeed(rng, 99);
  const TRng start = rng;
  const double fives = CribSim(game, 0, hand[1], hand[2], rng);
  // Two cards placed: three draws (two crib cards and the starter) per trial.
  EXPECT_EQ(rng.State, Advanced(start, 200 * 3).State);
  const double poor = CribSim(game, 0, hand[4], hand[0], rng);  // 9S 4H
  // Two Fives alone are worth 2 and usually make more with tens; 9-4 rarely scores.
  EXPECT_GT(fives, 6.0);
  EXPECT_LT(poor, fives - 2.0);

  // With a single card the simulation completes the crib with three cards.
  TCribGame three;
  three.NewGame(3, false, 121, 11656);
  TRng r3 = start;
  const double one = CribSim(three, 0, three.Hands[0][0], -1, r3);
  EXPECT_EQ(r3.State, Advanced(start, 200 * 4).State);
  EXPECT_GE(one, 0.0);
  EXPECT_LE(one, 29.0);
}

TEST(PlayDanger, CountsFifteensThirtyOnesAndPairsAmongUnseenCards) {
  // Hand 5C 9D KS on a count of 8 (8H), starter 2C. Playing the Five makes 13:
  // the three unseen Twos make fifteen and the three other Fives pair it.
  const TCribGame game = PlayPosition({"5C", "9D", "KS"}, {"8H"}, "2C");
  EXPECT_NEAR(PlayDanger(game, 0, 13, Cd("5C")), 6.0 / 47.0, 1e-12);
  // The King makes 18: only the other Kings pair it.
  EXPECT_NEAR(PlayDanger(game, 0, 18, Cd("KS")), 3.0 / 47.0, 1e-12);
  // On 21 every unseen ten-card makes 31: 15 of them (KS is held) plus 3 Nines.
  EXPECT_NEAR(PlayDanger(game, 0, 21, Cd("9D")), 18.0 / 47.0, 1e-12);
}

// ------------------------------------------------------------------ discards

// The discard rule written out plainly, with its own copy of the weights.
struct TOracleWeights {
  double own, opp, hand, keep;
};
constexpr TOracleWeights OracleWeights[] = {
    {0, 0, 1, 0},     {1, 1, 1, 0},     {0.4, 0.4, 1, 0.5},
    {1.4, 0, 1.2, 0}, {1.1, 1.8, 1, 0}, {1, 1, 1, 0},
};

double OracleValue(const TCribGame& g, int seat, int i, int j, TSkill skill, TRng& rng) {
  const int n = g.HandCount[seat];
  THand4 kept{};
  int k = 0;
  for (int h = 0; h < n; ++h)
    if (h != i && h != j) kept[k++] = g.Hands[seat][h];
  int sum = 0;
  int unseen = 0;
  for (int c = 0; c < 52; ++c) {
    bool held = false;
    for (int h = 0; h < n; ++h) held = held || g.Hands[seat][h] == c;
    if (held) continue;
    ++unseen;
    sum += ScoreHand(kept, c, false).Total;
  }
  const TOracleWeights& w = OracleWeights[skill];
  const double handValue = static_cast<double>(sum) / unseen * w.hand;
  const int a = g.Hands[seat][i];
  const int b = j >= 0 ? g.Hands[seat][j] : -1;
  const double crib = skill == skSharp ? CribSim(g, seat, a, b, rng) : CribGuess(a, b);
  double value = seat == g.Dealer ? handValue + w.own * crib : handValue - w.opp * crib;
  if (w.keep > 0) value += KeepBonus(kept) * w.keep;
  return value;
}

// Checks ChooseDiscard against the plain rule for one seat; returns how many
// candidates share the best value.
int ExpectOracleDiscard(const TCribGame& game, int seat, TSkill skill, int rngSeed) {
  SCOPED_TRACE("players " + std::to_string(game.Players) + " seat " + std::to_string(seat) +
               " skill " + std::to_string(skill) + " rng " + std::to_string(rngSeed));
  TRng rng;
  SetSeed(rng, rngSeed);
  TRng oracleRng = rng;
  int i = -2, j = -2;
  ChooseDiscard(game, seat, rng, skill, i, j);

  int bi = -1, bj = -1, bestCount = 0;
  double best = 0;
  const int n = game.HandCount[seat];
  const bool two = game.Players == 2;
  for (int ci = 0; ci < n; ++ci)
    for (int cj = two ? ci + 1 : -1; cj < (two ? n : 0); ++cj) {
      const double v = OracleValue(game, seat, ci, cj, skill, oracleRng);
      if (bi < 0 || v > best) {
        bi = ci, bj = cj, best = v, bestCount = 1;
      } else if (v == best) {
        ++bestCount;
      }
    }
  EXPECT_EQ(i, bi);
  EXPECT_EQ(j, bj);
  EXPECT_EQ(rng.State, oracleRng.State) << "draws out of order";
  return bestCount;
}

TEST(ChooseDiscard, PicksTheFirstBestCandidateForEverySkillAndTableSize) {
  struct Table {
    int players;
    bool teams;
  };
  const Table tables[] = {{2, false}, {3, false}, {4, true}};
  int ties = 0;
  int dealerChoices = 0;
  for (const Table& t : tables)
    for (int seed = 1; seed <= 5; ++seed) {
      TCribGame game;
      game.NewGame(t.players, t.teams, 121, seed * 7919);
      for (int seat = 0; seat < t.players; ++seat)
        for (const TSkill skill : AllSkills) {
          ties += ExpectOracleDiscard(game, seat, skill, seed * 31 + seat) > 1;
          dealerChoices += seat == game.Dealer;
        }
    }
  // The fixtures must exercise equal values and both sides of the crib.
  EXPECT_GT(ties, 0);
  EXPECT_GT(dealerChoices, 0);
}

TEST(ChooseDiscard, CountsFlushesAndNobsOfTheKeptHand) {
  // Six hearts with the Jack: every kept four is a flush, some hold his nobs.
  TCribGame game;
  game.NewGame(2, false, 121, 77);
  const char* hearts[6] = {"2H", "3H", "5H", "9H", "JH", "KH"};
  for (int k = 0; k < 6; ++k) game.Hands[0][k] = Cd(hearts[k]);
  // Four spades with a Jack and two clubs: flushes for some keeps only.
  const char* mixed[6] = {"AC", "4S", "6C", "7S", "JS", "QS"};
  for (int k = 0; k < 6; ++k) game.Hands[1][k] = Cd(mixed[k]);
  for (const int dealer : {0, 1}) {
    game.Dealer = dealer;
    for (const int seat : {0, 1})
      for (const TSkill skill : AllSkills) ExpectOracleDiscard(game, seat, skill, 11);
  }
}

TEST(ChooseDiscard, EasyIgnoresWhoseCribItFeeds) {
  for (int seed = 1; seed <= 20; ++seed) {
    TCribGame game;
    game.NewGame(2, false, 121, seed);
    TRng rng;
    int i1, j1, i2, j2;
    ChooseDiscard(game, 0, rng, skEasy, i1, j1);
    game.Dealer = 1 - game.Dealer;
    ChooseDiscard(game, 0, rng, skEasy, i2, j2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(j1, j2);
  }
}

TEST(ChooseDiscard, RefusesHandsThatAreNotAwaitingADiscard) {
  TCribGame game;
  game.NewGame(2, false, 121, 5);
  TRng rng;
  int i = 0, j = 0;
  ChooseDiscard(game, 7, rng, skNormal, i, j);
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
  ASSERT_TRUE(game.Discard(0, 0, 1));
  ChooseDiscard(game, 0, rng, skSharp, i, j);  // four cards left: nothing to judge
  EXPECT_EQ(i, -1);
  EXPECT_EQ(j, -1);
}

// --------------------------------------------------------------------- plays

int PlayWithSeed(const TCribGame& game, TSkill skill, int seed) {
  TRng rng;
  SetSeed(rng, seed);
  return ChoosePlay(game, 0, rng, skill);
}

TEST(ChoosePlay, LeadingWithAKingAndAThree) {
  const TCribGame game = PlayPosition({"3D", "KC"}, {}, "7S");
  int randomLeads = 0;
  for (int seed = 1; seed <= 200; ++seed) {
    // Normal: the King costs (10 div 4) x 4 = 8, the Three nothing.
    EXPECT_EQ(PlayWithSeed(game, skNormal, seed), 0);
    // Greedy adds the pips, so the King wins unless its 10% random play comes up.
    TRng rng;
    SetSeed(rng, seed);
    TRng peek = rng;
    const bool random = Next(peek, 100) < 10;
    const int pick = ChoosePlay(game, 0, rng, skGreedy);
    randomLeads += random;
    if (!random) {
      EXPECT_EQ(pick, 1) << "seed " << seed;
    }
  }
  EXPECT_GT(randomLeads, 0);
  EXPECT_LT(randomLeads, 50);
}

TEST(ChoosePlay, PegPointsOutweighTraps) {
  // On 8 the Seven makes fifteen; the Two would leave 10, the King 18.
  const TCribGame fifteen = PlayPosition({"2D", "7C", "KS"}, {"8H"}, "AC");
  // On 21 the Queen makes 31 and the Four pairs the last card, 2 points each;
  // the Six makes 27 and scores nothing.
  const TCribGame pair = PlayPosition({"4C", "6D", "QS"}, {"10H", "7C", "4H"}, "AC");
  for (int seed = 1; seed <= 50; ++seed)
    for (const TSkill skill : {skNormal, skDefender, skSharp}) {
      EXPECT_EQ(PlayWithSeed(fifteen, skill, seed), 1) << skill;
      EXPECT_NE(PlayWithSeed(pair, skill, seed), 1) << skill;
    }
}

TEST(ChoosePlay, DangerSteersSharpAwayFromEasyFifteens) {
  // On 8, the Three makes 11 (four unseen Fours make fifteen, three Threes
  // pair it); a Nine makes 17, and only the last Nine could pair it.
  const TCribGame game = PlayPosition({"3S", "9C", "9D", "9H"}, {"8H"}, "KD");
  int normalThrees = 0;
  for (int seed = 1; seed <= 100; ++seed) {
    EXPECT_NE(PlayWithSeed(game, skSharp, seed), 0) << seed;
    normalThrees += PlayWithSeed(game, skNormal, seed) == 0;
  }
  // Without the danger term the Three is just as good.
  EXPECT_GT(normalThrees, 0);
}

TEST(ChoosePlay, EasyPlaysEveryLegalCardAndNothingElse) {
  // On 25 only the Ace, Three and Six fit.
  const TCribGame game = PlayPosition({"AC", "3D", "6H", "8S"}, {"10H", "10C", "5D"}, "KD");
  int picked[4] = {};
  for (int seed = 1; seed <= 300; ++seed) ++picked[PlayWithSeed(game, skEasy, seed)];
  EXPECT_EQ(picked[3], 0);
  for (int k = 0; k < 3; ++k) {
    EXPECT_GT(picked[k], 60) << k;
    EXPECT_LT(picked[k], 140) << k;
  }
}

TEST(ChoosePlay, EqualScoresGoToTheEarlierCard) {
  // Four Nines score alike; only the tie-breaking draws differ, and a card
  // replaces the best so far only with a strictly greater total.
  const TCribGame game = PlayPosition({"9C", "9D", "9H", "9S"}, {"KH"}, "2D");
  for (int seed = 1; seed <= 60; ++seed) {
    TRng rng;
    SetSeed(rng, seed);
    TRng peek = rng;
    int expected = 0, best = -1;
    for (int k = 0; k < 4; ++k) {
      const int r = Next(peek, 3);
      if (r > best) best = r, expected = k;
    }
    EXPECT_EQ(ChoosePlay(game, 0, rng, skNormal), expected) << seed;
  }
}

// The play rule written out plainly, with its own copy of the weights:
// random play, peg, trap, lead high, random percent, danger.
struct TOraclePlay {
  bool random;
  int peg, trap;
  bool leadHigh;
  int percent;
  double danger;
};
constexpr TOraclePlay OraclePlays[] = {
    {true, 0, 0, false, 0, 0},   {false, 10, 4, false, 0, 0}, {false, 14, 2, false, 35, 0},
    {false, 12, 0, true, 10, 0}, {false, 9, 8, false, 0, 14}, {false, 10, 4, false, 0, 18},
};

int OraclePlay(const TCribGame& g, int seat, TSkill skill, TRng& rng) {
  std::vector<int> legal;
  for (int k = 0; k < g.HandCount[seat]; ++k)
    if (g.PlayCount + CardPips(g.Hands[seat][k]) <= 31) legal.push_back(k);
  if (legal.empty()) return -1;
  const int n = static_cast<int>(legal.size());
  const TOraclePlay& w = OraclePlays[skill];
  if (w.random) return legal[Next(rng, n)];
  if (w.percent > 0 && Next(rng, 100) < w.percent) return legal[Next(rng, n)];
  int best = legal[0], bestScore = -1000;
  for (const int k : legal) {
    const int card = g.Hands[seat][k];
    const int count = g.PlayCount + CardPips(card);
    std::vector<int> played(g.PlayCards.begin(), g.PlayCards.begin() + g.PlayLen);
    played.push_back(card);
    int score = PlayPoints(played.data(), g.PlayLen + 1, count) * w.peg * 4;
    if (count == 5 || count == 10) score -= 4 * w.trap;
    if (count == 21) score -= 2 * w.trap;
    if (g.PlayLen == 0 && w.leadHigh) score += CardPips(card);
    if (g.PlayLen == 0 && !w.leadHigh)
      score -= (CardRank(card) == 4 ? 3 * w.trap : 0) + CardPips(card) / 4 * w.trap;
    if (w.danger > 0) {
      int unseen = 0, risky = 0;
      for (int x = 0; x < 52; ++x) {
        bool seen = x == g.Starter;
        for (int h = 0; h < g.HandCount[seat]; ++h) seen = seen || g.Hands[seat][h] == x;
        for (int p = 0; p < g.PlayLen; ++p) seen = seen || g.PlayCards[p] == x;
        if (seen) continue;
        ++unseen;
        const int total = count + CardPips(x);
        risky += total == 15 || total == 31 || CardRank(x) == CardRank(card);
      }
      const double danger = unseen ? static_cast<double>(risky) / unseen : 0.0;
      score -= static_cast<int>(std::nearbyint(danger * w.danger));
    }
    score += Next(rng, 3);
    if (score > bestScore) best = k, bestScore = score;
  }
  return best;
}

// Every position the play reaches in seeded games at every table size, each
// tried with several generators: each skill's choice and the generator after
// it match the plain rule. Small weight changes (a trap weight one off) show
// only in a few positions, hence the many games.
TEST(ChoosePlay, MatchesThePlainRuleForEverySkillInRealPositions) {
  struct Table {
    int players;
    bool teams;
  };
  int positions = 0;
  int leads = 0;
  for (const Table t : {Table{2, false}, Table{3, false}, Table{4, true}})
    for (int seed = 1; seed <= 40; ++seed) {
      TCribGame game;
      game.NewGame(t.players, t.teams, 121, seed * 104729);
      TRng driver;
      SetSeed(driver, seed);
      // Mixed drivers reach positions no single skill would.
      const TSkill drivers[] = {skEasy, skNormal, skDefender};
      for (int moves = 0; !game.IsOver(); ++moves) {
        ASSERT_LT(moves, 5000);
        if (game.Phase == phPlay) {
          ++positions;
          leads += game.PlayLen == 0;
          for (const TSkill skill : AllSkills)
            for (int trial = 0; trial < 4; ++trial) {
              TRng rng;
              SetSeed(rng, positions * 31 + skill * 5 + trial);
              TRng oracleRng = rng;
              const int pick = ChoosePlay(game, game.Turn, rng, skill);
              ASSERT_EQ(pick, OraclePlay(game, game.Turn, skill, oracleRng))
                  << "skill " << skill << " in " << game.RecordText();
              ASSERT_EQ(rng.State, oracleRng.State) << "draws out of order, skill " << skill;
            }
        }
        ASSERT_TRUE(MakeMove(game, driver, drivers[moves % 3]));
      }
    }
  EXPECT_GT(positions, 5000);
  EXPECT_GT(leads, 1000);
}

TEST(ChoosePlay, NoPlayableCardMeansNoMove) {
  TCribGame game = PlayPosition({"10C", "JD", "KH"}, {"10H", "10D", "9C"}, "AD");
  game.Turn = 0;
  for (const TSkill skill : AllSkills) {
    TRng rng;
    const TRng before = rng;
    EXPECT_EQ(ChoosePlay(game, 0, rng, skill), -1);
    EXPECT_EQ(rng.State, before.State);
    int seat = -1;
    TCribMove move;
    EXPECT_FALSE(ChooseMove(game, rng, skill, seat, move));
  }
}

// Where the generator stands after each kind of decision: the campaign's hint
// and online play replay decisions from a copied generator.
TEST(Decisions, DrawFromTheGeneratorInTheDocumentedAmount) {
  TCribGame two;
  two.NewGame(2, false, 121, 11656);
  TCribGame three;
  three.NewGame(3, false, 121, 11656);
  const TCribGame play = PlayPosition({"AC", "3D", "6H", "8S"}, {"10H", "10C", "5D"}, "KD");
  TRng seedRng;
  SetSeed(seedRng, 4242);
  for (const TSkill skill : AllSkills) {
    int i, j;
    TRng rng = seedRng;
    ChooseDiscard(two, 0, rng, skill, i, j);
    EXPECT_EQ(rng.State, Advanced(seedRng, skill == skSharp ? 15 * 200 * 3 : 0).State) << skill;
    rng = seedRng;
    ChooseDiscard(three, 1, rng, skill, i, j);
    EXPECT_EQ(rng.State, Advanced(seedRng, skill == skSharp ? 5 * 200 * 4 : 0).State) << skill;

    // Three legal cards: one draw for a random card, else one per card, after
    // the random-play roll for skills that have one.
    rng = seedRng;
    ChoosePlay(play, 0, rng, skill);
    TRng peek = seedRng;
    const int percent = PlayParams(skill).RandomPercent;
    int draws = 3;
    if (skill == skEasy) draws = 1;
    if (percent > 0) draws = 1 + (Next(peek, 100) < percent ? 1 : 3);
    EXPECT_EQ(rng.State, Advanced(seedRng, draws).State) << skill;
  }
  TRng rng = seedRng;
  three.Discard(0, 0, -1), three.Discard(1, 0, -1), three.Discard(2, 0, -1);
  ASSERT_EQ(three.Phase, phCut);
  const int cut = ChooseCut(three, rng);
  EXPECT_EQ(rng.State, Advanced(seedRng, 1).State);
  EXPECT_GE(cut, 0);
  EXPECT_LT(cut, three.CardsLeft());
}

// --------------------------------------------------------------- whole games

// Plays a game to the end with the given skill in every seat; false if a
// computer move was ever refused.
bool PlayOut(TCribGame& game, TRng& rng, TSkill skill) {
  for (int moves = 0; !game.IsOver(); ++moves)
    if (moves > 5000 || !MakeMove(game, rng, skill)) return false;
  return true;
}

TEST(Games, EverySkillIsDeterministicAtEveryTableSize) {
  struct Table {
    int players;
    bool teams;
    bool muggins;
  };
  const Table tables[] = {{2, false, false}, {3, false, true}, {4, true, false}};
  for (const Table& t : tables)
    for (const TSkill skill : EverySkill) {
      std::string records[2];
      for (std::string& record : records) {
        TCribGame game;
        game.NewGame(t.players, t.teams, 61, 2024);
        game.Muggins = t.muggins;
        TRng rng;
        SetSeed(rng, 77);
        ASSERT_TRUE(PlayOut(game, rng, skill)) << game.RecordText();
        EXPECT_GE(game.Winner, 0);
        record = game.RecordText();
      }
      EXPECT_EQ(records[0], records[1]) << "skill " << skill << ", players " << t.players;
    }
}

TEST(Games, ComputersClaimExactlyAndAreNeverMuggined) {
  for (const TSkill skill : EverySkill) {
    TCribGame game;
    game.NewGame(2, false, 121, 3 + skill);
    game.Muggins = true;
    TRng rng;
    SetSeed(rng, 5);
    int claims = 0;
    while (!game.IsOver()) {
      if (game.Phase == phShow && game.Claimed < 0) {
        int seat = -1;
        TCribMove move;
        TRng peek = rng;
        ASSERT_TRUE(ChooseMove(game, peek, skill, seat, move));
        EXPECT_EQ(seat, game.ShowSeat);
        EXPECT_EQ(move.Kind, mkClaim);
        EXPECT_EQ(move.A, game.ShowScore.Total);
        ++claims;
      }
      ASSERT_TRUE(MakeMove(game, rng, skill));
    }
    EXPECT_GT(claims, 4);
    EXPECT_EQ(game.Moves.find('g'), std::string::npos) << game.RecordText();
  }
}

// Drives a muggins game until a hand worth something awaits its claim.
TCribGame ShortClaimPosition(int players, bool teams) {
  TCribGame game;
  game.NewGame(players, teams, 121, 41);
  game.Muggins = true;
  TRng rng;
  while (!(game.Phase == phShow && game.Claimed < 0 && game.ShowScore.Total > 0))
    if (!MakeMove(game, rng, skNormal)) break;
  return game;
}

TEST(Games, MugginsIsCalledOnAShortClaimByTheRightSkills) {
  struct Table {
    int players;
    bool teams;
  };
  for (const Table t : {Table{2, false}, Table{4, true}}) {
    TCribGame game = ShortClaimPosition(t.players, t.teams);
    ASSERT_EQ(game.Phase, phShow);
    const int owner = game.ShowSeat;
    ASSERT_TRUE(game.Claim(owner, game.ShowScore.Total - 1));
    ASSERT_TRUE(game.MugginsOpen());
    for (const TSkill skill : EverySkill) {
      const bool calls = skill != skEasy && skill != skPegger;
      TRng rng;
      int seat = -1;
      TCribMove move;
      ASSERT_TRUE(ChooseMove(game, rng, skill, seat, move));
      EXPECT_NE(game.SideOf(seat), game.SideOf(owner));
      EXPECT_EQ(move.Kind, calls ? mkMuggins : mkContinue) << skill;

      TCribGame after = game;
      ASSERT_TRUE(MakeMove(after, rng, skill));
      const int side = game.SideOf(seat);
      EXPECT_EQ(after.Scores[side], game.Scores[side] + (calls ? 1 : 0)) << skill;
      EXPECT_EQ(after.MugginsBy, calls ? seat : -2) << skill;
    }
  }
}

// Every pairing of the six weighted skills, as the arena's matrix plays
// them: the records of all the games hash to the value they had before the
// Expert joined, so none of the six plays a single move differently.
TEST(Games, TheSixSkillsPlayTheMatrixGameForGameAsBefore) {
  uint64_t hash = 1469598103934665603ull;  // FNV-1a over every record
  TRng master;
  SetSeed(master, 2024);
  for (int a = 0; a < WeightedSkillCount; ++a)
    for (int b = a; b < WeightedSkillCount; ++b)
      for (int g = 0; g < 4; ++g) {
        TCribGame game;
        game.NewGame(2, false, 121, Next(master, 2000000000) + 1);
        TRng rng;
        SetSeed(rng, Next(master, 2000000000) + 1);
        const TSkill skills[2] = {static_cast<TSkill>(g % 2 == 0 ? a : b),
                                  static_cast<TSkill>(g % 2 == 0 ? b : a)};
        for (int moves = 0; !game.IsOver(); ++moves) {
          ASSERT_LT(moves, 5000);
          ASSERT_TRUE(MakeMove(game, rng, skills[game.WhoseTurn()]));
        }
        for (const char ch : game.RecordText())
          hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
      }
  EXPECT_EQ(hash, 6405885672996774548ull);
}

TEST(Games, SharpBeatsEasyClearly) {
  TArenaConfig config;
  config.Games = 200;
  config.Seed = 12345;
  config.Skills = {skSharp, skEasy};
  const TArenaResult result = RunArena(config);
  ASSERT_TRUE(result.Failure.empty()) << result.Failure;
  ASSERT_EQ(result.Games, 200);
  // Over many series Sharp wins about two games in three.
  EXPECT_GE(result.Entrants[0].Wins, 120) << "sharp won " << result.Entrants[0].Wins << " of 200";
}

// The entry point that takes the seat (the server's, where seats act at
// once): for the seat due it is ChooseMove, draw for draw; in the discard
// it is any seat's ChooseDiscard; muggins is the other side's alone.
TEST(ChooseMoveFor, IsChooseMoveForTheSeatDueAndAnySeatsDiscard) {
  struct Table {
    int players;
    bool teams;
  };
  for (const Table t : {Table{2, false}, Table{3, false}, Table{4, true}}) {
    for (const TSkill skill : AllSkills) {
      TCribGame game;
      game.NewGame(t.players, t.teams, 61, 99);
      game.Muggins = true;
      TRng rng;
      SetSeed(rng, 31);
      for (int moves = 0; !game.IsOver() && moves < 2000; ++moves) {
        if (game.Phase == phDiscard) {
          for (int seat = 0; seat < game.Players; ++seat) {
            if (!game.CanDiscard(seat)) continue;
            TRng a = rng, b = rng;
            TCribMove move;
            int i = 0, j = 0;
            ASSERT_TRUE(ChooseMoveFor(game, seat, a, skill, move));
            ChooseDiscard(game, seat, b, skill, i, j);
            EXPECT_EQ(move.Kind, mkDiscard);
            EXPECT_EQ(std::make_pair(move.A, move.B), std::make_pair(i, j));
            EXPECT_EQ(a.State, b.State);
          }
        }
        TRng a = rng;
        int seat = -1;
        TCribMove due, forSeat;
        const bool chose = ChooseMove(game, rng, skill, seat, due);
        ASSERT_EQ(ChooseMoveFor(game, seat, a, skill, forSeat), chose);
        EXPECT_EQ(a.State, rng.State);
        EXPECT_EQ(std::tie(forSeat.Kind, forSeat.A, forSeat.B), std::tie(due.Kind, due.A, due.B));
        ASSERT_TRUE(chose && game.ApplyMove(seat, due)) << game.RecordText();
      }
      EXPECT_TRUE(game.IsOver()) << skill;
    }
  }
  // A short claim in a team game: the partner of the hand's owner lets it
  // be, whatever the skill; the other side calls it when its skill does.
  TCribGame game = ShortClaimPosition(4, true);
  const int owner = game.ShowSeat;
  ASSERT_TRUE(game.Claim(owner, game.ShowScore.Total - 1));
  for (const TSkill skill : AllSkills) {
    for (int seat = 0; seat < 4; ++seat) {
      TRng rng;
      TCribMove move;
      ASSERT_TRUE(ChooseMoveFor(game, seat, rng, skill, move));
      const bool calls = game.SideOf(seat) != game.SideOf(owner) && SkillCallsMuggins(skill);
      EXPECT_EQ(move.Kind, calls ? mkMuggins : mkContinue) << skill << " seat " << seat;
    }
  }
}

}  // namespace
}  // namespace pegloft
