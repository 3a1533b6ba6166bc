// The screen entry, the shared drawing helpers and the table.
#include "gfx/CribRender.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "core/CribController.h"
#include "gfx/CribRenderParts.h"
#include "rules/Crib.h"

namespace pegloft {

namespace {

// Words are the pieces between single spaces, so two spaces make an empty word.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::string::size_type start = 0;
  while (true) {
    const auto space = text.find(' ', start);
    if (space == std::string::npos) {
      words.push_back(text.substr(start));
      return words;
    }
    words.push_back(text.substr(start, space - start));
    start = space + 1;
  }
}

struct TRegionLook {
  int Fill;
  int Text;
  bool Outline;
};

TRegionLook RegionLook(const TRegion& r) {
  if (!r.Enabled) return {ColPanel, ColGrey, !r.On};
  if (!r.On) return {ColPanel, ColText, true};
  return {ColGold, ColBackground, false};
}

void DrawCardBack(TGfx& g, const TRectF& r) {
  g.FillRoundRect(ColCardBack, r.X, r.Y, r.W, r.H, 8);
  g.StrokeRoundRect(ColOutline, r.X, r.Y, r.W, r.H, 8, 1.5);
}

bool PlayOrShow(TPhase phase) { return phase == phPlay || phase == phShow; }

// The dealer's crib as two stacked backs with gold outlines and its card count.
void DrawCrib(TGfx& g, const TCribController& c, const TRectF& p, double mw, double mh) {
  const TCribGame& game = *c.Game;
  const double px = p.X + 14;
  const double py = p.Y + 32;
  g.DrawText(c.Possessive(game.Dealer) + " crib", ColGold, taLeft, true, px, p.Y + 17, 13);
  for (int k = 1; k >= 0; --k) {
    const double x = px + 4 * k;
    const double y = py - 3 * k;
    g.FillRoundRect(ColCardBack, x, y, mw, mh, 6);
    g.StrokeRoundRect(ColGold, x, y, mw, mh, 6, 1.5);
  }
  g.DrawText(std::to_string(game.CribCount) + "/4", ColText, taCenter, true, px + mw / 2 + 4,
             py - 3 + mh / 2, 14);
}

// The two lines that ask the local player for a discard, right of the crib.
struct TDiscardPrompt {
  bool Shown = false;
  double X = 0;
  std::string Ask, Whose;
};

TDiscardPrompt DiscardPrompt(const TCribController& c, const TRectF& p) {
  const TCribGame& game = *c.Game;
  const int own = OwnSeat(c);
  TDiscardPrompt prompt;
  if (game.Phase != phDiscard || own < 0 || own >= static_cast<int>(game.Discarded.size()) ||
      game.Discarded[own])
    return prompt;
  prompt.Shown = true;
  const double cribW = 0.55 * p.H * CardAspect;  // the crib's miniature cards
  prompt.X = p.X + 14 + cribW + 28;
  prompt.Ask = game.DiscardCount() == 2 ? "Choose 2 cards" : "Choose a card";
  prompt.Whose = "for " + c.DealerPossessive() + " crib";
  return prompt;
}

void DrawDiscardPrompt(TGfx& g, const TCribController& c, const TRectF& p) {
  const TDiscardPrompt prompt = DiscardPrompt(c, p);
  if (!prompt.Shown) return;
  g.DrawText(prompt.Ask, ColText, taLeft, true, prompt.X, p.Y + p.H / 2 - 10, 18);
  g.DrawText(prompt.Whose, ColGold, taLeft, false, prompt.X, p.Y + p.H / 2 + 14, 16);
}

// The cards of the current count, squeezed to overlap before they reach the deck.
void DrawCountCards(TGfx& g, const TCribController& c, const TCribLayout& layout, double mw) {
  const TCribGame& game = *c.Game;
  const TRectF& p = layout.PlayRect;
  const TRectF& d = layout.DeckRect;
  const int m = std::clamp(game.PlayLen, 0, static_cast<int>(game.PlayCards.size()));
  const double cw = std::min(CardAspect * 0.6 * p.H, 0.7 * layout.CardW);
  const double ch = cw / CardAspect;
  const double sx = p.X + 14 + mw + 22;
  double step = cw + 4;
  if (m >= 2 && d.X - 90 - sx < (m - 1) * step + cw) {
    step = std::max((d.X - 90 - sx - cw) / (m - 1), 6.0);
  }
  const double y = p.Y + (p.H - ch) / 2;
  for (int k = 0; k < m; ++k) {
    DrawCardSlot(g, game.PlayCards[k], RectF(sx + k * step, y, cw, ch), true, false, false);
  }
}

void DrawCount(TGfx& g, const TCribController& c, const TRectF& p, const TRectF& d) {
  g.DrawText(std::to_string(c.Game->PlayCount), ColGold, taRight, true, d.X - 16, p.Y + p.H / 2 - 4,
             28);
  g.DrawText("the count", ColGrey, taRight, false, d.X - 16, p.Y + p.H / 2 + 20, 11);
}

void DrawDeckToCut(TGfx& g, const TRectF& d) {
  g.DrawText("Cut the deck", ColGrey, taCenter, false, d.X + d.W / 2, d.Y - 10, 14);
  DrawCardBack(g, d);
}

// The starter at the hand's card size, shrunk to fit the deck's place with
// the cards' proportions kept (the portrait deck is wider than a card).
void DrawStarter(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TRectF& d = layout.DeckRect;
  const double h = std::min({d.H, layout.CardH, d.W / CardAspect});
  const TRectF r = RectF(d.X, d.Y, h * CardAspect, h);
  DrawCardSlot(g, c.Game->Starter, r, true, false, false);
  g.DrawText("Starter", ColGrey, taCenter, false, r.X + r.W / 2, r.Y - 10, 12);
}

}  // namespace

