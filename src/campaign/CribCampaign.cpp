#include "campaign/CribCampaign.h"

#include "storage/TextIni.h"

namespace pegloft {

void ResetCampaign(TCampaign& campaign) { campaign = TCampaign{}; }

void SaveCampaign(const TCampaign& campaign, TTextIni& ini) {
  ini.WriteBool("campaign", "started", campaign.Started);
  ini.WriteInteger("campaign", "coins", campaign.Coins);
  ini.WriteInteger("campaign", "hints", campaign.Hints);
  ini.WriteInteger("campaign", "heads", campaign.Heads);
  ini.WriteInteger("campaign", "won", campaign.Won);
  ini.WriteInteger("campaign", "lost", campaign.Lost);
  std::string beaten;
  for (bool b : campaign.Beaten) beaten += b ? '1' : '0';
  ini.WriteString("campaign", "beaten", beaten);
}

void LoadCampaign(TCampaign& campaign, const TTextIni& ini) {
  ResetCampaign(campaign);
  campaign.Started = ini.ReadBool("campaign", "started", false);
  auto stock = [&](const char* key) {
    const int v = ini.ReadInteger("campaign", key, 0);
    return v < 0 ? 0 : v;
  };
  campaign.Coins = stock("coins");
  campaign.Hints = stock("hints");
  campaign.Heads = stock("heads");
  campaign.Won = ini.ReadInteger("campaign", "won", 0);
  campaign.Lost = ini.ReadInteger("campaign", "lost", 0);
  const std::string beaten = ini.ReadString("campaign", "beaten", "");
  for (size_t i = 0; i < campaign.Beaten.size() && i < beaten.size(); ++i) {
    if (beaten[i] == '1' && (i == 0 || campaign.Beaten[i - 1])) campaign.Beaten[i] = true;
  }
}

}  // namespace pegloft
