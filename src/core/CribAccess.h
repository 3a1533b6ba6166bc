// What a screen reader is given of the current screen: one item per region,
// named by its caption or, for a hand card, by the card, then the texts the
// screen shows (the score board, the table, the hand, the result) and the
// narration. No toolkit here: the window only translates these items.
#pragma once

#include <string>
#include <vector>

#include "core/CribGeometry.h"

namespace pegloft {

class TCribController;
struct TRegion;

enum TAccessRole {
  arButton,  // a push button; a hand card during the discard can be chosen
  arToggle,  // an on/off switch (check box)
  arChoice,  // one of a group (radio button)
  arLabel,   // a region that only shows a value
  arText,    // a text the screen shows
  arLog,     // the narration: the recent lines, growing as lines arrive
  arNews     // the lines that just arrived, shown as a notification
};

struct TAccessItem {
  TAccessRole Role = arText;
  std::string Name;
  TRectF Rect;
  bool Checkable = false;
  bool On = false;
  bool Enabled = true;
  bool Focusable = false;
  bool Focused = false;
  int Region = -1;  // the region it stands for; -1 for texts
};

// The narration log and the news (named by `news`, the lines just read) come
// first, so they keep their places; then the regions in the order they were
// built; then the texts of the screen.
std::vector<TAccessItem> AccessItems(const TCribController& c, const std::string& news);
constexpr int LogItem = 0;
constexpr int NewsItem = 1;

// A region's spoken name: its caption, the card for a hand card ("5 of
// hearts"), or a name for buttons whose caption is a sign or empty.
std::string RegionName(const TCribController& c, const TRegion& r);

// The result the table shows once the game is over ("You win!", with the
// skunk line when there is one); empty before.
std::string ResultText(const TCribController& c);

// The pegging board as a sentence: "You 45, Computer 52, Computer deals".
std::string ScoreBoardText(const TCribController& c);

}  // namespace pegloft
