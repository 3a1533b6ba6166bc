// Feeds arbitrary bytes to the settings load as the text of settings.ini.
// Besides "no crash, no hang, no bad read" it checks that every value the
// menu and the table use is one they offer, and that the saved text read
// back by a fresh start gives the same settings and saves the very same text.
// (Reading the file itself, with its size and type checks, is tested apart.)
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/CribController.h"
#include "storage/TextIni.h"

namespace {

using namespace pegloft;

bool Trimmed(const std::string& s) { return !s.empty() && TrimBlanks(s) == s; }

void CheckOffered(const TCribController& c) {
  if (c.ConfigPlayers < 2 || c.ConfigPlayers > 4) std::abort();
  if (c.ConfigTarget != 121 && c.ConfigTarget != 61) std::abort();
  if (c.ConfigSkill != 0 && c.ConfigSkill != 1) std::abort();
  if (c.PerfectCount < 0 || c.PerfectCount > MaxPerfectCount) std::abort();
  if (!Trimmed(c.PlayerName) || c.PlayerName.size() > 20) std::abort();
  for (const char ch : c.PlayerName)
    if (IsControlByte(ch)) std::abort();
  if (c.BlockedCount < 0 || c.BlockedCount > MaxBlocked) std::abort();
  for (int i = 0; i < c.BlockedCount; ++i)
    if (!Trimmed(c.Blocked[i])) std::abort();
}

bool SameSettings(const TCribController& a, const TCribController& b) {
  if (a.BlockedCount != b.BlockedCount) return false;
  for (int i = 0; i < a.BlockedCount; ++i)
    if (a.Blocked[i] != b.Blocked[i]) return false;
  return a.PlayerName == b.PlayerName && a.ServerText == b.ServerText &&
         a.ConfigPlayers == b.ConfigPlayers && a.ConfigTeams == b.ConfigTeams &&
         a.ConfigMuggins == b.ConfigMuggins && a.ConfigLearning == b.ConfigLearning &&
         a.ConfigSound == b.ConfigSound && a.ConfigTarget == b.ConfigTarget &&
         a.ConfigSkill == b.ConfigSkill && a.ChatMuted == b.ChatMuted &&
         a.PerfectCount == b.PerfectCount && a.Campaign.Coins == b.Campaign.Coins;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > MaxFileBytes) return 0;  // refused before parsing
  TCribController first;
  first.LoadSettingsText(std::string(reinterpret_cast<const char*>(data), size));
  CheckOffered(first);
  const std::string text = first.SettingsFileText();

  TCribController second;
  second.LoadSettingsText(text);
  CheckOffered(second);
  if (!SameSettings(first, second) || second.SettingsFileText() != text) std::abort();
  return 0;
}
