// The campaign's rules and record: unlocking in order, rewards, the shop's
// prices, the shopkeeper's rotation, and a save that a hand edit cannot bend.
#include <gtest/gtest.h>

#include <climits>

#include "campaign/CribCampaign.h"
#include "storage/TextIni.h"

namespace pegloft {
namespace {

// Exercises the campaign's rules on plain records, with no controller or screen. A record is built
// from a pattern of beaten opponents, read from hand-written save text, or sent through a save and
// a load, and the results are compared with fixed numbers. A pattern's first character stands for
// opponent 0, and a pattern shorter than the opponent list leaves the rest unbeaten.
TCampaign WithBeaten(const char* pattern) {
  TCampaign c;
  for (int i = 0; pattern[i] && i < OpponentCount; ++i) c.Beaten[i] = pattern[i] == '1';
  return c;
}

// The record goes out as text and is parsed by a second TTextIni, so what comes back has survived
// the written format and not just the first object's memory.
TCampaign SavedAndLoaded(const TCampaign& c) {
  TTextIni ini;
  SaveCampaign(c, ini);
  TTextIni back;
  back.LoadFromText(ini.ToText());
  TCampaign out;
  out.Coins = 12345;  // loading starts from a fresh record
  LoadCampaign(out, back);
  return out;
}

// Callers give only the key=value lines, since the section header is added here. An empty string
// yields a section with no keys.
TCampaign Loaded(const std::string& section) {
  TTextIni ini;
  ini.LoadFromText("[campaign]\n" + section);
  TCampaign c;
  LoadCampaign(c, ini);
  return c;
}

TEST(CampaignContent, OpponentsAreClampedAndNamedByTheirFirstWord) {
  EXPECT_EQ(GetOpponent(7).Name, "Fenwick Grimm");
  EXPECT_EQ(GetOpponent(-1).Name, "Pip Grimm");
  const char* const shortNames[] = {"Pip", "June", "Barnaby", "Hesper", "Fenwick"};
  for (int i = 0; i < OpponentCount; ++i) {
    const TOpponent o = GetOpponent(i);
    SCOPED_TRACE(o.Name);
    EXPECT_EQ(ShortName(o), shortNames[i]);
    // Every line in use is there, and none beyond the count: the flow queues
    // IntroCount pages and the story holds at most ten.
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(o.IntroLines[k].empty(), k >= o.IntroCount) << k;
      EXPECT_EQ(o.WinLines[k].empty(), k >= o.WinCount) << k;
      EXPECT_EQ(o.LoseLines[k].empty(), k >= o.LoseCount) << k;
    }
    EXPECT_GE(o.WinCount, 1);
    EXPECT_GE(o.LoseCount, 1);
    EXPECT_LE(o.IntroCount + 1, 10);
  }
  // A name without a space has nothing to cut and must come back whole.
  TOpponent single;
  single.Name = "Grim";
  EXPECT_EQ(ShortName(single), "Grim");
}

TEST(CampaignContent, PagesPastEitherEndRepeatTheLastOne) {
  ASSERT_EQ(IntroPageCount(), 5);
  ASSERT_EQ(EndPageCount(), 3);
  // Unlike GetOpponent, which takes -1 to the first entry, a negative page goes to the last one.
  for (int i : {5, 99, -1}) {
    EXPECT_EQ(IntroPage(i).Text, IntroPage(4).Text) << i;
    EXPECT_EQ(EndPage(i).Title, "The end, for now") << i;
  }
  // The last two pages must differ, or the loop above would also pass if it landed one page early.
  EXPECT_NE(IntroPage(3).Text, IntroPage(4).Text);
  EXPECT_EQ(IntroPage(0).Picture, pcForest);
  EXPECT_EQ(EndPage(0).Picture, pcGrim);
}

TEST(CampaignContent, TheShopkeeperTakesTurnsByTheCounter) {
  // The lines repeat every three, and all four counters are multiples of 3.
  for (int n : {0, 3, 300, -3}) {
    EXPECT_EQ(ShopGreeting(n), "Welcome back, darling. Mind the shelves; some of them bite.");
    EXPECT_EQ(BoughtLine(n), "Delightful. I shall pretend I did not enjoy that.");
    EXPECT_EQ(TooPoorLine(n), "Not enough, darling. Win a match or two and come back.");
  }
  EXPECT_EQ(TooPoorLine(1), "I do not do credit. I did once. He is under the floor.");
  EXPECT_EQ(BoughtLine(-1), BoughtLine(2));
  // In C++ the remainder of a negative number is not positive: INT_MIN % 3 is -2, and adding 3
  // gives 1. Negating INT_MIN instead would overflow.
  EXPECT_EQ(ShopGreeting(INT_MIN), ShopGreeting(INT_MIN % 3 + 3));
}

TEST(CampaignRules, OpponentsOpenInOrderAndStayOpen) {
  // Progress is the unbroken run of wins from the first opponent: "10100" gives 1, because the win
  // over opponent 2 lies beyond the unbeaten opponent 1.
  const struct {
    const char* Beaten;
    int Progress;
    bool Complete;
  } cases[] = {{"00000", 0, false}, {"10000", 1, false}, {"10100", 1, false},
               {"01111", 0, false}, {"11110", 4, false}, {"11111", 5, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Beaten);
    const TCampaign c = WithBeaten(k.Beaten);
    EXPECT_EQ(Progress(c), k.Progress);
    EXPECT_EQ(IsComplete(c), k.Complete);
    // Runs one past both ends. With all five beaten, index 5 is not above the progress of 5, so
    // only the range check keeps it locked.
    for (int i = -1; i <= OpponentCount; ++i)
      EXPECT_EQ(IsUnlocked(c, i), i >= 0 && i < OpponentCount && i <= k.Progress) << i;
  }
}

TEST(CampaignRules, RewardsHalveForAReplayAndGrowWithASkunk) {
  const TCampaign fresh;
  const TCampaign all = WithBeaten("11111");
  // Only the base is halved on a replay; each skunk level adds 20 in full. Opponent 4 at skunk 2
  // pays 100 + 40 = 140 first, then 50 + 40 = 90.
  const struct {
    int Opponent, Skunk, First, Replay;
  } cases[] = {{0, 0, 20, 10}, {0, 1, 40, 30}, {0, 2, 60, 50},  {1, 0, 30, 15},
               {2, 0, 40, 20}, {3, 0, 60, 30}, {4, 0, 100, 50}, {4, 2, 140, 90}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.Opponent << " skunk " << k.Skunk);
    EXPECT_EQ(RewardFor(fresh, k.Opponent, k.Skunk), k.First);
    EXPECT_EQ(RewardFor(all, k.Opponent, k.Skunk), k.Replay);
  }

