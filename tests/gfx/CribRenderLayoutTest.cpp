// The table, the show panel and the board at the window's usual sizes, in
// landscape and portrait: no text runs into another text, a card or a
// button it does not belong to, no text leaves the panel it stands on, no
// two buttons overlap and every card keeps the cards' proportions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <sstream>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"
#include "rules/Crib.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

constexpr double kEps = 1e-6;

bool Overlap(const TRectF& a, const TRectF& b) {
  return a.X + kEps < b.X + b.W && b.X + kEps < a.X + a.W && a.Y + kEps < b.Y + b.H &&
         b.Y + kEps < a.Y + a.H;
}

bool Inside(const TRectF& in, const TRectF& out) {
  return in.X >= out.X - kEps && in.Y >= out.Y - kEps && in.X + in.W <= out.X + out.W + kEps &&
         in.Y + in.H <= out.Y + out.H + kEps;
}

double Area(const TRectF& r) { return r.W * r.H; }

std::string Show(const TRectF& r) {
  std::ostringstream s;
  s << "(" << r.X << ", " << r.Y << ", " << r.W << " x " << r.H << ")";
  return s.str();
}

// One thing on the screen that must keep clear of the others.
struct TElement {
  enum TKind { ekText, ekCard, ekButton } Kind;
  std::string Name;
  TRectF Box;
  TRectF Panel;     // texts only: where the text must stay
  int Region = -1;  // buttons: the region; texts: the region whose caption it is
};

// The text's box: its measured width placed by its alignment, one text size
// tall around its middle line.
TRectF TextBox(TGfx& g, const TCall& k) {
  const double w = g.TextWidth(k.Text, k.Bold, k.Size);
  const double x = k.Align == taLeft ? k.X : k.Align == taCenter ? k.X - w / 2 : k.X - w;
  const double size = std::max(k.Size, 6.0);
  return RectF(x, k.Y - size / 2, w, size);
}

class LayoutCheck {
 public:
  LayoutCheck(const TCribController& c, TRecordingGfx& g) : c_(c), g_(g) {}

  // Reads the recorded paint into elements; whatever a later panel covers
  // whole is hidden and drops out.
  void Collect() {
    for (int i = 0; i < c_.RegionCount; ++i) {
      const TRegion& r = c_.Regions[i];
      if (r.Kind != rkCard) regions_.push_back(i);
    }
    std::optional<TRectF> clip;
    for (const TCall& k : g_.Calls) {
      switch (k.Op) {
        case TOp::SetClip:
          clip = k.Rect();
          break;
        case TOp::ResetClip:
          clip.reset();
          break;
        case TOp::FillRoundRect:
          if (k.R == 10 || k.R == 22) Cover(k.Rect());  // panels and the board
          break;
        case TOp::DrawCard:
          elements_.push_back({TElement::ekCard, "card", k.Rect(), {}, -1});
          break;
        case TOp::DrawText:
          AddText(k, clip);
          break;
        default:
          break;
      }
    }
    for (int i : regions_)
      elements_.push_back(
          {TElement::ekButton, "button " + c_.Regions[i].Caption, c_.Regions[i].Rect, {}, i});
  }

  void Expect(const std::string& scene) {
    for (size_t i = 0; i < elements_.size(); ++i) {
      const TElement& a = elements_[i];
      if (a.Kind == TElement::ekText && !Inside(a.Box, a.Panel))
        ADD_FAILURE() << scene << ": \"" << a.Name << "\" " << Show(a.Box) << " leaves its panel "
                      << Show(a.Panel);
      if (a.Kind == TElement::ekCard && std::abs(a.Box.W / a.Box.H - CardAspect) > 1e-6)
        ADD_FAILURE() << scene << ": a card " << Show(a.Box) << " is out of proportion";
      for (size_t j = i + 1; j < elements_.size(); ++j) {
        const TElement& b = elements_[j];
        if (!MustKeepClear(a, b) || !Overlap(a.Box, b.Box)) continue;
        ADD_FAILURE() << scene << ": \"" << a.Name << "\" " << Show(a.Box) << " overlaps \""
                      << b.Name << "\" " << Show(b.Box);
      }
    }
  }

  const std::vector<TElement>& Elements() const { return elements_; }

 private:
  static bool MustKeepClear(const TElement& a, const TElement& b) {
    if (a.Kind == TElement::ekCard && b.Kind == TElement::ekCard) return false;  // count cards fan
    const bool caption =
        (a.Kind == TElement::ekText && b.Kind == TElement::ekButton && a.Region == b.Region) ||
        (b.Kind == TElement::ekText && a.Kind == TElement::ekButton && b.Region == a.Region);
    return !caption;
  }

