// The campaign's saved progress and the records its screens are made of.
// The opponents, story texts and shop rules join this unit with the
// campaign flow; the controller already owns and saves the progress record.
#pragma once

#include <array>
#include <string>

#include "campaign/CribPicture.h"

namespace pegloft {

class TTextIni;

enum TGood { gdHint, gdHead };

struct TStoryPage {
  TPicture Picture = pcQueen;
  std::string Title;
  std::string Text;
};

struct TCampaign {
  bool Started = false;
  int Coins = 0;
  int Hints = 0;
  int Heads = 0;
  std::array<bool, 5> Beaten{};
  int Won = 0;
  int Lost = 0;
};

void ResetCampaign(TCampaign& campaign);
// Section "campaign" of the settings store.
void SaveCampaign(const TCampaign& campaign, TTextIni& ini);
// Never trusts the file: negative stock becomes 0, and an opponent counts as
// beaten only when every one before it is.
void LoadCampaign(TCampaign& campaign, const TTextIni& ini);

}  // namespace pegloft
