// The campaign's fixed content and rules: the five wolves with their match
// settings and lines, the opening and ending pages, the shop's goods and the
// shopkeeper's lines, and the player's progress with its save and load.
#pragma once

#include <array>
#include <string>

#include "ai/CribAI.h"
#include "campaign/CribPicture.h"

namespace pegloft {

class TTextIni;

enum TGood { gdHint, gdHead };

struct TStoryPage {
  TPicture Picture = pcQueen;
  std::string Title;
  std::string Text;
};

struct TOpponent {
  std::string Name;  // its first word names the computer seat in the match
  std::string Title;
  TPicture Picture = pcPip;
  TSkill Skill = skEasy;
  int Target = 121;
  bool Muggins = false;
  int Reward = 0;     // coins for the first win
  int HeadStart = 0;  // points the opponent has before the first deal
  std::string Blurb;
  std::array<std::string, 4> IntroLines;
  std::array<std::string, 4> WinLines;
  std::array<std::string, 4> LoseLines;
  int IntroCount = 0;
  int WinCount = 0;
  int LoseCount = 0;
};

constexpr int OpponentCount = 5;

struct TCampaign {
  bool Started = false;
  int Coins = 0;
  int Hints = 0;
  int Heads = 0;
  std::array<bool, OpponentCount> Beaten{};
  int Won = 0;
  int Lost = 0;
};

// Coins, goods and match counts never pass this: adding saturates here, and a
// larger value in the file is read as this, so a balance can never wrap.
constexpr int CampaignCeiling = 1000000000;

// A copy of opponent index, clamped to 0..4.
TOpponent GetOpponent(int index);
// The opponent's name up to its first space: how the table calls it.
std::string ShortName(const TOpponent& opponent);

int IntroPageCount();
TStoryPage IntroPage(int index);  // any index past the last gives the last
int EndPageCount();
TStoryPage EndPage(int index);

std::string GoodName(TGood good);
int GoodPrice(TGood good);
std::string GoodText(TGood good);

// The shopkeeper's lines, chosen by a counter n as n mod 3.
std::string ShopGreeting(int n);
std::string BoughtLine(int n);
std::string TooPoorLine(int n);

void ResetCampaign(TCampaign& campaign);
// Opponents beaten in a row from the first.
int Progress(const TCampaign& campaign);
bool IsUnlocked(const TCampaign& campaign, int index);
bool IsComplete(const TCampaign& campaign);
// The reward, halved for a replay, plus 20 coins per skunk level.
int RewardFor(const TCampaign& campaign, int index, int skunkLevel);
void RecordResult(TCampaign& campaign, int index, bool won, int coins);
// Adds coins, saturating at CampaignCeiling.
void AddCoins(TCampaign& campaign, int coins);
int GoodCount(const TCampaign& campaign, TGood good);
bool CanBuy(const TCampaign& campaign, TGood good);
// Pays and adds one of the good; changes nothing and returns false when the
// coins do not reach the price.
bool Buy(TCampaign& campaign, TGood good);

// Section "campaign" of the settings store.
void SaveCampaign(const TCampaign& campaign, TTextIni& ini);
// Never trusts the file: stock is kept within 0..CampaignCeiling, and an
// opponent counts as beaten only when every one before it is.
void LoadCampaign(TCampaign& campaign, const TTextIni& ini);

}  // namespace pegloft