  // A panel (board, play area, show panel, narration, result) hides what
  // it covers; the texts drawn after it are its own.
  void Cover(const TRectF& r) {
    std::erase_if(elements_, [&](const TElement& e) { return Inside(e.Box, r); });
    std::erase_if(panels_, [&](const TRectF& p) { return Inside(p, r) && Area(p) < Area(r); });
    panels_.push_back(r);
    current_ = r;
  }

  void AddText(const TCall& k, const std::optional<TRectF>& clip) {
    TElement e{TElement::ekText, k.Text, TextBox(g_, k), {}, -1};
    // A caption is centred on its button; a clipped text stays in its clip;
    // any other text on the panel drawn last, unless its anchor lies on
    // another one (the deal banner and the result come after the narration).
    for (int i : regions_) {
      const TRectF& r = c_.Regions[i].Rect;
      if (c_.Regions[i].Caption == k.Text && std::abs(k.X - (r.X + r.W / 2)) < kEps &&
          std::abs(k.Y - (r.Y + r.H / 2)) < kEps)
        e.Region = i;
    }
    if (e.Region >= 0) {
      e.Panel = c_.Regions[e.Region].Rect;
    } else if (clip) {
      e.Panel = *clip;
    } else if (RectContains(current_, k.X, k.Y)) {
      e.Panel = current_;
    } else {
      e.Panel = current_;
      double best = 1e300;
      for (const TRectF& p : panels_)
        if (RectContains(p, k.X, k.Y) && Area(p) < best) best = Area(p), e.Panel = p;
    }
    elements_.push_back(e);
  }

  const TCribController& c_;
  TRecordingGfx& g_;
  std::vector<TRectF> panels_;
  TRectF current_ = RectF(0, 0, 0, 0);
  std::vector<int> regions_;
  std::vector<TElement> elements_;
};

// Cards of the show: a hand of 4, 5, 6 and Jack of hearts with the 5 of
// spades cut, worth 20 in four categories (no hand has all five); and the
// 29, whose explanation is the longest there is.
struct TShown {
  THand4 Hand;
  int Starter;
};
const TShown kTwenty = {{MakeCard(3, 2), MakeCard(4, 2), MakeCard(5, 2), MakeCard(10, 2)},
                        MakeCard(4, 3)};
const TShown kPerfect = {{MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)},
                         MakeCard(4, 3)};

struct TScene {
  std::string Name;
  int Players;
  bool Teams;
  std::function<void(TCribController&)> Set;
};

void Narrate(TCribController& c) {
  for (int i = 0; i < 6; ++i) {
    c.AddLog(c.SeatName(1) + " plays the 10 of diamonds.");
    c.AddLog(
        "Your hand: Fifteen two, fifteen four, fifteen six, a pair is eight, and a double "
        "run of three is fourteen.");
  }
}

void Deal(TCribController& c, int dealer) {
  TCribGame& g = *c.Game;
  g.Dealer = dealer;
  c.DealBannerMs = 700;
  c.Sel1 = 1;
  if (g.DiscardCount() == 2) c.Sel2 = 4;
}

void ShowHand(TCribController& c, int seat, bool muggins, int claimed, bool learning,
              const TShown& shown = kTwenty) {
  TCribGame& g = *c.Game;
  g.Phase = phShow;
  g.ShowIndex = 1;
  g.ShowSeat = seat;
  g.ShowIsCrib = false;
  for (int i = 0; i < 4; ++i) g.Hands[seat][i] = shown.Hand[i];
  g.Starter = shown.Starter;
  g.ShowScore = ScoreHand(shown.Hand, shown.Starter, false);
  g.Muggins = muggins;
  g.Claimed = claimed;
  g.MugginsBy = -1;
  g.PlayLen = 0;
  c.ConfigLearning = learning;
}

