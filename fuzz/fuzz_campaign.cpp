// Feeds arbitrary bytes as a settings file to the campaign's loader. Whatever
// the file says, the record keeps its promises: stock within 0..ceiling,
// counts never above it, no wolf beaten before the ones ahead of it, a save
// that loads back the same, and no counter that wraps however it is added to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "campaign/CribCampaign.h"
#include "storage/TextIni.h"

namespace {

using namespace pegloft;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckRecord(const TCampaign& c) {
  for (int v : {c.Coins, c.Hints, c.Heads}) Check(v >= 0 && v <= CampaignCeiling);
  Check(c.Won <= CampaignCeiling && c.Lost <= CampaignCeiling);
  for (int i = 1; i < OpponentCount; ++i) Check(!c.Beaten[i] || c.Beaten[i - 1]);
  Check(Progress(c) >= 0 && Progress(c) <= OpponentCount);
}

bool Same(const TCampaign& a, const TCampaign& b) {
  return a.Started == b.Started && a.Coins == b.Coins && a.Hints == b.Hints && a.Heads == b.Heads &&
         a.Beaten == b.Beaten && a.Won == b.Won && a.Lost == b.Lost;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  TTextIni ini;
  ini.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  TCampaign c;
  LoadCampaign(c, ini);
  CheckRecord(c);

  TTextIni saved;
  SaveCampaign(c, saved);
  TTextIni reread;
  reread.LoadFromText(saved.ToText());
  TCampaign back;
  LoadCampaign(back, reread);
  Check(Same(c, back));

  // Every way the game adds to the record, from whatever was loaded.
  AddCoins(c, 900);
  for (int i = 0; i < OpponentCount; ++i) RecordResult(c, i, true, RewardFor(c, i, 2));
  RecordResult(c, 0, false, 0);
  Buy(c, gdHint);
  Buy(c, gdHead);
  CheckRecord(c);
  Check(IsComplete(c));
  return 0;
}
