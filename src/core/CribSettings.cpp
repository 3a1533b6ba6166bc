// settings.ini: the player's choices, name, server, campaign, records and
// chat preferences. Read once at start, rewritten whole after every change
// worth keeping. A hand-edited file can never put the menu into a state it
// does not offer: such values fall back to the defaults.
#include <algorithm>
#include <string>
#include <string_view>

#include "core/CribController.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

constexpr const char* SettingsFile = "settings.ini";

}  // namespace

void TCribController::LoadSettings() {
  std::string text;
  if (!ReadFileText(ConfigPath(SettingsFile), text)) return;
  TTextIni ini;
  ini.LoadFromText(text);

  // A name with control characters would break the lines sent to the
  // server, so it is cleaned as the name prompt cleans it. The server is
  // taken as stored (the store has trimmed it); an empty one makes the
  // connect screen ask for host:port, as an empty answer would.
  PlayerName = SanitizeName(ini.ReadString("player", "name", PlayerName));
  ServerText = ini.ReadString("player", "server", ServerText);

  const int players = ini.ReadInteger("config", "players", ConfigPlayers);
  ConfigPlayers = players >= 2 && players <= 4 ? players : 2;
  ConfigTeams = ini.ReadBool("config", "teams", ConfigTeams);
  ConfigMuggins = ini.ReadBool("config", "muggins", ConfigMuggins);
  ConfigLearning = ini.ReadBool("config", "learning", ConfigLearning);
  ConfigSound = ini.ReadBool("config", "sound", ConfigSound);
  const int target = ini.ReadInteger("config", "target", ConfigTarget);
  ConfigTarget = target == 121 || target == 61 ? target : 121;
  ConfigSkill = ini.ReadInteger("config", "skill", 1) != 0 ? 1 : 0;
  ChatMuted = ini.ReadBool("online", "chatmuted", false);

  LoadCampaign(Campaign, ini);
  const int perfect = ini.ReadInteger("records", "perfect", 0);
  PerfectCount = perfect >= 0 ? perfect : 0;

  const std::string list = ini.ReadString("online", "blocked", "");
  std::string_view rest = list;
  BlockedCount = 0;
  while (!rest.empty() && BlockedCount < MaxBlocked) {
    const size_t end = std::min(rest.find(','), rest.size());
    const std::string piece = TrimBlanks(rest.substr(0, end));
    if (!piece.empty()) Blocked[BlockedCount++] = piece;
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
}

void TCribController::SaveSettings() {
  TTextIni ini;
  ini.WriteString("player", "name", PlayerName);
  ini.WriteString("player", "server", ServerText);
  ini.WriteInteger("config", "players", ConfigPlayers);
  ini.WriteBool("config", "teams", ConfigTeams);
  ini.WriteBool("config", "muggins", ConfigMuggins);
  ini.WriteBool("config", "learning", ConfigLearning);
  ini.WriteBool("config", "sound", ConfigSound);
  ini.WriteInteger("config", "target", ConfigTarget);
  // While a campaign match borrows ConfigSkill, the menu's own skill is kept.
  ini.WriteInteger("config", "skill", MenuSkill());
  SaveCampaign(Campaign, ini);
  ini.WriteInteger("records", "perfect", PerfectCount);
  ini.WriteBool("online", "chatmuted", ChatMuted);
  std::string blocked;
  for (int i = 0; i < BlockedCount; ++i) blocked += (i > 0 ? "," : "") + Blocked[i];
  ini.WriteString("online", "blocked", blocked);
  // A failed write leaves the values in memory; there is nobody to tell.
  WriteFileAtomic(ConfigPath(SettingsFile), ini.ToText());
}

}  // namespace pegloft
