// The online screens (connecting, the room list, a room) and the chat on the
// table: the unread dot on the chat button, or the open panel with the
// latest lines or, while blocking, the picker's instruction.
#include <algorithm>
#include <cmath>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "net/CribClient.h"

namespace pegloft {

namespace {

constexpr double ChatButtonsHeight = 240;  // six rows of the panel's buttons
constexpr double ChatLineStep = 16;

void DrawChatLines(TGfx& g, const TCribController& c, const TRectF& r) {
  const double lh = r.H - 36 - ChatButtonsHeight - 14;
  const int fit = static_cast<int>(std::trunc(lh * 0.0625));
  if (fit <= 0) return;
  const int count = std::clamp(c.ChatLineCount, 0, static_cast<int>(c.ChatLines.size()));
  g.SetClip(r.X + 4, r.Y + 30, r.W - 8, lh + 4);
  double y = r.Y + 46;
  for (int i = std::max(0, count - fit); i < count; ++i, y += ChatLineStep) {
    const TChatLine& line = c.ChatLines[i];
    const int color = line.Seat < 0 ? ColGrey : ColText;
    g.DrawText(ChatLineText(line), color, taLeft, false, r.X + 14, y, 12);
  }
  g.ResetClip();
}

}  // namespace

void DrawOnline(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const double w = layout.Width;
  const double h = layout.Height;
  g.FillRect(ColBackground, 0, 0, w, h);
  const double mx = (layout.Portrait ? 0.05 : 0.08) * w;
  g.DrawText("Play online", ColGold, taLeft, true, mx, 0.1 * h, 26);
  const TCribClient* client = c.Client.get();
  if (client && client->ClientPhase == cpInRoom) {
    g.DrawText(FitText(g, "Room " + client->RoomCode, true, 22, 0.45 * w - mx), ColText, taLeft,
               true, 0.55 * w, 0.1 * h, 22);
  } else if (c.IsBusy()) {
    g.DrawText("Connecting...", ColGrey, taLeft, false, mx, 0.12 * h, 14);
  }
  // The offer of an earlier seat reads as plain text; anything else is trouble.
  const bool offer = c.OnlineScreen == osRejoin && c.HasRejoinOffer();
  DrawTextBox(g, c.OnlineMessage(), offer ? ColText : ColRed, c.MessageRect, MessageTextSize,
              MessageLineStep, taLeft);
  DrawRegions(g, c, false);
  if (c.CanChat()) g.DrawText("Chat", ColGrey, taLeft, false, mx, 0.82 * h, 14);
}

void DrawChat(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  if (!c.CanChat() || !c.ChatOpen) return;
  const TRectF& r = layout.PanelRect;
  const bool blocking = c.BlockPickerOpen;
  g.FillRoundRect(ColPanel, r.X, r.Y, r.W, r.H, 10);
  g.StrokeRoundRect(ColOutline, r.X, r.Y, r.W, r.H, 10, 1.5);
  g.DrawText(blocking ? "Block" : "Chat", ColGold, taLeft, true, r.X + 14, r.Y + 20, 16);
  if (blocking) {
    DrawWrapped(g, c.BlockHint(), ColGrey, r.X + 14, r.Y + 46, r.W - 28, 12);
  } else {
    DrawChatLines(g, c, r);
  }
}

// After the regions: the chat button fills CornerRect, so a dot drawn before
// it would be painted over.
void DrawChatDot(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  if (!c.CanChat() || c.ChatOpen || c.UnreadChat <= 0) return;
  const TRectF& k = layout.CornerRect;
  g.FillCircle(ColRed, k.X + k.W - 6, k.Y + 6, 6);
}

}  // namespace pegloft