int OwnSeat(const TCribController& c) { return c.OnlineGame ? c.MySeat : 0; }

void DrawRegion(TGfx& g, const TRegion& r) {
  const TRegionLook look = RegionLook(r);
  const TRectF& b = r.Rect;
  g.FillRoundRect(look.Fill, b.X, b.Y, b.W, b.H, 8);
  if (look.Outline) g.StrokeRoundRect(ColOutline, b.X, b.Y, b.W, b.H, 8, 1.5);
  if (r.Caption.empty()) return;
  // Largest size up to 18 that fits, never below 9; a caption still too
  // long (a name from the server, say) is cut to the button.
  double size = std::min(0.45 * b.H, 18.0);
  while (size > 9 && g.TextWidth(r.Caption, false, size) > b.W - 12) size -= 1;
  g.DrawText(FitText(g, r.Caption, false, size, b.W - 12), look.Text, taCenter, false,
             b.X + b.W / 2, b.Y + b.H / 2, size);
}

void DrawRegions(TGfx& g, const TCribController& c, bool skipCards) {
  const int count = std::clamp(c.RegionCount, 0, static_cast<int>(c.Regions.size()));
  for (int i = 0; i < count; ++i) {
    const TRegion& r = c.Regions[i];
    if (skipCards && r.Kind == rkCard) continue;
    // The celebration's full-screen region only catches the click that ends
    // it; painted as a button it would hide the table under the veil.
    if (r.Action == acPerfectDone) continue;
    DrawRegion(g, r);
  }
  DrawFocusRing(g, c);
}

void DrawCardSlot(TGfx& g, int card, const TRectF& r, bool faceUp, bool selected, bool dimmed) {
  if (selected) g.FillRoundRect(ColGold, r.X - 4, r.Y - 8, r.W + 8, r.H + 8, 10);
  if (faceUp) {
    g.DrawCard(card, r.X, r.Y, r.W, r.H);
  } else {
    DrawCardBack(g, r);
  }
  if (dimmed) g.FillRectAlpha(ColBackground, r.X, r.Y, r.W, r.H, 0.45);
}

