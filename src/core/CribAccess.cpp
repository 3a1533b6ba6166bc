// The screen as a list of named things for a screen reader.
#include "core/CribAccess.h"

#include <algorithm>

#include "campaign/CribCampaign.h"
#include "core/CribController.h"
#include "net/CribClient.h"

namespace pegloft {

namespace {

// Buttons whose caption is a sign or nothing get a spoken name instead.
struct TSpokenName {
  TAction Action;
  const char* Name;
};
constexpr TSpokenName SpokenNames[] = {
    {acClaimMinus, "One point less"},
    {acClaimPlus, "One point more"},
    {acPerfectDone, "Continue"},
};

struct TGoodButton {
  TAction Action;
  TGood Good;
};
constexpr TGoodButton GoodButtons[] = {{acCampBuyHint, gdHint}, {acCampBuyHead, gdHead}};

// A campaign opponent not yet reached shows only this.
constexpr const char* LockedCaption = "?";

constexpr TAccessRole RoleOfKind[] = {arButton, arToggle, arChoice, arButton};

std::string Join(const std::vector<std::string>& parts, const char* sep) {
  std::string s;
  for (const std::string& p : parts) s += (s.empty() ? "" : sep) + p;
  return s;
}

std::vector<std::string> CardNames(const int* cards, int n) {
  std::vector<std::string> names;
  for (int i = 0; i < n; ++i)
    if (ValidCard(cards[i])) names.push_back(CardName(cards[i]));
  return names;
}

// A side as its track on the board names it: partners share one track.
std::string SideName(const TCribController& c, int side) {
  const std::string name = c.SeatName(side);
  return c.Game->Teams ? name + " & " + c.SeatName(side + 2) : name;
}

std::string StarterText(const TCribGame& g) {
  return ValidCard(g.Starter) ? " Starter: " + CardName(g.Starter) + "." : "";
}

// What the play area shows, as one sentence.
std::string TableText(const TCribController& c) {
  const TCribGame& g = *c.Game;
  const int own = c.LocalSeat();
  switch (g.Phase) {
    case phDiscard:
      if (own >= 0 && !g.Discarded[own])
        return std::string(g.DiscardCount() == 2 ? "Choose 2 cards" : "Choose a card") + " for " +
               c.DealerPossessive() + " crib.";
      return c.Possessive(g.Dealer) + " crib: " + std::to_string(g.CribCount) + " of 4 cards.";
    case phCut:
      return "Cut the deck.";
    case phPlay: {
      const int n = std::clamp(g.PlayLen, 0, static_cast<int>(g.PlayCards.size()));
      const std::string played = Join(CardNames(g.PlayCards.data(), n), ", ");
      return "The count is " + std::to_string(g.PlayCount) + (played.empty() ? "" : ": " + played) +
             "." + StarterText(g);
    }
    case phShow: {
      const THand4 hand = c.ShowHand();
      return c.Possessive(g.ShowSeat) + (g.ShowIsCrib ? " crib: " : " hand: ") +
             Join(CardNames(hand.data(), 4), ", ") + "." + StarterText(g);
    }
    case phOver:
      break;
  }
  return "";
}

std::string HandText(const TCribController& c) {
  const TCribGame& g = *c.Game;
  const int own = c.LocalSeat();
  if (own < 0 || g.Phase == phShow || g.Phase == phOver) return "";
  const int n = std::clamp(g.HandCount[own], 0, static_cast<int>(g.Hands[own].size()));
  if (n == 0) return "";
  return "Your hand: " + Join(CardNames(g.Hands[own].data(), n), ", ") + ".";
}

std::string CampaignText(const TCribController& c) {
  const std::string coins = std::to_string(c.Campaign.Coins) + " coins";
  switch (c.CampScreen) {
    case csStory: {
      const TStoryPage page = c.CurrentPage();
      return page.Title.empty() ? page.Text : page.Title + ". " + page.Text;
    }
    case csHub:
      return "The cabin. " + coins + ", " + std::to_string(c.Campaign.Hints) + " hints.";
    case csStore:
      return "The shop. " + coins + ". " + c.ShopLine;
  }
  return "";
}

// What the online screen says above its buttons: the room's code once in one.
std::string OnlineHeading(const TCribController& c) {
  const TCribClient* client = c.Client.get();
  if (client && client->ClientPhase == cpInRoom) return "Room " + client->RoomCode;
  return c.IsBusy() ? "Connecting..." : "";
}

// The open chat panel: its lines, or the block picker's instruction.
void AddChatTexts(const TCribController& c, std::vector<std::pair<std::string, TRectF>>& texts) {
  const TRectF& panel = c.Layout.PanelRect;
  if (c.BlockPickerOpen) {
    texts.push_back({c.BlockHint(), panel});
    return;
  }
  const int count = std::clamp(c.ChatLineCount, 0, static_cast<int>(c.ChatLines.size()));
  for (int i = 0; i < count; ++i) texts.push_back({ChatLineText(c.ChatLines[i]), panel});
}

// The texts of the current screen with where they stand, in reading order.
std::vector<std::pair<std::string, TRectF>> ScreenTexts(const TCribController& c) {
  const TCribLayout& l = c.Layout;
  const TRectF whole = RectF(0, 0, l.Width, l.Height);
  std::vector<std::pair<std::string, TRectF>> texts;
  switch (c.Mode) {
    case mdMenu:
      if (!c.StatusText.empty())
        texts.push_back({c.StatusText, whole});
      else if (c.PerfectCount > 0)
        texts.push_back({"Perfect hands: " + std::to_string(c.PerfectCount), whole});
      break;
    case mdPlaying:
    case mdOver:
      texts.push_back({ScoreBoardText(c), l.BoardRect});
      texts.push_back({TableText(c), l.PlayRect});
      texts.push_back({HandText(c), l.HandRect});
      texts.push_back({ResultText(c), l.PlayRect});
      texts.push_back({c.Notice.empty() ? c.PresenceText() : c.Notice, l.NoticeRect});
      break;
    case mdOnline:
      texts.push_back({OnlineHeading(c), whole});
      texts.push_back({c.OnlineMessage(), c.MessageRect});
      break;
    case mdCampaign:
      texts.push_back({CampaignText(c), CampaignLayout(l, c.CampScreen).CampPanelRect});
      break;
  }
  if (c.CanChat() && c.ChatOpen) AddChatTexts(c, texts);
  if (c.PerfectMs >= 0) texts.push_back({c.PerfectText, whole});
  std::erase_if(texts, [](const auto& t) { return t.first.empty(); });
  return texts;
}

TAccessItem RegionItem(const TCribController& c, int i) {
  const TRegion& r = c.Regions[i];
  TAccessItem item;
  item.Region = i;
  item.Name = RegionName(c, r);
  item.Rect = r.Rect;
  item.Role = RoleOfKind[std::clamp<int>(r.Kind, rkButton, rkCard)];
  if (r.Kind == rkChoice && r.Action == acNone) item.Role = arLabel;
  // A hand card is chosen or not only while discarding.
  item.Checkable = r.Kind == rkToggle || (r.Kind == rkChoice && item.Role != arLabel) ||
                   (r.Kind == rkCard && c.Game->Phase == phDiscard);
  item.On = r.On;
  item.Enabled = r.Enabled;
  item.Focusable = r.Enabled || r.Kind == rkCard;
  item.Focused = c.Focus.Visible && c.Focus.Region == i;
  return item;
}

}  // namespace

std::string ResultText(const TCribController& c) {
  if (c.Mode != mdOver) return "";
  const std::string skunk = c.SkunkText();
  return skunk.empty() ? c.WinnerText() : c.WinnerText() + " " + skunk;
}

std::string RegionName(const TCribController& c, const TRegion& r) {
  if (r.Kind == rkCard) {
    const TCribGame& g = *c.Game;
    const int seat = c.LocalSeat();
    if (seat >= 0 && r.Index >= 0 && r.Index < std::min<int>(g.HandCount[seat], 6))
      return CardName(g.Hands[seat][r.Index]);
    return r.Caption.empty() ? "Card" : r.Caption;
  }
  for (const TSpokenName& s : SpokenNames)
    if (s.Action == r.Action) return s.Name;
  // The price alone does not say what is bought: the good's name stands on
  // its row beside the button.
  for (const TGoodButton& b : GoodButtons)
    if (b.Action == r.Action) return r.Caption + ": " + GoodName(b.Good);
  if (r.Caption == LockedCaption) return "Locked";
  // The label of the points about to be claimed is a bare number; the
  // other labels say what they are.
  if (r.Action == acNone && r.Kind == rkChoice && !r.Caption.empty() &&
      std::all_of(r.Caption.begin(), r.Caption.end(),
                  [](char ch) { return ch >= '0' && ch <= '9'; }))
    return "Points to claim: " + r.Caption;
  // Screens added later may draw a sign instead of a caption.
  return r.Caption.empty() ? "Button" : r.Caption;
}

std::string ScoreBoardText(const TCribController& c) {
  const TCribGame& g = *c.Game;
  std::vector<std::string> parts;
  for (int side = 0; side < std::min(g.SideCount(), 4); ++side) {
    // Learning mode's chance, as the board shows it beside the score.
    const std::string chance = c.ChanceText(side);
    parts.push_back(SideName(c, side) + " " + std::to_string(g.Scores[side]) +
                    (chance.empty() ? "" : " (" + chance + " to win)"));
  }
  parts.push_back(c.SeatName(g.Dealer) + " " + c.Verb(g.Dealer, "deals"));
  return Join(parts, ", ");
}

std::vector<TAccessItem> AccessItems(const TCribController& c, const std::string& news) {
  std::vector<TAccessItem> items(2);
  items[LogItem].Role = arLog;
  items[LogItem].Name = "What happened";
  if (c.Mode == mdPlaying || c.Mode == mdOver) items[LogItem].Rect = c.Layout.LogRect;
  items[NewsItem].Role = arNews;
  items[NewsItem].Name = news;
  const int n = std::clamp(c.RegionCount, 0, MaxRegions);
  for (int i = 0; i < n; ++i) items.push_back(RegionItem(c, i));
  for (auto& [text, rect] : ScreenTexts(c)) {
    TAccessItem t;
    t.Name = text;
    t.Rect = rect;
    items.push_back(t);
  }
  return items;
}

}  // namespace pegloft