  TCampaign c;
  // The reward is worked out before RecordResult marks the opponent beaten, so this win pays the
  // full 20 + 20. The next one is a replay and pays 10.
  RecordResult(c, 0, true, RewardFor(c, 0, 1));
  EXPECT_EQ(c.Coins, 40);
  EXPECT_TRUE(c.Beaten[0]);
  RecordResult(c, 0, true, RewardFor(c, 0, 0));
  EXPECT_EQ(c.Coins, 50);
  RecordResult(c, 1, false, 30);
  EXPECT_EQ(c.Coins, 50) << "a loss pays nothing";
  EXPECT_FALSE(c.Beaten[1]);
  EXPECT_EQ(c.Won, 2);
  EXPECT_EQ(c.Lost, 1);
}

TEST(CampaignRules, BuyingNeedsThePriceAndChangesNothingWithout) {
  TCampaign c;
  // One coin short of a head start at 60, yet enough for a hint at 25, which leaves 34. Later,
  // exactly 60 is enough and leaves 0.
  c.Coins = 59;
  EXPECT_FALSE(Buy(c, gdHead));
  EXPECT_EQ(c.Coins, 59);
  EXPECT_EQ(c.Heads, 0);
  EXPECT_TRUE(Buy(c, gdHint));
  EXPECT_EQ(c.Coins, 34);
  EXPECT_EQ(GoodCount(c, gdHint), 1);
  c.Coins = 60;
  EXPECT_TRUE(Buy(c, gdHead));
  EXPECT_EQ(c.Coins, 0);
  EXPECT_EQ(GoodCount(c, gdHead), 1);
  EXPECT_FALSE(CanBuy(c, gdHint));
  EXPECT_EQ(GoodName(gdHint), "A whisper");
  EXPECT_EQ(GoodName(gdHead), "A head start");
}

