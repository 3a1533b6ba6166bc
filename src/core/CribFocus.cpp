// Keyboard play: a focus that Tab, Shift+Tab and the arrows move through the
// regions in the order they were built, and Enter or Space to act on it as a
// click would.
#include <cmath>

#include "core/CribController.h"

namespace pegloft {

namespace {

enum TFocusMove { fmNext, fmPrev, fmNextCard, fmPrevCard, fmDown, fmUp, fmPress };

struct TFocusKey {
  const char* Name;
  TFocusMove Move;
};

constexpr TFocusKey FocusKeys[] = {
    {"Tab", fmNext},           {"ShiftTab", fmPrev},  {"ArrowRight", fmNextCard},
    {"ArrowLeft", fmPrevCard}, {"ArrowDown", fmDown}, {"ArrowUp", fmUp},
    {"Enter", fmPress},        {"Space", fmPress},
};

// Tab stops at what can be clicked.
bool Tabbable(const TRegion& r) { return r.Enabled; }

// The arrows also visit the cards that cannot be played now, so the whole
// hand can be heard; acting on one does nothing.
bool Card(const TRegion& r) { return r.Kind == rkCard; }

bool Keepable(const TRegion& r) { return Tabbable(r) || Card(r); }

// Ways out of a match or a screen. The focus falls back to one whenever it is
// all there is (the computer's turn, the result), and an Enter meant for the
// card just gone must not end the match: there the first Enter only settles
// the focus, and a second one leaves.
constexpr TAction WaysOut[] = {acLeaveGame, acBackToMenu, acCampMenu};

bool WayOut(const TRegion& r) {
  for (TAction a : WaysOut)
    if (r.Action == a) return true;
  return false;
}

}  // namespace

bool TCribController::KeyNavigate(const std::string& name) {
  const TFocusKey* key = nullptr;
  for (const TFocusKey& k : FocusKeys)
    if (name == k.Name) key = &k;
  if (!key) return false;

  const int n = RegionCount;
  const int at = Focus.Visible ? Focus.Region : -1;
  const bool onCard = at >= 0 && at < n && Card(Regions[at]);
  // The next region from `from` in direction dir that satisfies ok, wrapping
  // round; from -1 forward is the first, from -1 backward the last.
  auto step = [&](int from, int dir, bool (*ok)(const TRegion&)) {
    const int start = from >= 0 ? from : (dir > 0 ? -1 : n);
    for (int k = 1; k <= n; ++k) {
      const int i = ((start + dir * k) % n + n) % n;
      if (ok(Regions[i])) return i;
    }
    return -1;
  };
  // The first and last card of the run of hand cards around `at`.
  auto runEnd = [&](int dir) {
    int i = at;
    while (i + dir >= 0 && i + dir < n && Card(Regions[i + dir])) i += dir;
    return i;
  };

  int target = -1;
  switch (key->Move) {
    case fmNext:
      target = step(at, 1, Tabbable);
      break;
    case fmPrev:
      target = step(at, -1, Tabbable);
      break;
    case fmNextCard:
      target = onCard ? step(at, 1, Card) : step(at, 1, Tabbable);
      break;
    case fmPrevCard:
      target = onCard ? step(at, -1, Card) : step(at, -1, Tabbable);
      break;
    case fmDown:
      target = step(onCard ? runEnd(1) : at, 1, Tabbable);
      break;
    case fmUp:
      target = step(onCard ? runEnd(-1) : at, -1, Tabbable);
      break;
    case fmPress:
      // Before the keyboard was used there is nothing to press yet: the
      // first key only shows where the focus starts.
      if (at < 0) {
        target = step(-1, 1, Tabbable);
        break;
      }
      if (!Focus.Chosen && WayOut(Regions[at])) {
        target = at;
        break;
      }
      Focus.Chosen = true;
      PressRegion(at);
      return true;
  }
  Focus.Visible = true;
  if (target >= 0) Focus = {target, Regions[target].Action, Regions[target].Index, true, true};
  Changed();
  return true;
}

void TCribController::RestoreFocus() {
  if (!Focus.Visible) {
    Focus.Region = -1;
    return;
  }
  if (Focus.Chosen) {
    for (int i = 0; i < RegionCount; ++i) {
      const TRegion& r = Regions[i];
      if (r.Action == Focus.Action && r.Index == Focus.Index && Keepable(r)) {
        Focus.Region = i;
        return;
      }
    }
  }
  // Gone (or only a fallback): the first enabled region. A fallback is not
  // the player's choice, so when the cards come back it goes to them rather
  // than staying on the "Menu" button it fell to.
  Focus.Region = -1;
  Focus.Chosen = false;
  for (int i = 0; i < RegionCount && Focus.Region < 0; ++i)
    if (Tabbable(Regions[i])) Focus.Region = i;
  Focus.Action = Focus.Region >= 0 ? Regions[Focus.Region].Action : acNone;
  Focus.Index = Focus.Region >= 0 ? Regions[Focus.Region].Index : -1;
}

void TCribController::PressRegion(int i) {
  if (i < 0 || i >= RegionCount || !Regions[i].Enabled) return;
  // A copy: the action rebuilds the list.
  const TRegion r = Regions[i];
  // Where a mouse click on its middle would land, to the pixel (a cut takes
  // the card under it).
  DoAction(r.Action, r.Index, std::floor(r.Rect.X + r.Rect.W / 2));
}

}  // namespace pegloft