std::vector<std::string> WrapToWidth(TGfx& g, const std::string& text, double maxWidth,
                                     double size) {
  std::vector<std::string> lines;
  if (text.empty()) return lines;
  std::string line;
  for (const std::string& word : SplitWords(text)) {
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && g.TextWidth(joined, false, size) > maxWidth) {
      lines.push_back(std::move(line));
      line = word;
    } else {
      line = joined;
    }
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

double DrawWrapped(TGfx& g, const std::string& text, int color, double x, double y, double maxWidth,
                   double size) {
  for (const std::string& line : WrapToWidth(g, text, maxWidth, size)) {
    g.DrawText(line, color, taLeft, false, x, y, size);
    y += size + 2;
  }
  return y;
}

std::string FitText(TGfx& g, const std::string& text, bool bold, double size, double maxWidth) {
  if (g.TextWidth(text, bold, size) <= maxWidth) return text;
  static const std::string Ellipsis = "\xE2\x80\xA6";
  if (g.TextWidth(Ellipsis, bold, size) > maxWidth) return "";  // not even that
  // The longest prefix that fits with the ellipsis, found by halving; the
  // cut never splits a UTF-8 character.
  const auto start = [&](size_t n) {
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    return n;
  };
  size_t lo = 0, hi = text.size();
  while (lo < hi) {
    const size_t mid = start((lo + hi + 1) / 2);
    if (mid > lo && g.TextWidth(text.substr(0, mid) + Ellipsis, bold, size) <= maxWidth)
      lo = mid;
    else
      hi = mid > lo ? mid - 1 : lo;
  }
  return text.substr(0, start(lo)) + Ellipsis;
}

void DrawTextBox(TGfx& g, const std::string& text, int color, const TRectF& r, double size,
                 double step, TTextAlign align) {
  if (text.empty() || r.W <= 0 || r.H <= 0) return;
  const std::vector<std::string> lines = WrapToWidth(g, text, r.W, size);
  const size_t fit = std::max<size_t>(1, static_cast<size_t>(std::floor(r.H / step)));
  const double x = align == taCenter ? r.X + r.W / 2 : align == taRight ? r.X + r.W : r.X;
  g.SetClip(r.X, r.Y, r.W, r.H);
  for (size_t i = 0; i < lines.size() && i < fit; ++i) {
    // The last line that fits says that more would follow.
    const bool cut = i + 1 == fit && i + 1 < lines.size();
    const std::string line = cut ? lines[i] + " " + lines[i + 1] : lines[i];
    g.DrawText(FitText(g, line, false, size, r.W), color, align, false, x,
               r.Y + step / 2 + i * step, size);
  }
  g.ResetClip();
}

void WrapWords(const std::string& line, int maxChars, std::vector<std::string>& lines) {
  if (line.empty()) return;
  std::string current;
  bool wrapped = false;
  for (const std::string& word : SplitWords(line)) {
    if (current.empty()) {
      current = word;
    } else if (static_cast<int>(current.size() + word.size()) + 1 > maxChars) {
      lines.push_back(current);
      wrapped = true;
      current = "  " + word;
    } else {
      current += " " + word;
    }
  }
  if (!current.empty() || wrapped) lines.push_back(current);
}

void DrawPlayArea(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TCribGame& game = *c.Game;
  const TRectF& p = layout.PlayRect;
  const TRectF& d = layout.DeckRect;
  g.FillRoundRect(ColPlayArea, p.X, p.Y, p.W, p.H, 10);
  const double mh = 0.55 * p.H;
  const double mw = mh * CardAspect;
  const TPhase phase = game.Phase;
  if (phase == phDiscard || phase == phCut || phase == phPlay) DrawCrib(g, c, p, mw, mh);
  if (phase == phDiscard) DrawDiscardPrompt(g, c, p);
  if (PlayOrShow(phase)) DrawCountCards(g, c, layout, mw);
  if (phase == phPlay) DrawCount(g, c, p, d);
  if (phase == phCut) DrawDeckToCut(g, d);
  if (PlayOrShow(phase) && game.Starter >= 0) DrawStarter(g, c, layout);
}

void DrawHand(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const TCribGame& game = *c.Game;
  const int own = OwnSeat(c);
  if (game.Phase == phShow || own < 0 || own >= static_cast<int>(game.Hands.size())) return;
  const int n = std::clamp(game.HandCount[own], 0, static_cast<int>(game.Hands[own].size()));
  const TRectF& h = layout.HandRect;
  const double pitch = layout.CardW + layout.CardGap;
  const double x0 = h.X + (h.W - pitch * n) / 2;
  const bool veil = game.Phase == phPlay && game.Turn == own;
  for (int i = 0; i < n; ++i) {
    const bool selected = i == c.Sel1 || i == c.Sel2;
    const bool dimmed = veil && !game.CanPlayCard(own, i);
    DrawCardSlot(g, game.Hands[own][i], RectF(x0 + i * pitch, h.Y, layout.CardW, layout.CardH),
                 true, selected, dimmed);
  }
}

void DrawNarration(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  if (layout.Portrait && c.ShowPanelVisible()) return;  // the show panel has its place
  const TRectF& l = layout.LogRect;
  g.FillRoundRect(ColPanel, l.X, l.Y, l.W, l.H, 10);
  g.DrawText("What happened", ColGrey, taLeft, true, l.X + 12, l.Y + 18, 11);
  const int fit = static_cast<int>(std::trunc((l.H - 36) * 0.0625));
  const int chars = static_cast<int>(std::trunc((l.W - 20) / (layout.Portrait ? 7.2 : 6.2)));
  if (fit <= 0) return;
  // Wrap from the newest entry back, only as far as the panel reaches: a full
  // log would otherwise be split into words on every paint.
  std::vector<std::string> lines;
  std::vector<std::string> entry;
  const int count = std::clamp(c.LogCount, 0, static_cast<int>(c.Log.size()));
  for (int i = count - 1; i >= 0 && static_cast<int>(lines.size()) < fit; --i) {
    entry.clear();
    WrapWords(c.Log[i], chars, entry);
    lines.insert(lines.begin(), std::make_move_iterator(entry.begin()),
                 std::make_move_iterator(entry.end()));
  }
  const int first = std::max(0, static_cast<int>(lines.size()) - fit);
  double y = l.Y + 40;
  // A word longer than the panel (a name from the server, say) stops at its edge.
  g.SetClip(l.X, l.Y, l.W - 4, l.H);
  for (std::size_t i = first; i < lines.size(); ++i, y += 16) {
    g.DrawText(lines[i], ColText, taLeft, false, l.X + 12, y, 12);
  }
  g.ResetClip();
}

// Centred in the play area; while the discard prompt shows, the banner keeps
// to the right of it (moved, then made smaller), or waits when there is no
// room beside it: the prompt is what the player needs.
void DrawDealBanner(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const std::string text = c.DealBannerText();
  if (text.empty()) return;
  const TRectF& p = layout.PlayRect;
  double x = p.X + p.W / 2;
  double size = 22;
  const TDiscardPrompt prompt = DiscardPrompt(c, p);
  if (prompt.Shown) {
    constexpr double kGap = 16;
    const double left =
        prompt.X + kGap +
        std::max(g.TextWidth(prompt.Ask, true, 18), g.TextWidth(prompt.Whose, false, 16));
    const double right = p.X + p.W - kGap;
    while (size > 11 && g.TextWidth(text, true, size) > right - left) size -= 1;
    const double w = g.TextWidth(text, true, size);
    if (w > right - left) return;
    x = std::clamp(x, left + w / 2, right - w / 2);
  }
  g.DrawText(text, ColGold, taCenter, true, x, p.Y + p.H / 2, size);
}

// Above the board, between the top corner's button and its mirror place:
// the notice in red, or else who is away and whether the server answers.
void DrawNotice(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  const bool alarm = !c.Notice.empty();
  const std::string text = alarm ? c.Notice : c.PresenceText();
  DrawTextBox(g, text, alarm ? ColRed : ColGold, layout.NoticeRect, 13, 15, taCenter);
}

namespace {

void DrawTableParts(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  g.FillRect(ColBackground, 0, 0, layout.Width, layout.Height);
  DrawBoard(g, c, layout);
  DrawPlayArea(g, c, layout);
  DrawHand(g, c, layout);
  if (c.ShowPanelVisible()) DrawShowPanel(g, c, layout);
  DrawNarration(g, c, layout);
  DrawDealBanner(g, c, layout);
  DrawResult(g, c, layout);
  DrawNotice(g, c, layout);
  DrawChat(g, c, layout);
  DrawRegions(g, c, true);
  DrawChatDot(g, c, layout);
}

}  // namespace

void DrawTable(TGfx& g, const TCribController& c, const TCribLayout& layout) {
  if (c.PerfectMs < 0) return DrawTableParts(g, c, layout);
  // Under the celebration the table stands still: kept, veiled, as one layer.
  const TRectF all = RectF(0, 0, layout.Width, layout.Height);
  g.Layer("veiled table", all, ColBackground, [&](TGfx& table) {
    DrawTableParts(table, c, layout);
    DrawPerfectVeil(table, layout);
  });
  DrawPerfectScene(g, c, layout);
}

void DrawScreen(TGfx& g, const TCribController& c) {
  const TCribLayout layout = c.Layout;
  switch (c.Mode) {
    case mdMenu:
      DrawMenu(g, c, layout);
      break;
    case mdPlaying:
    case mdOver:
      DrawTable(g, c, layout);
      break;
    case mdCampaign:
      DrawCampaign(g, c, layout);
      break;
    case mdOnline:
      DrawOnline(g, c, layout);
      break;
  }
}

}  // namespace pegloft
