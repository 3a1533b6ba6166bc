/*
 * Tests a room's settings against a table and gives the words of the first test that fails, so the
 * order of the rows matters: 5 players with teams is told about the player count.
 */
#include "server/rooms/RoomSettings.h"

#include "ai/CribAI.h"

namespace pegloft::server {

const char* SettingsProblem(const TRoomConfig& config) {
  // A table of checks keeps every refusal's words beside its test.
  const struct {
    bool Bad;
    const char* Text;
  } checks[] = {
      {config.Players < 2 || config.Players > 4, "A game has 2, 3 or 4 players."},
      {config.Teams && config.Players != 4, "Teams need four players."},
      {config.Flags < 0 || config.Flags > 3, "The game options are 0 to 3."},
      {config.Skill != skEasy && config.Skill != skNormal && config.Skill != skExpert,
       "The computer's skill is 0 (easy), 1 (normal) or 6 (expert)."},
      {config.Timer < 0 || config.Timer > MaxTurnSeconds,
       "The turn timer is 0 (none) to 3600 seconds."},
  };
  for (const auto& check : checks)
    if (check.Bad) return check.Text;
  // The texts are string literals, so a returned pointer outlives the table.
  return nullptr;
}

}  // namespace pegloft::server
