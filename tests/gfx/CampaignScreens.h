// Every campaign screen in every state that changes what it draws, and a
// check that nothing on it collides: regions, texts, the picture and the
// panel. Shared by the renderer tests (fixed-advance text) and the window
// tests (the real font).
#pragma once

#include <climits>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"

namespace pegloft::testing {

struct TScreenState {
  std::string Name;
  std::function<void(TCribController&)> Set;
};

// Queues pages as the flow would and shows page `index` of them.
inline void ShowPages(TCribController& c, const std::vector<TStoryPage>& pages, int index,
                      TAfterStory after) {
  c.Mode = mdCampaign;
  c.CampScreen = csStory;
  c.PageCount = 0;
  for (const TStoryPage& p : pages) c.StoryPages[c.PageCount++] = p;
  c.PageIndex = index;
  c.AfterStory = after;
  c.BuildRegions();
}

// The story pages the flow can show: the opening, each wolf's introduction
// and announcement (first and replay), every result page and the ending.
inline std::vector<std::pair<std::string, std::vector<TStoryPage>>> AllStories() {
  std::vector<std::pair<std::string, std::vector<TStoryPage>>> out;
  std::vector<TStoryPage> opening, ending;
  for (int i = 0; i < IntroPageCount(); ++i) opening.push_back(IntroPage(i));
  for (int i = 0; i < EndPageCount(); ++i) ending.push_back(EndPage(i));
  out.push_back({"opening", opening});
  out.push_back({"ending", ending});
  for (int k = 0; k < OpponentCount; ++k) {
    const TOpponent o = GetOpponent(k);
    std::vector<TStoryPage> intro;
    for (int i = 0; i < o.IntroCount; ++i)
      intro.push_back({o.Picture, o.Name + ", " + o.Title, o.IntroLines[i]});
    intro.push_back({o.Picture, "The match", o.Blurb + " Win, and you take 140 coins."});
    out.push_back({o.Name + " intro", intro});
    out.push_back({o.Name + " result",
                   {{o.Picture, o.Name, o.WinLines[0]},
                    {o.Picture, o.Name, o.LoseLines[0]},
                    {pcQueenCup, "Lady Carmilla Nox",
                     "You take 140 coins. Spend them at my counter, darling; I have things that "
                     "bite less than the wolves do."},
                    {pcQueen, "Lady Carmilla Nox",
                     "No coin this time. Sit down again whenever you like: the wolves never tire "
                     "of company."}}});
  }
  return out;
}

inline std::vector<TScreenState> CampaignStates() {
  std::vector<TScreenState> states;
  for (const auto& [name, pages] : AllStories()) {
    for (int i = 0; i < static_cast<int>(pages.size()); ++i) {
      for (TAfterStory after : {asHub, asMatch}) {
        states.push_back(
            {name + " page " + std::to_string(i),
             [pages, i, after](TCribController& c) { ShowPages(c, pages, i, after); }});
      }
    }
  }
  states.push_back({"page outside the story",
                    [](TCribController& c) { ShowPages(c, {IntroPage(0)}, 7, asHub); }});
  // The hub: fresh, part way with a head start switched on, and complete
  // with every count at the ceiling (the widest numbers there are).
  const struct {
    const char* Name;
    const char* Beaten;
    int Count;
    bool Head;
  } hubs[] = {{"hub fresh", "00000", 0, false},
              {"hub part way", "11000", 3, true},
              {"hub complete", "11111", CampaignCeiling, true}};
  for (const auto& h : hubs) {
    states.push_back({h.Name, [h](TCribController& c) {
                        c.Mode = mdCampaign;
                        c.CampScreen = csHub;
                        for (int i = 0; i < OpponentCount; ++i)
                          c.Campaign.Beaten[i] = h.Beaten[i] == '1';
                        c.Campaign.Coins = c.Campaign.Hints = c.Campaign.Heads = h.Count;
                        c.UseHeadStart = h.Head;
                        c.BuildRegions();
                      }});
  }
  // The shop with each of the shopkeeper's lines and the widest counts.
  for (int n = 0; n < 3; ++n) {
    const std::pair<std::string, TPicture> lines[] = {
        {ShopGreeting(n), pcQueen}, {BoughtLine(n), pcQueenCup}, {TooPoorLine(n), pcQueenFangs}};
    for (const auto& [line, picture] : lines) {
      states.push_back({"shop: " + line, [line, picture](TCribController& c) {
                          c.Mode = mdCampaign;
                          c.CampScreen = csStore;
                          c.ShopLine = line;
                          c.ShopPicture = picture;
                          c.Campaign.Coins = c.Campaign.Hints = c.Campaign.Heads = CampaignCeiling;
                          c.BuildRegions();
                        }});
    }
  }
  return states;
}

struct TBox {
  TRectF R;
  std::string What;
};

inline bool Overlap(const TRectF& a, const TRectF& b) {
  constexpr double e = 1e-6;
  return a.X < b.X + b.W - e && b.X < a.X + a.W - e && a.Y < b.Y + b.H - e && b.Y < a.Y + a.H - e;
}
inline bool Inside(const TRectF& a, const TRectF& outer) {
  constexpr double e = 1e-6;
  return a.X >= outer.X - e && a.Y >= outer.Y - e && a.X + a.W <= outer.X + outer.W + e &&
         a.Y + a.H <= outer.Y + outer.H + e;
}
inline std::string Describe(const TRectF& r) {
  return "(" + std::to_string(r.X) + ", " + std::to_string(r.Y) + ", " + std::to_string(r.W) +
         " x " + std::to_string(r.H) + ")";
}

// The box a text occupies: its measured width, placed by its alignment, and
// its size (the character height) around its middle.
inline TRectF TextBox(TGfx& g, const TCall& k) {
  const double w = g.TextWidth(k.Text, k.Bold, k.Size);
  const double x = k.Align == taLeft ? k.X : k.Align == taCenter ? k.X - w / 2 : k.X - w;
  return RectF(x, k.Y - 0.5 * k.Size, w, k.Size);
}

// What collides on the screen just drawn into g: empty when the layout is clean.
inline std::vector<std::string> CampaignLayoutFaults(const TCribController& c, TRecordingGfx& g) {
  std::vector<std::string> faults;
  const TRectF surface = RectF(0, 0, c.Layout.Width, c.Layout.Height);
  const TCampLayout cl = CampaignLayout(c.Layout, c.CampScreen);
  const TRectF& panel = cl.CampPanelRect;
  std::vector<TBox> regions, texts;
  for (int i = 0; i < c.RegionCount; ++i) {
    const TRegion& r = c.Regions[i];
    regions.push_back({r.Rect, "region \"" + r.Caption + "\""});
  }
  for (const TCall& k : g.Find(TOp::DrawText)) {
    bool caption = false;
    for (int i = 0; i < c.RegionCount; ++i) {
      const TRegion& r = c.Regions[i];
      if (r.Caption == k.Text && std::abs(k.X - (r.Rect.X + r.Rect.W / 2)) < 1e-6 &&
          std::abs(k.Y - (r.Rect.Y + r.Rect.H / 2)) < 1e-6) {
        caption = true;
        // A caption that had to overflow its button.
        if (g.TextWidth(k.Text, false, k.Size) > r.Rect.W - 12)
          faults.push_back("caption \"" + k.Text + "\" overflows its button");
      }
    }
    if (!caption) texts.push_back({TextBox(g, k), "text \"" + k.Text + "\""});
  }
  for (const TBox& b : regions) {
    if (!Inside(b.R, surface)) faults.push_back(b.What + " leaves the surface " + Describe(b.R));
    if (!Inside(b.R, panel) && Overlap(b.R, panel))
      faults.push_back(b.What + " straddles the panel " + Describe(b.R));
  }
  for (const TBox& b : texts) {
    if (!Inside(b.R, panel)) faults.push_back(b.What + " leaves the panel " + Describe(b.R));
  }
  // The shop's item boxes: inside the panel, and whatever touches one lies
  // wholly inside it.
  const auto boxes = g.Where(
      [](const TCall& k) { return k.Op == TOp::FillRoundRect && k.Color == ColBackground; });
  for (size_t i = 0; i < boxes.size(); ++i) {
    const TRectF b = boxes[i].Rect();
    if (!Inside(b, panel)) faults.push_back("an item box leaves the panel " + Describe(b));
    for (size_t j = i + 1; j < boxes.size(); ++j)
      if (Overlap(b, boxes[j].Rect())) faults.push_back("two item boxes overlap");
    for (const std::vector<TBox>* list : {&regions, &texts})
      for (const TBox& t : *list)
        if (Overlap(t.R, b) && !Inside(t.R, b))
          faults.push_back(t.What + " straddles an item box " + Describe(b));
  }
  std::vector<TBox> all = regions;
  all.insert(all.end(), texts.begin(), texts.end());
  for (const TCall& k : g.Find(TOp::DrawPicture)) {
    const TRectF p = k.Rect();
    if (!Inside(p, cl.CampPictureRect)) faults.push_back("the picture leaves its place");
    if (Overlap(p, panel)) faults.push_back("the picture overlaps the panel");
    all.push_back({p, "picture"});
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      if (Overlap(all[i].R, all[j].R))
        faults.push_back(all[i].What + " " + Describe(all[i].R) + " overlaps " + all[j].What + " " +
                         Describe(all[j].R));
  return faults;
}

}  // namespace pegloft::testing
