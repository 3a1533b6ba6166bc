// settings.ini: the player's choices, name, server, campaign, records and
// chat preferences. Read once at start, rewritten whole after every change
// worth keeping. A hand-edited file can never put the menu into a state it
// does not offer: such values fall back to the defaults.
#include <algorithm>
#include <array>
#include <iostream>
#include <string>
#include <string_view>

#include "core/CribController.h"
#include "storage/TextIni.h"

namespace pegloft {

namespace {

constexpr const char* SettingsFile = "settings.ini";

// The blocked names are one value joined with ",". When a name holds a comma
// or a backslash, both are escaped with a backslash and the value starts with
// "," to say so: no value without escapes ever started with a comma, so every
// file written before escapes existed reads as it always did.
constexpr char BlockSeparator = ',';
constexpr char BlockEscape = '\\';

bool NeedsEscape(const std::string& name) { return name.find_first_of(",\\") != std::string::npos; }

std::string JoinBlocked(const std::array<std::string, MaxBlocked>& names, int count) {
  const bool escaped = std::any_of(names.begin(), names.begin() + count, NeedsEscape);
  std::string out = escaped ? "," : "";
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += BlockSeparator;
    for (const char c : names[i]) {
      if (escaped && (c == BlockSeparator || c == BlockEscape)) out += BlockEscape;
      out += c;
    }
  }
  return out;
}

// Calls add with every piece of the value, unescaped when the value is.
template <typename Add>
void SplitBlocked(std::string_view value, Add add) {
  const bool escaped = !value.empty() && value.front() == BlockSeparator;
  std::string piece;
  for (size_t i = escaped ? 1 : 0; i < value.size(); ++i) {
    const char c = value[i];
    const bool next = i + 1 < value.size();
    if (escaped && c == BlockEscape && next &&
        (value[i + 1] == BlockSeparator || value[i + 1] == BlockEscape)) {
      piece += value[++i];
    } else if (c == BlockSeparator) {
      add(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  add(piece);
}

}  // namespace

void TCribController::LoadSettings() {
  const std::string path = ConfigPath(SettingsFile);
  std::string text, why;
  const TReadStatus status = ReadFileStatus(path, text, &why);
  if (status == rsUnreadable) {
    // The player's coins and records may be in there: only a missing file is
    // ever made from defaults.
    SettingsUnreadable = true;
    std::cerr << "pegloft: cannot read " << path << " (" << why
              << "); playing with the default settings and leaving the file as it is\n";
  }
  if (status == rsRead) LoadSettingsText(text);
}

void TCribController::LoadSettingsText(const std::string& text) {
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
  // 0 easy and 6 the Expert (its TSkill number); every other value, as
  // always, normal. A file from before the Expert never holds 6.
  const int skill = ini.ReadInteger("config", "skill", 1);
  ConfigSkill = skill == 0 || skill == skExpert ? skill : 1;
  ChatMuted = ini.ReadBool("online", "chatmuted", false);

  LoadCampaign(Campaign, ini);
  const int perfect = ini.ReadInteger("records", "perfect", 0);
  PerfectCount = std::clamp(perfect, 0, MaxPerfectCount);

  BlockedCount = 0;
  SplitBlocked(ini.ReadString("online", "blocked", ""), [this](const std::string& piece) {
    std::string name = TrimBlanks(piece);
    if (!name.empty() && BlockedCount < MaxBlocked) Blocked[BlockedCount++] = std::move(name);
  });
}

void TCribController::SaveSettings() {
  if (SettingsUnreadable) return;
  // A failed write leaves the values in memory; there is nobody to tell.
  WriteFileAtomic(ConfigPath(SettingsFile), SettingsFileText());
}

std::string TCribController::SettingsFileText() const {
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
  ini.WriteString("online", "blocked", JoinBlocked(Blocked, BlockedCount));
  return ini.ToText();
}

}  // namespace pegloft
