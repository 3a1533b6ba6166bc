// The campaign's rules over the player's progress, and its "campaign"
// section of the settings store.
#include "campaign/CribCampaign.h"

#include <algorithm>

#include "storage/TextIni.h"

namespace pegloft {

namespace {

// Adds without ever passing the ceiling (or wrapping, whatever the start).
void AddCapped(int& value, int add) {
  const long long sum = static_cast<long long>(value) + add;
  // With 999999990 in stock, adding 20 stores 1000000000.
  value = static_cast<int>(std::min<long long>(sum, CampaignCeiling));
}

// Hands out a reference so that Buy can raise the count in place. The choice of field must match
// GoodCount.
int& Stock(TCampaign& campaign, TGood good) {
  return good == gdHead ? campaign.Heads : campaign.Hints;
}

}  // namespace

void ResetCampaign(TCampaign& campaign) { campaign = TCampaign{}; }

// Stops at the first unbeaten opponent: with only 0, 1 and 3 beaten the result is 2.
int Progress(const TCampaign& campaign) {
  int n = 0;
  while (n < OpponentCount && campaign.Beaten[n]) ++n;
  return n;
}

// With two beaten in a row, indexes 0 to 2 are open, so beaten opponents can be replayed. The
// upper bound matters once all are beaten, when Progress equals OpponentCount.
bool IsUnlocked(const TCampaign& campaign, int index) {
  return index >= 0 && index < OpponentCount && Progress(campaign) >= index;
}

bool IsComplete(const TCampaign& campaign) { return Progress(campaign) == OpponentCount; }

// Reads Beaten as it stands, so ask before RecordResult marks the win, or a first win is paid as a
// replay. A reward of 50 on a replay at skunk level 2 gives 25 + 40 = 65.
int RewardFor(const TCampaign& campaign, int index, int skunkLevel) {
  const int i = std::clamp(index, 0, OpponentCount - 1);
  const int reward = GetOpponent(i).Reward;
  return (campaign.Beaten[i] ? reward / 2 : reward) + 20 * std::clamp(skunkLevel, 0, 2);
}

// A loss leaves coins and Beaten alone. A win with an index out of range still pays and counts,
// but marks no opponent.
void RecordResult(TCampaign& campaign, int index, bool won, int coins) {
  if (!won) {
    AddCapped(campaign.Lost, 1);
    return;
  }
  AddCoins(campaign, coins);
  if (index >= 0 && index < OpponentCount) campaign.Beaten[index] = true;
  AddCapped(campaign.Won, 1);
}

// A negative amount counts as 0, so this cannot take coins away.
void AddCoins(TCampaign& campaign, int coins) { AddCapped(campaign.Coins, std::max(coins, 0)); }

int GoodCount(const TCampaign& campaign, TGood good) {
  return good == gdHead ? campaign.Heads : campaign.Hints;
}

bool CanBuy(const TCampaign& campaign, TGood good) { return campaign.Coins >= GoodPrice(good); }

bool Buy(TCampaign& campaign, TGood good) {
  // Checking before paying keeps the balance from going below zero.
  if (!CanBuy(campaign, good)) return false;
  campaign.Coins -= GoodPrice(good);
  AddCapped(Stock(campaign, good), 1);
  return true;
}

void SaveCampaign(const TCampaign& campaign, TTextIni& ini) {
  ini.WriteBool("campaign", "started", campaign.Started);
  ini.WriteInteger("campaign", "coins", campaign.Coins);
  ini.WriteInteger("campaign", "hints", campaign.Hints);
  ini.WriteInteger("campaign", "heads", campaign.Heads);
  ini.WriteInteger("campaign", "won", campaign.Won);
  ini.WriteInteger("campaign", "lost", campaign.Lost);
  std::string beaten;
  // One digit per opponent in order: the first two beaten gives "11000".
  for (bool b : campaign.Beaten) beaten += b ? '1' : '0';
  ini.WriteString("campaign", "beaten", beaten);
}

void LoadCampaign(TCampaign& campaign, const TTextIni& ini) {
  // The loop below only ever sets Beaten to true, so old wins must be cleared first.
  ResetCampaign(campaign);
  campaign.Started = ini.ReadBool("campaign", "started", false);
  auto stock = [&](const char* key) {
    return std::clamp(ini.ReadInteger("campaign", key, 0), 0, CampaignCeiling);
  };
  campaign.Coins = stock("coins");
  campaign.Hints = stock("hints");
  campaign.Heads = stock("heads");
  // The match counts are shown as read, but never above the ceiling, so one
  // more match cannot wrap them.
  campaign.Won = std::min(ini.ReadInteger("campaign", "won", 0), CampaignCeiling);
  campaign.Lost = std::min(ini.ReadInteger("campaign", "lost", 0), CampaignCeiling);
  const std::string beaten = ini.ReadString("campaign", "beaten", "");
  for (size_t i = 0; i < campaign.Beaten.size() && i < beaten.size(); ++i) {
    // Going upwards, each test sees an entry already checked: "11010" loads as the first two only.
    // A short string leaves the rest unbeaten.
    if (beaten[i] == '1' && (i == 0 || campaign.Beaten[i - 1])) campaign.Beaten[i] = true;
  }
}

}  // namespace pegloft