std::vector<TScene> Scenes() {
  std::vector<TScene> s = {
      {"your deal, two players", 2, false, [](TCribController& c) { Deal(c, 0); }},
      {"West deals, three players", 3, false, [](TCribController& c) { Deal(c, 1); }},
      {"North deals, teams", 4, true, [](TCribController& c) { Deal(c, 2); }},
      {"the cut", 2, false,
       [](TCribController& c) {
         c.Game->Dealer = 1;
         c.Game->Phase = phCut;
       }},
      {"the play", 4, false,
       [](TCribController& c) {
         TCribGame& g = *c.Game;
         g.Phase = phPlay;
         g.Turn = 0;
         g.Starter = MakeCard(12, 3);
         for (int k = 0; k < 4; ++k) g.PlayCards[k] = MakeCard(k + 2, k % 4);
         g.PlayLen = 4;
         g.PlayCount = 18;
       }},
      {"a win", 2, false,
       [](TCribController& c) {
         c.Game->Phase = phOver;
         c.Game->Winner = 0;
         c.Game->Scores = {121, 100, 0, 0};
         c.Mode = mdOver;
       }},
      {"a double skunk", 4, true,
       [](TCribController& c) {
         c.Game->Phase = phOver;
         c.Game->Winner = 0;
         c.Game->Scores = {121, 40, 0, 0};
         c.Mode = mdOver;
         c.OverStarted = true;
         c.OverMs = 3050;  // "DOUBLE SKUNK!" near the top of its bounce
       }},
  };
  for (bool learning : {false, true}) {
    const std::string mode = learning ? ", learning" : "";
    auto add = [&](const std::string& name, int players, auto set) {
      s.push_back({name + mode, players, false, [=](TCribController& c) { set(c, learning); }});
    };
    add("the breakdown", 2, [](TCribController& c, bool l) { ShowHand(c, 0, false, -1, l); });
    add("your claim", 2, [](TCribController& c, bool l) { ShowHand(c, 0, true, -1, l); });
    add("West counting", 3, [](TCribController& c, bool l) { ShowHand(c, 1, true, -1, l); });
    add("your short claim", 2, [](TCribController& c, bool l) { ShowHand(c, 0, true, 12, l); });
    add("West's short claim", 4, [](TCribController& c, bool l) { ShowHand(c, 1, true, 12, l); });
    add("your claim on a 29", 2,
        [](TCribController& c, bool l) { ShowHand(c, 0, true, -1, l, kPerfect); });
    add("North's short claim on a 29", 4,
        [](TCribController& c, bool l) { ShowHand(c, 2, true, 20, l, kPerfect); });
  }
  return s;
}

void Paint(TCribController& c, TRecordingGfx& g, const TScene& scene, int w, int h) {
  c.Resize(w, h);
  c.Mode = mdPlaying;
  c.Game->NewGame(scene.Players, scene.Teams, 121, 11656);
  c.Game->Scores = {57, 88, 92, 33};
  c.Game->PrevScores = {50, 80, 90, 31};
  Narrate(c);
  scene.Set(c);
  c.BuildRegions();
  c.ExplainMs = 60000;  // every item of an explanation told
  g.Clear();
  DrawScreen(g, c);
}

struct TSize {
  int W, H;
};

class LayoutTest : public ::testing::TestWithParam<TSize> {};

TEST_P(LayoutTest, NothingOverlapsOrLeavesItsPanel) {
  const TSize size = GetParam();
  for (const TScene& scene : Scenes()) {
    TCribController c;
    TRecordingGfx g;
    Paint(c, g, scene, size.W, size.H);
    LayoutCheck check(c, g);
    check.Collect();
    check.Expect(scene.Name + " at " + std::to_string(size.W) + " x " + std::to_string(size.H));
  }
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, LayoutTest,
                         ::testing::Values(TSize{1100, 760}, TSize{1920, 1080}, TSize{600, 900},
                                           TSize{900, 700}),
                         [](const auto& info) {
                           return std::to_string(info.param.W) + "x" + std::to_string(info.param.H);
                         });

// The deal banner gives way to the discard prompt at every window size: it
// moves right of the prompt, shrinks, or waits, but never runs into it.
TEST(DealBanner, NeverDrawsOverTheDiscardPrompt) {
  int moved = 0, hidden = 0;
  for (int w = 320; w <= 2560; w += 40) {
    for (int h = 320; h <= 1600; h += 40) {
      for (int dealer : {0, 2}) {
        TCribController c;
        c.Resize(w, h);
        c.Mode = mdPlaying;
        c.Game->NewGame(4, true, 121, 11656);
        c.Game->Dealer = dealer;
        c.DealBannerMs = 700;
        TRecordingGfx g;
        DrawPlayArea(g, c, c.Layout);
        DrawDealBanner(g, c, c.Layout);
        const TCall* banner = g.Text(dealer == 0 ? "Your deal" : "North deals");
        const TCall* ask = g.Text("Choose a card");
        const TCall* whose = g.Text(dealer == 0 ? "for your crib" : "for North's crib");
        ASSERT_TRUE(ask && whose) << w << " x " << h;
        if (!banner) {
          ++hidden;
          continue;
        }
        const TRectF& p = c.Layout.PlayRect;
        moved += banner->X != p.X + p.W / 2;
        const TRectF b = TextBox(g, *banner);
        EXPECT_FALSE(Overlap(b, TextBox(g, *ask))) << w << " x " << h;
        EXPECT_FALSE(Overlap(b, TextBox(g, *whose))) << w << " x " << h;
        EXPECT_TRUE(Inside(b, p)) << w << " x " << h;
      }
    }
  }
  EXPECT_GT(moved, 0);
  EXPECT_GT(hidden, 0) << "some windows are too narrow for both";
}

}  // namespace
}  // namespace pegloft
