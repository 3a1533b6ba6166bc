// Screen geometry and the clickable regions of every screen the controller
// builds itself. The renderer draws these regions; HitTest finds them.
#include <algorithm>

#include "core/CribController.h"

namespace pegloft {

namespace {

// Width over height: a height times this gives the card's width, a width divided by it the height.
constexpr double CardAspect = 0.7005988023952096;  // 117 : 167

// X and W are shares of the surface width, Y and H of its height.
struct TRectShares {
  double X, Y, W, H;
};

// Fractions of the surface, then fixed pixel offsets for the deck.
struct TLayoutTable {
  TRectShares Board, Play, Hand, Bar, Corner, Log, Panel;
  TRectShares Deck;
  // Pixels added to the scaled deck's top and height. Landscape's +24 and -30 leave its bottom
  // edge 6 pixels higher than the shares alone would; portrait's +22 and -28 come to the same 6.
  double DeckDY, DeckDH;
  double CardGap;
};

// Values fill TLayoutTable by position, so a field added or moved there must change in both
// tables. Corner covers the left end of Bar.
constexpr TLayoutTable Landscape = {{0.03, 0.08, 0.94, 0.29},
                                    {0.29, 0.39, 0.68, 0.26},
                                    {0.29, 0.67, 0.68, 0.21},
                                    {0.03, 0.90, 0.94, 0.08},
                                    {0.03, 0.90, 0.14, 0.08},
                                    {0.03, 0.39, 0.24, 0.49},
                                    {0.03, 0.20, 0.46, 0.68},
                                    {0.83, 0.39, 0.12, 0.26},
                                    24,
                                    -30,
                                    8};
// Portrait stacks board, play, log and hand, where landscape puts the log in a column left of play
// and hand.
constexpr TLayoutTable Portrait = {{0.03, 0.07, 0.94, 0.24},
                                   {0.03, 0.32, 0.94, 0.15},
                                   {0.03, 0.62, 0.94, 0.20},
                                   {0.03, 0.90, 0.94, 0.08},
                                   {0.03, 0.90, 0.22, 0.08},
                                   {0.03, 0.48, 0.94, 0.12},
                                   {0.03, 0.12, 0.94, 0.76},
                                   {0.71, 0.32, 0.24, 0.15},
                                   22,
                                   -28,
                                   4};

TRectF Scaled(const TRectShares& s, double w, double h) {
  return RectF(s.X * w, s.Y * h, s.W * w, s.H * h);
}

// The table's "Menu" or "Leave" button.
TRectF TopCornerRect(double w, double h, bool portrait) {
  return portrait ? RectF(w * 0.03, h * 0.012, w * 0.22, h * 0.045)
                  : RectF(w * 0.01, h * 0.01, w * 0.1, h * 0.05);
}

struct TMenuItem {
  TAction Action;
  const char* Caption;
  TRegionKind Kind;
};

}  // namespace

// The region builders read Layout, so after PaintW or PaintH changes this must run before
// BuildRegions.
void TCribController::ComputeLayout() {
  const double w = PaintW;
  const double h = PaintH;
  TCribLayout& l = Layout;
  l.Width = PaintW;
  l.Height = PaintH;
  // A square surface counts as landscape.
  l.Portrait = PaintW < PaintH;
  const TLayoutTable& t = l.Portrait ? Portrait : Landscape;
  l.BoardRect = Scaled(t.Board, w, h);
  l.PlayRect = Scaled(t.Play, w, h);
  l.HandRect = Scaled(t.Hand, w, h);
  l.BarRect = Scaled(t.Bar, w, h);
  l.CornerRect = Scaled(t.Corner, w, h);
  l.LogRect = Scaled(t.Log, w, h);
  l.PanelRect = Scaled(t.Panel, w, h);
  l.DeckRect = Scaled(t.Deck, w, h);
  l.DeckRect.Y += t.DeckDY;
  l.DeckRect.H += t.DeckDH;
  l.CardGap = t.CardGap;
  const TRectF corner = TopCornerRect(w, h, l.Portrait);
  // The notice keeps this margin on both sides, so it stays centred and clear of the corner
  // button. In landscape at w = 1000 the button ends at 110, left is 122 and the notice is 756
  // wide.
  const double left = corner.X + corner.W + 12;
  l.NoticeRect = RectF(left, 0.004 * h, std::max(0.0, w - 2 * left),
                       std::max(0.0, l.BoardRect.Y - 2 - 0.004 * h));
  // Height decides the card size first and width may then shrink it. At 1000 x 800 the hand is 680
  // x 168: 154.6 high would need about 698 across, so the height drops to about 150.4 and the
  // width to 105.3.
  l.CardH = 0.92 * l.HandRect.H;
  // Six cards and six gaps must fit across the hand.
  if (6 * l.CardGap + 6 * CardAspect * l.CardH > l.HandRect.W)
    l.CardH = (l.HandRect.W - 6 * l.CardGap) / 6 / CardAspect;
  l.CardW = l.CardH * CardAspect;
}

// In portrait n columns share 90% of the width and f is ignored; in landscape f is the width of
// one column whatever n is. n must not be 0.
double TCribController::ColumnWidth(int n, double f) const {
  if (Layout.Portrait) return (PaintW * 0.9 - (n - 1) * 8) / n;
  return PaintW * f;
}

double TCribController::LeftMargin(double f) const {
  return Layout.Portrait ? PaintW * 0.05 : PaintW * f;
}

// The order of calls matters twice: HitTest lets the later of two overlapping regions win, and the
// keyboard focus walks the list from first to last.
void TCribController::AddRegion(TAction action, int index, const TRectF& rect,
                                const std::string& caption, TRegionKind kind, bool on,
                                bool enabled) {
  // A full list drops further regions silently, so the ones added last are lost first.
  if (RegionCount >= MaxRegions) return;
  TRegion& r = Regions[RegionCount++];
  r.Action = action;
  r.Index = index;
  r.Rect = rect;
  r.Caption = caption;
  r.Kind = kind;
  r.On = on;
  r.Enabled = enabled;
}

// Searches backwards so that what was added last, such as the open chat panel, is hit before what
// lies under it. Disabled regions are passed over, and a click on one can reach an enabled region
// below. Returns -1 when nothing is hit.
int TCribController::HitTest(double x, double y) const {
  for (int i = RegionCount - 1; i >= 0; --i) {
    if (Regions[i].Enabled && RectContains(Regions[i].Rect, x, y)) return i;
  }
  return -1;
}

// Starts the list afresh, so region numbers from before the call no longer hold.
void TCribController::BuildRegions() {
  RegionCount = 0;
  switch (Mode) {
    case mdMenu:
      BuildMenuRegions();
      break;
    case mdPlaying:
    case mdOver:
      BuildTableRegions();
      break;
    case mdOnline:
      BuildOnlineRegions();
      break;
    case mdCampaign:
      BuildCampaignRegions();
      break;
  }
  if (PerfectMs >= 0) {
    // The celebration takes every click while it shows.
    RegionCount = 0;
    AddRegion(acPerfectDone, -1, RectF(0, 0, PaintW, PaintH), "", rkButton, false, true);
  }
  // Must come last: it finds the focused region again by action and index in the finished list, or
  // falls back to the first enabled one.
  RestoreFocus();
}

// Rows are laid from the top down, with y as the running position that each row moves on. In
// landscape at PaintH = 800 the first row is at 120, 64 high, and the second at 194.
void TCribController::BuildMenuRegions() {
  const double x0 = LeftMargin(0.1);
  const double h = PaintH * (Layout.Portrait ? 0.07 : 0.08);
  double y = PaintH * 0.15;
  // One row of n buttons; the row's "on" and "enabled" come from the callers.
  auto row = [&](int n, double f, const TMenuItem* items, const bool* on, const bool* enabled) {
    const double w = ColumnWidth(n, f);
    for (int i = 0; i < n; ++i)
      AddRegion(items[i].Action, -1, RectF(x0 + i * (w + 10), y, w, h), items[i].Caption,
                items[i].Kind, on[i], enabled[i]);
    y += h + 10;
  };
  const bool all[3] = {true, true, true};
  const bool none[3] = {false, false, false};

  const TMenuItem players[3] = {{acMenuPlayers2, "2 players", rkChoice},
                                {acMenuPlayers3, "3 players", rkChoice},
                                {acMenuPlayers4, "4 players", rkChoice}};
  const bool playersOn[3] = {ConfigPlayers == 2, ConfigPlayers == 3, ConfigPlayers == 4};
  row(3, 0.25, players, playersOn, all);

  const TMenuItem rules[3] = {{acMenuTeams, "Teams (2 v 2)", rkToggle},
                              {acMenuMuggins, "Muggins", rkToggle},
                              {acMenuLearning, "Learning mode", rkToggle}};
  const bool rulesOn[3] = {ConfigTeams, ConfigMuggins, ConfigLearning};
  // Teams can be switched with four players and is greyed otherwise, though it still shows its
  // stored setting.
  const bool rulesEnabled[3] = {ConfigPlayers == 4, true, true};
  row(3, 0.25, rules, rulesOn, rulesEnabled);

  const TMenuItem target[3] = {{acMenuTarget121, "Play to 121", rkChoice},
                               {acMenuTarget61, "Play to 61", rkChoice},
                               {acMenuSound, "Sound", rkToggle}};
  const bool targetOn[3] = {ConfigTarget == 121, ConfigTarget == 61, ConfigSound};
  row(3, 0.2, target, targetOn, all);

  const TMenuItem skill[3] = {{acMenuSkillEasy, "Easy computer", rkChoice},
                              {acMenuSkillNormal, "Normal computer", rkChoice},
                              {acMenuSkillExpert, "Expert computer", rkChoice}};
  const bool skillOn[3] = {ConfigSkill == 0, ConfigSkill == 1, ConfigSkill == skExpert};
  row(3, 0.2, skill, skillOn, all);

  y += 10;  // the Play button stands 20 pixels below the choices
  const TMenuItem play = {acMenuStart, "Play", rkButton};
  row(1, 0.2, &play, none, all);
  // Without a link callback this row is left out and y does not move, so Campaign takes its place.
  if (OnMakeLink) {
    const TMenuItem online = {acGoOnline, "Play online", rkButton};
    row(1, 0.2, &online, none, all);
  }
  const TMenuItem campaign = {acMenuCampaign, "Campaign", rkButton};
  row(1, 0.2, &campaign, none, all);
  if (OnMakeLink && HasUnsentPerfect()) {
    const TMenuItem send = {acSendPerfect, "Send your 29 to the Hall of Fame", rkButton};
    row(1, 0.3, &send, none, all);
  }
}

// Sets the button against the bar's right end, away from the corner button on the left. With a bar
// at 30, 940 wide, a share of 0.32 gives X = 669.2 and W = 300.8, ending at 970.
void TCribController::AddBarButton(TAction action, double share, const std::string& caption) {
  const TRectF& b = Layout.BarRect;
  AddRegion(action, -1, RectF(b.X + (1 - share) * b.W, b.Y, b.W * share, b.H), caption, rkButton,
            false, true);
}

// Centres the row counting one gap per card, as the fit check in ComputeLayout does, so the cards
// sit half a gap left of the true centre.
void TCribController::AddHandCards(int seat, bool play) {
  const TCribLayout& l = Layout;
  const int n = Game->HandCount[seat];
  const double x0 = l.HandRect.X + (l.HandRect.W - (l.CardW + l.CardGap) * n) / 2;
  for (int i = 0; i < n; ++i) {
    const TRectF r = RectF(x0 + i * (l.CardW + l.CardGap), l.HandRect.Y, l.CardW, l.CardH);
    // In play an unplayable card still gets a region, disabled: clicks skip it but the arrow keys
    // can visit it. For the discard every card is enabled and the selected ones are on.
    if (play)
      AddRegion(acCard, i, r, "", rkCard, false, Game->CanPlayCard(seat, i));
    else
      AddRegion(acCard, i, r, "", rkCard, i == Sel1 || i == Sel2, true);
  }
}

// At most one branch of the phase chain adds regions. A negative seat gets no cards or cut, just
// the buttons that follow.
void TCribController::BuildTableRegions() {
  const TCribGame& g = *Game;
  const int s = LocalSeat();
  const double f = Layout.Portrait ? 0.6 : 0.32;
  if (OnlineGame && NoticeFinal) {
    // The game cannot go on: its moves are no use, the way out is.
    AddBarButton(acLeaveGame, f, "Leave the table");
  } else if (g.Phase == phDiscard && s >= 0 && !g.Discarded[s]) {
    AddHandCards(s, false);
    // The button waits for a full selection: one card when the game asks for one, otherwise two.
    if (Sel1 >= 0 && (g.DiscardCount() == 1 || Sel2 >= 0))
      AddBarButton(acDiscardConfirm, f, "Put in " + DealerPossessive() + " crib");
  } else if (g.Phase == phCut && s >= 0 && s == g.FirstSeat()) {
    AddRegion(acCut, -1, Layout.DeckRect, "Cut", rkButton, false, true);
  } else if (g.Phase == phPlay && s >= 0 && g.Turn == s) {
    AddHandCards(s, true);
  } else if (g.Phase == phShow && s >= 0) {
    BuildShowRegions(s, f);
  }

  // Added after the cards because RestoreFocus falls back to the first enabled region; placed
  // earlier, this would take the focus from them.
  AddRegion(acLeaveGame, -1, TopCornerRect(PaintW, PaintH, Layout.Portrait),
            OnlineGame ? "Leave" : "Menu", rkButton, false, true);

  if (CampMatch) {
    if (g.IsOver()) {
      AddBarButton(acCampContinue, f, "Continue");
    } else if (Campaign.Hints > 0) {
      // The hint button stays in view while hints remain, but is enabled just when seat 0 has a
      // discard or a card to choose.
      const bool deciding =
          (g.Phase == phDiscard && g.CanDiscard(0)) || (g.Phase == phPlay && g.Turn == 0);
      AddRegion(acCampHint, -1, Layout.CornerRect, "Hint (" + std::to_string(Campaign.Hints) + ")",
                rkButton, false, deciding);
    }
  }
  if (OnlineGame && Mode == mdOver && !NoticeFinal) AddResultButtons(f);
  // Last, so that an open chat panel is hit before the table beneath it.
  if (CanChat()) BuildChatButton();
}

void TCribController::BuildChatButton() {
  AddRegion(acChatOpen, -1, Layout.CornerRect, "Chat", rkButton, ChatOpen, true);
  if (ChatOpen) BuildChatRegions();
}

void TCribController::BuildShowRegions(int seat, double f) {
  const TCribGame& g = *Game;
  const TCribLayout& l = Layout;
  // Must precede the claim's starting value, which reads Explain.Total.
  if (ConfigLearning) PrepareExplain();
  const int key = CurrentShowKey();
  // The claim is reset just when the key changes. Without this check every rebuild would throw
  // away what the player had dialled in with + and -.
  if (key != ClaimKey) {
    // A learner starts from the right answer; everyone else from 0.
    ClaimKey = key;
    ClaimValue = ConfigLearning ? std::min(Explain.Total, 29) : 0;
  }
  if (g.Muggins && g.Claimed < 0) {
    // While a claim is awaited, other seats get no controls.
    if (seat != g.ShowSeat) return;
    // In portrait without learning the row stands under "Count it, then
    // claim:", which is centred 64 px below the show cards: 78 keeps it clear.
    double y;
    if (l.Portrait)
      y = ConfigLearning ? l.HandRect.Y + l.HandRect.H - 46
                         : (l.PlayRect.W - 66) / 5 / CardAspect + l.PlayRect.Y + 78;
    else
      y = ConfigLearning ? std::max(l.PlayRect.Y + 70, l.PlayRect.Y + l.PlayRect.H - 50)
                         : l.PlayRect.Y + 70;
    const double x = l.PlayRect.X + 16;
    AddRegion(acClaimMinus, -1, RectF(x, y, 36, 38), "-", rkButton, false, ClaimValue > 0);
    // The number is a disabled region with no action: it is there to be drawn, and neither clicks
    // nor Tab stop at it.
    AddRegion(acNone, -1, RectF(x + 40, y, 44, 38), std::to_string(ClaimValue), rkChoice, false,
              false);
    AddRegion(acClaimPlus, -1, RectF(x + 88, y, 36, 38), "+", rkButton, false, ClaimValue < 29);
    AddBarButton(acClaim, f, "Claim " + std::to_string(ClaimValue));
  } else if (g.MugginsOpen()) {
    // The counting side cannot call muggins on itself, so the counter and any partner get no
    // buttons.
    if (g.SideOf(seat) == g.SideOf(g.ShowSeat)) return;
    const TRectF& b = l.BarRect;
    const double callX = l.Portrait ? 0.55 : 0.66, callW = l.Portrait ? 0.45 : 0.34;
    const double letX = l.Portrait ? 0.28 : 0.44, letW = l.Portrait ? 0.25 : 0.2;
    // A hand worth 8 claimed as 6 offers "Muggins! +2".
    const int missed = g.ShowScore.Total - g.Claimed;
    AddRegion(acCallMuggins, -1, RectF(b.X + callX * b.W, b.Y, callW * b.W, b.H),
              "Muggins! +" + std::to_string(missed), rkButton, false, true);
    AddRegion(acAck, -1, RectF(b.X + letX * b.W, b.Y, letW * b.W, b.H), "Let it go", rkButton,
              false, true);
  } else {
    AddBarButton(acAck, 0.8 * f, "Next");
  }
}

void TCribController::BuildChatRegions() {
  const TRectF& p = Layout.PanelRect;
  const double rowH = 34;
  // Two columns, with 10 pixels at each side of the panel and 6 between: a panel 460 wide gives
  // columns of 217.
  const double c = (p.W - 20 - 6) / 2;
  const double x1 = p.X + 10;
  const double x2 = x1 + c + 6;
  const double yb = p.Y + p.H - 10 - rowH;
  if (BlockPickerOpen) {
    AddRegion(acChatBlockDone, -1, RectF(x1, yb, p.W - 20, rowH), "Done", rkButton, false, true);
    // Fills Candidates and CandidateCount, so it must run before the loop.
    GatherCandidates();
    for (int k = 0; k < CandidateCount; ++k) {
      const double x = k % 2 == 0 ? x1 : x2;
      const double y = p.Y + 104 + (rowH + 6) * (k / 2);
      // The action carries the candidate's number, so the values from acBlock0 on must be
      // consecutive.
      AddRegion(static_cast<TAction>(acBlock0 + k), -1, RectF(x, y, c, rowH), Candidates[k],
                rkChoice, IsBlocked(Candidates[k]), true);
    }
    return;
  }
  AddRegion(acChatType, -1, RectF(x1, yb, c, rowH), "Type a message...", rkButton, false, true);
  AddRegion(acChatClose, -1, RectF(x2, yb, c, rowH), "Close", rkButton, false, true);
  AddRegion(acChatMute, -1, RectF(x1, yb - 40, c, rowH), ChatMuted ? "Unmute chat" : "Mute chat",
            rkToggle, ChatMuted, true);
  AddRegion(acChatBlock, -1, RectF(x2, yb - 40, c, rowH), "Block...", rkButton, false, true);
  for (int k = 0; k < 8; ++k) {
    // Four rows of two, filled downwards and ending above the mute row: k = 0 and 1 stand at yb -
    // 200, k = 6 and 7 at yb - 80.
    const double y = yb - 80 - 40 * (3 - k / 2);
    AddRegion(static_cast<TAction>(acPhrase0 + k), -1, RectF(k % 2 == 0 ? x1 : x2, y, c, rowH),
              QuickPhrases[k], rkButton, false, true);
  }
}

}  // namespace pegloft
