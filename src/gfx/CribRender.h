// The renderer: draws every screen from the controller's state through TGfx
// alone. It keeps nothing between paints and never changes the controller.
#pragma once

#include <string>
#include <vector>

#include "gfx/CribGfx.h"

namespace pegloft {

class TCribController;
struct TCribLayout;
struct TRegion;

// The one dark palette the whole program draws with.
inline constexpr int ColBackground = 0x14181E;  // screen, dark button text, veil
inline constexpr int ColPlayArea = 0x1C2430;
inline constexpr int ColPanel = 0x222B38;     // buttons, narration, show, chat
inline constexpr int ColCardBack = 0x2B3442;  // crib and deck backs
inline constexpr int ColOutline = 0x5C6678;
inline constexpr int ColGold = 0xD7A23A;  // titles, highlights, halo, count
inline constexpr int ColText = 0xE9E2D0;
inline constexpr int ColGrey = 0x8E96A0;  // secondary text, disabled captions
inline constexpr int ColRed = 0xC24B4B;   // errors, notices, missed points

// Width / height of a card face (117 : 167).
inline constexpr double CardAspect = 0.7005988023952096;

// The whole screen for the controller's current mode, back to front.
void DrawScreen(TGfx& g, const TCribController& c);

// Every region in list order; with skipCards the hand's hit areas are left out.
void DrawRegions(TGfx& g, const TCribController& c, bool skipCards);
// The ring round the keyboard's focus, once the keyboard has been used.
void DrawFocusRing(TGfx& g, const TCribController& c);
// One region drawn as a button; the look depends on On, Enabled and Caption.
void DrawRegion(TGfx& g, const TRegion& r);
// One card place: optional gold halo, the face or a back, optional veil.
void DrawCardSlot(TGfx& g, int card, const TRectF& r, bool faceUp, bool selected, bool dimmed);
// The lines DrawWrapped draws: words joined while they fit maxWidth.
std::vector<std::string> WrapToWidth(TGfx& g, const std::string& text, double maxWidth,
                                     double size);
// Left-aligned text wrapped to maxWidth pixels; returns the y of the next line.
double DrawWrapped(TGfx& g, const std::string& text, int color, double x, double y, double maxWidth,
                   double size);
// text, or as much of it as fits maxWidth followed by an ellipsis; empty
// when not even the ellipsis fits.
std::string FitText(TGfx& g, const std::string& text, bool bold, double size, double maxWidth);
// text wrapped into box r, as many lines as its height holds (step pixels
// apart), the last one cut with an ellipsis when more would follow; nothing
// is drawn outside r.
void DrawTextBox(TGfx& g, const std::string& text, int color, const TRectF& r, double size,
                 double step, TTextAlign align);
// Appends the display lines of one narration line, wrapped by character count
// with a two-space indent on continuation lines.
void WrapWords(const std::string& line, int maxChars, std::vector<std::string>& lines);

// The seat whose hand the table shows as the player's.
int OwnSeat(const TCribController& c);

// A campaign picture at the size its screen draws it, in logical pixels.
struct TPictureSize {
  int Picture = 0;
  double W = 0, H = 0;
};
// The pictures the campaign may show next (TCribController::UpcomingPictures)
// at the sizes the current layout draws them.
std::vector<TPictureSize> UpcomingPictureSizes(const TCribController& c);

// A line of text at the size a screen draws it, in logical pixels.
struct TTextSize {
  std::string Text;
  bool Bold = false;
  double Size = 0;
};
// While a table is shown: the large lines the opening of a 29's celebration
// would draw at the current layout, the "29" and the title at every whole
// size they grow through, for the window to prepare before one starts.
std::vector<TTextSize> UpcomingTextSizes(const TCribController& c);

// Screens and table parts, each drawn from the layout copied at paint start.
void DrawMenu(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawTable(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawPlayArea(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawHand(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawNarration(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawDealBanner(TGfx& g, const TCribController& c, const TCribLayout& layout);
void DrawNotice(TGfx& g, const TCribController& c, const TCribLayout& layout);
// The online screens: connecting, the room list and a room.
void DrawOnline(TGfx& g, const TCribController& c, const TCribLayout& layout);
// The chat panel on the table, when open (drawn before the regions, which
// hold its buttons).
void DrawChat(TGfx& g, const TCribController& c, const TCribLayout& layout);
// The unread dot on the closed chat's button (drawn after the regions).
void DrawChatDot(TGfx& g, const TCribController& c, const TCribLayout& layout);

}  // namespace pegloft
