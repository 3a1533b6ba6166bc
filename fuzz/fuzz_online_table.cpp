// Hostile server lines through the whole controller: a controller online on
// a link with no network reads one server line per input line, and the
// whole screen is drawn after each. A line "!N" presses the screen's N-th
// region instead (Rematch, Room, Leave, chat, cards...), a line "~N" lets N
// milliseconds pass. Besides "no crash, no hang, no bad read" it checks
// what the table relies on: a player who is not watching sits at a seat the
// game has, the region list stays in its bounds and the online screens'
// message band lies on the screen. The configuration folder is a temporary
// one made once.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "NullLink.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/NullGfx.h"
#include "net/CribClient.h"
#include "storage/TextIni.h"

namespace {

using namespace pegloft;

using fuzz::Check;
using fuzz::TNullLink;

void CheckTable(const TCribController& c) {
  Check(c.RegionCount >= 0 && c.RegionCount <= MaxRegions);
  Check(c.LogCount >= 0 && c.LogCount <= MaxLogLines);
  Check(c.ChatLineCount >= 0 && c.ChatLineCount <= MaxChatLines);
  if (c.OnlineGame) {
    Check(c.Game == c.NetGame.get());
    if (!c.Watching) Check(c.MySeat >= 0 && c.MySeat < c.NetGame->Players);
  }
  if (c.Mode == mdOnline) {
    const TRectF& m = c.MessageRect;
    Check(m.X >= 0 && m.Y >= 0 && m.X + m.W <= c.Layout.Width + 1e-9 &&
          m.Y + m.H <= c.Layout.Height + 1e-9);
  }
}

int Number(std::string_view s) {
  int n = 0;
  for (const char ch : s) {
    if (ch < '0' || ch > '9' || n > 100000) break;
    n = n * 10 + (ch - '0');
  }
  return n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // In memory where the system has it: the seat file is written and synced
  // whenever a line brings a new token.
  char shm[] = "/dev/shm/pegloft-fuzz-online-XXXXXX";
  char tmp[] = "/tmp/pegloft-fuzz-online-XXXXXX";
  const char* dir = mkdtemp(shm);
  if (!dir) dir = mkdtemp(tmp);
  if (!dir) return 0;
  setenv("XDG_CONFIG_HOME", dir, 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(getenv("XDG_CONFIG_HOME"), ignored);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  // The first byte picks the window: landscape, large, or portrait.
  static constexpr int Sizes[3][2] = {{1100, 760}, {1920, 1080}, {600, 900}};
  const int* wh = Sizes[rest.empty() ? 0 : static_cast<unsigned char>(rest[0]) % 3];
  TCribController c;
  c.OnMakeLink = [] { return std::make_unique<TNullLink>(); };
  c.Resize(wh[0], wh[1]);
  c.Start();
  c.ConfigSound = false;
  c.SettingsUnreadable = true;  // the settings are not what is fuzzed: never written
  c.DoAction(acGoOnline, -1, 0);
  c.DoAction(acCreate, -1, 0);
  c.PollNetwork(10);  // open: the greeting goes out
  TNullGfx g;
  while (!rest.empty()) {
    const size_t nl = rest.find('\n');
    const std::string line(rest.substr(0, nl));
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    if (line.starts_with("!")) {
      if (c.RegionCount > 0) c.PressRegion(Number(line.substr(1)) % c.RegionCount);
    } else if (line.starts_with("~")) {
      c.PollNetwork(Number(line.substr(1)));
    } else if (c.Client) {
      c.Client->HandleLine(line);
    }
    DrawScreen(g, c);
    CheckTable(c);
  }
  // No seat of this run is offered to the next.
  DeleteWithTemp(ConfigPath("online.ini"));
  return 0;
}