// 2147483000 coins and 900 more would wrap to a negative balance; every
// counter stops at the ceiling instead, and the file cannot start above it.
TEST(CampaignRules, CountersSaturateAndSurviveASave) {
  TCampaign c;
  c.Coins = 2147483000;
  AddCoins(c, 900);
  EXPECT_EQ(c.Coins, CampaignCeiling);
  RecordResult(c, 4, true, INT_MAX);
  EXPECT_EQ(c.Coins, CampaignCeiling);
  c.Hints = c.Heads = c.Won = c.Lost = CampaignCeiling;
  // A full counter does not refuse the sale: Buy still returns true and the count stays where it
  // is.
  EXPECT_TRUE(Buy(c, gdHint));
  EXPECT_TRUE(Buy(c, gdHead));
  RecordResult(c, 0, true, 1);
  RecordResult(c, 0, false, 0);
  EXPECT_EQ(c.Hints, CampaignCeiling);
  EXPECT_EQ(c.Heads, CampaignCeiling);
  EXPECT_EQ(c.Won, CampaignCeiling);
  EXPECT_EQ(c.Lost, CampaignCeiling);

  const TCampaign back = SavedAndLoaded(c);
  EXPECT_EQ(back.Coins, c.Coins);
  EXPECT_EQ(back.Won, CampaignCeiling);

  // Each number fits in an int, so it is the ceiling that brings it down and not a failed parse.
  const TCampaign big =
      Loaded("coins=2147483000\nhints=2147483647\nheads=1500000000\nwon=2147483647\n");
  EXPECT_EQ(big.Coins, CampaignCeiling);
  EXPECT_EQ(big.Hints, CampaignCeiling);
  EXPECT_EQ(big.Heads, CampaignCeiling);
  EXPECT_EQ(big.Won, CampaignCeiling);
}

TEST(CampaignRecord, SavesInOrderAndLoadsBackWhole) {
  TCampaign c = WithBeaten("11000");
  c.Started = true;
  c.Coins = 75;
  c.Hints = 2;
  c.Heads = 1;
  c.Won = 4;
  c.Lost = 6;
  TTextIni ini;
  SaveCampaign(c, ini);
  // Pins the exact text, including key order and one digit per opponent in "beaten", so renaming
  // or moving a key fails here.
  EXPECT_EQ(ini.ToText(),
            "[campaign]\nstarted=1\ncoins=75\nhints=2\nheads=1\nwon=4\nlost=6\nbeaten=11000\n");
  const TCampaign back = SavedAndLoaded(c);
  EXPECT_EQ(back.Beaten, c.Beaten);
  EXPECT_EQ(back.Coins, 75);
  EXPECT_EQ(back.Lost, 6);

  // A section without keys loads as a new campaign: not started, no coins, no progress.
  const TCampaign none = Loaded("");
  EXPECT_FALSE(none.Started);
  EXPECT_EQ(none.Coins, 0);
  EXPECT_EQ(Progress(none), 0);
}

}  // namespace
}  // namespace pegloft
