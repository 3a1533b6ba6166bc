// The regions of the online screens: the connect screen with the room list,
// and a room's lobby (seats, the host's settings, start, invite, leave) or
// its finished game (rematch, leave).
#include <algorithm>
#include <initializer_list>
#include <vector>

#include "core/CribController.h"
#include "net/CribClient.h"

namespace pegloft {

namespace {

struct TButton {
  TAction Action;
  const char* Caption;
  TRegionKind Kind;
  bool On;
  bool Enabled = true;
};

}  // namespace

void TCribController::BuildOnlineRegions() {
  AddRegion(acBackToMenu, -1, RectF(PaintW * 0.02, PaintH * 0.015, PaintW * 0.12, PaintH * 0.055),
            "Back", rkButton, false, true);
  if (OnlineScreen == osRejoin && HasRejoinOffer()) {
    BuildRejoinRegions();
  } else if (!Client || Client->ClientPhase != cpInRoom) {
    BuildConnectRegions();
  } else {
    BuildRoomRegions();
    if (CanChat()) BuildChatButton();
  }
  PlaceMessage();
}

// The seat an earlier run left open: take it back, or let it go. The server
// it was on can be changed first.
void TCribController::BuildRejoinRegions() {
  AddButtonColumn({{acRejoin, "Rejoin", true},
                   {acForgetRejoin, "Forget it", true},
                   {acServer, "Server: " + ServerText, true}});
}

double TCribController::AddButtonColumn(const std::vector<TColumnButton>& buttons) {
  const double x = LeftMargin(0.08);
  const double w = ColumnWidth(1, 0.3);
  const double h = PaintH * 0.07;
  double y = PaintH * 0.15;
  for (const TColumnButton& b : buttons) {
    AddRegion(b.Action, -1, RectF(x, y, w, h), b.Caption, rkButton, false, b.Enabled);
    y += h + 10;
  }
  return y;
}

// The message band: below the title and "Connecting...", in the first
// place, from the top down and from the left, that no region covers; as wide
// as the screen allows, and three lines tall.
void TCribController::PlaceMessage() {
  const double mx = (Layout.Portrait ? 0.05 : 0.08) * PaintW;
  const double right = PaintW - mx;
  const double h = 3 * MessageLineStep + 8;
  const double minW = 0.45 * PaintW;  // room for a sentence a line
  const double below = std::max(0.1 * PaintH + 18, 0.12 * PaintH + 10);  // the headings
  std::vector<double> tops = {below};
  std::vector<double> lefts = {mx};
  for (int i = 0; i < RegionCount; ++i) {
    tops.push_back(Regions[i].Rect.Y + Regions[i].Rect.H + 8);
    lefts.push_back(Regions[i].Rect.X + Regions[i].Rect.W + 12);
  }
  std::sort(tops.begin(), tops.end());
  std::sort(lefts.begin(), lefts.end());
  const auto free = [&](const TRectF& m) {
    for (int i = 0; i < RegionCount; ++i) {
      const TRectF& r = Regions[i].Rect;
      if (r.X < m.X + m.W && m.X < r.X + r.W && r.Y < m.Y + m.H && m.Y < r.Y + r.H) return false;
    }
    return true;
  };
  for (const double y : tops) {
    if (y < below || y + h > PaintH) continue;
    for (const double x : lefts) {
      const TRectF m = RectF(x, y, right - x, h);
      if (x >= mx && m.W >= minW && free(m)) {
        MessageRect = m;
        return;
      }
    }
  }
  MessageRect = RectF(mx, PaintH - h, right - mx, h);  // nothing free: the bottom
}

void TCribController::BuildConnectRegions() {
  const double x = LeftMargin(0.08);
  const double w = ColumnWidth(1, 0.3);
  const double h = PaintH * 0.07;
  double y = AddButtonColumn({{acName, "Name: " + PlayerName, true},
                              {acServer, "Server: " + ServerText, true},
                              {acCreate, "Create a room", !IsBusy()},
                              {acJoin, "Join by code...", true},
                              {acQuick, "Quick connect", true},
                              {acListRooms, "List open rooms", true},
                              {acWatch, "Watch by code...", true}});
  if (OnlineScreen != osLobby || !Client || !Client->RoomsComplete) return;
  y += 10;  // 20 pixels below the column
  if (Client->Rooms.empty()) {
    AddRegion(acNone, -1, RectF(x, y, w, h), "No open rooms right now", rkChoice, false, false);
    return;
  }
  // Only rooms that fit on the screen are listed (a button past its edge
  // cannot be clicked); where nothing stands beside the column, the
  // message band keeps its place below them.
  const bool besides = PaintW - (x + w) - LeftMargin(0.08) >= 0.45 * PaintW;
  const double bottom = PaintH - (besides ? 0 : 3 * MessageLineStep + 16);
  const int n = std::min<int>(8, static_cast<int>(Client->Rooms.size()));
  for (int k = 0; k < n && y + h <= bottom; ++k) {
    const TRoomInfo& r = Client->Rooms[k];
    AddRegion(static_cast<TAction>(acRoom0 + k), -1, RectF(x, y, w, h),
              r.Code + " (" + std::to_string(r.Seated) + "/" + std::to_string(r.Size) + ")",
              rkButton, false, true);
    y += h + 6;
  }
}

void TCribController::BuildRoomRegions() {
  const TCribClient& c = *Client;
  const bool portrait = Layout.Portrait;
  const double x0 = LeftMargin(0.08);
  if (c.RoomStatus != "lobby") {
    // Over: the host may start a rematch. While a game is on (or its start
    // could not be played) there is still the way out.
    const double w = ColumnWidth(2, 0.16);
    const double h = PaintH * 0.07;
    const double x = LeftMargin(0.35);
    const double y = PaintH * 0.5;
    if (c.IsHost && c.RoomStatus == "over")
      AddRegion(acRematch, -1, RectF(x, y, w, h), "Rematch", rkButton, false, true);
    AddRegion(acLeaveRoom, -1, RectF(x + w + 10, y, w, h), "Leave", rkButton, false, true);
    return;
  }

  // The seats: one row of four, or two rows of two in portrait.
  const double sw = ColumnWidth(2, 0.18);
  const double sh = PaintH * 0.06;
  const double y0 = PaintH * 0.15;
  for (int i = 0; i < 4; ++i) {
    const int col = portrait ? i % 2 : i;
    const int row = portrait ? i / 2 : 0;
    AddRegion(static_cast<TAction>(acSeat0 + i), -1,
              RectF(x0 + col * (sw + 8), y0 + row * (sh + 8), sw, sh),
              "Seat " + std::to_string(i + 1) + ": " + SeatCaption(i), rkChoice,
              !c.Watching && i == c.Seat, i < c.RoomPlayers && !c.Watching);
  }
  double y = y0 + (portrait ? 2 * sh + 22 : sh + 14);
  if (c.IsHost) BuildRoomSettings(y);

  if (portrait) {
    const double h = PaintH * 0.065;
    if (c.IsHost) {
      AddRegion(acOnStart, -1, RectF(x0, y, ColumnWidth(1, 0.16), h), "Start the game", rkButton,
                false, true);
      y += h + 8;
    }
    const double w = ColumnWidth(2, 0.16);
    AddRegion(acCopyInvite, -1, RectF(x0, y, w, h), "Copy invite link", rkButton, false, true);
    AddRegion(acLeaveRoom, -1, RectF(x0 + w + 8, y, w, h), "Leave", rkButton, false, true);
    return;
  }
  const double w = ColumnWidth(3, 0.16);
  const double h = PaintH * 0.07;
  if (c.IsHost)
    AddRegion(acOnStart, -1, RectF(x0, y, w, h), "Start the game", rkButton, false, true);
  AddRegion(acCopyInvite, -1, RectF(x0 + w + 10, y, w, h), "Copy invite link", rkButton, false,
            true);
  AddRegion(acLeaveRoom, -1, RectF(x0 + 2 * (w + 10), y, w, h), "Leave", rkButton, false, true);
}

// After an online game: the host's "Rematch" (the others wait for it) and
// the way to the room's screen, left of it.
void TCribController::AddResultButtons(double f) {
  if (!Client) return;
  const TRectF& b = Layout.BarRect;
  if (!Watching) {
    if (Client->IsHost)
      AddBarButton(acRematch, f, "Rematch");
    else
      AddRegion(acNone, -1, RectF(b.X + (1 - f) * b.W, b.Y, b.W * f, b.H),
                "Waiting for the host to start a rematch", rkChoice, false, false);
  }
  const double w = b.W * (Layout.Portrait ? 0.14 : 0.12);
  AddRegion(acGoOnline, -1, RectF(b.X + (1 - f) * b.W - 8 - w, b.Y, w, b.H), "Room", rkButton,
            false, true);
}

// The host's rows of room settings; y moves below them.
void TCribController::BuildRoomSettings(double& y) {
  const TCribClient& c = *Client;
  const bool portrait = Layout.Portrait;
  const double x0 = LeftMargin(0.08);
  const double h = PaintH * 0.06;
  const bool to61 = (c.RoomFlags & 1) != 0;
  const int t = c.RoomTimer;
  // Lays buttons left to right; breakAfter starts a new row after that many.
  const auto row = [&](int n, double f, const std::initializer_list<TButton>& buttons,
                       int breakAfter) {
    const double w = ColumnWidth(n, f);
    int col = 0;
    int k = 0;
    for (const TButton& b : buttons) {
      if (k++ == breakAfter) {
        y += h + 8;
        col = 0;
      }
      AddRegion(b.Action, -1, RectF(x0 + col++ * (w + 6), y, w, h), b.Caption, b.Kind, b.On,
                b.Enabled);
    }
    y += h + 8;
  };
  row(4, 0.12,
      {{acCfgPlayers2, "2p", rkChoice, c.RoomPlayers == 2},
       {acCfgPlayers3, "3p", rkChoice, c.RoomPlayers == 3},
       {acCfgPlayers4, "4p", rkChoice, c.RoomPlayers == 4},
       {acCfgTeams, "Teams", rkToggle, c.RoomTeams == 1, c.RoomPlayers == 4}},
      -1);
  const TButton target121{acCfgTarget121, "To 121", rkChoice, !to61};
  const TButton target61{acCfgTarget61, "To 61", rkChoice, to61};
  const TButton easy{acCfgSkillEasy, "Easy bots", rkChoice, c.RoomSkill == skEasy};
  const TButton normal{acCfgSkillNormal, "Normal bots", rkChoice, c.RoomSkill == skNormal};
  const TButton expert{acCfgSkillExpert, "Expert bots", rkChoice, c.RoomSkill == skExpert};
  if (portrait) {
    row(2, 0.12, {target121, target61}, -1);
    row(3, 0.12, {easy, normal, expert}, -1);
  } else {
    row(5, 0.12, {target121, target61, easy, normal, expert}, -1);
  }
  row(portrait ? 3 : 5, 0.1,
      {{acCfgTimer0, "No timer", rkChoice, t == 0},
       {acCfgTimer30, "30s", rkChoice, t == 30},
       {acCfgTimer60, "60s", rkChoice, t == 60},
       {acCfgTimer90, "90s", rkChoice, t == 90},
       {acCfgTimer120, "120s", rkChoice, t == 120}},
      portrait ? 3 : -1);
  row(2, 0.16,
      {{acCfgPublic, "Listed publicly", rkToggle, c.RoomPublic},
       {acCfgMuggins, "Muggins", rkToggle, (c.RoomFlags & 2) != 0}},
      -1);
  y += 6;  // 14 below the last row
}

}  // namespace pegloft
