// The perfect-29 celebration's timeline, and where the board, the show
// panel, the result and the celebration sit in the table's drawing order.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "gfx/RecordingGfx.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

TEST(Hash01, RepeatsAndStaysInTheUnitInterval) {
  double sum = 0;
  for (int n = -500; n <= 5000; ++n) {
    const double v = Hash01(n);
    ASSERT_GE(v, 0) << n;
    ASSERT_LE(v, 1) << n;
    EXPECT_EQ(v, Hash01(n));
    sum += v;
  }
  // Spread out, not stuck at one end.
  EXPECT_NEAR(sum / 5501, 0.5, 0.05);
  EXPECT_NE(Hash01(1), Hash01(2));
}

class PerfectTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;
  double W = 1100, H = 760;

  void SetUp() override {
    c.Resize(1100, 760);
    c.PerfectCards = {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)};
    c.PerfectStarter = MakeCard(4, 3);
    c.PerfectText = "You hold the best hand in cribbage!";
  }
  // The scene as the table draws it over its veiled layer.
  void At(double ms) {
    c.PerfectMs = ms;
    g.Clear();
    DrawPerfectScene(g, c, c.Layout);
  }
  double S() const { return std::max(std::min(W, H) / 600, 0.5); }
  // Spark and flash circles: everything round that is not one of the three
  // glow discs centred on the "29".
  size_t Sparks() const {
    return g
        .Where([&](const TCall& k) {
          return k.Op == TOp::FillCircle && !(k.X == W / 2 && k.Y == 0.4 * H);
        })
        .size();
  }
};

TEST_F(PerfectTest, AtTheStartOnlyVeilRaysConfettiAndCaption) {
  DrawPerfectVeil(g, c.Layout);
  ASSERT_EQ(g.Calls.size(), 1u);
  const TCall& veil = g.Calls[0];
  EXPECT_EQ(veil.Op, TOp::FillRectAlpha);
  EXPECT_DOUBLE_EQ(veil.W, W);
  EXPECT_DOUBLE_EQ(veil.H, H);
  EXPECT_DOUBLE_EQ(veil.Alpha, 0.9);
  At(0);
  EXPECT_EQ(g.Find(TOp::FillPolygon).size(), 8u);  // eight rays
  EXPECT_EQ(g.Find(TOp::FillRect).size(), 60u);    // confetti
  EXPECT_EQ(Sparks(), 0u);
  EXPECT_TRUE(g.Find(TOp::DrawCard).empty());
  EXPECT_EQ(g.Text("29"), nullptr);
  EXPECT_EQ(g.Text("PERFECT HAND!"), nullptr);
  EXPECT_EQ(g.Text("Tap to continue"), nullptr);
  const TCall* caption = g.Text(c.PerfectText);
  ASSERT_NE(caption, nullptr);
  EXPECT_EQ(caption->Color, 0xFFFFFF);
  EXPECT_DOUBLE_EQ(caption->Size, 20);
}

TEST_F(PerfectTest, CardsDropInOneByOneAndTheFifthLandsAt1_9s) {
  const double ch = std::min((0.9 * W - 32) / 5 / CardAspect, 0.25 * H);
  const double place = 0.64 * H;
  struct TCase {
    double Ms;
    size_t Cards;
    bool LastInPlace;
  } cases[] = {{499, 0, false},  {500, 1, false},  {1499, 4, false},
               {1500, 5, false}, {1800, 5, false}, {1900, 5, true}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Ms);
    At(k.Ms);
    const auto cards = g.Find(TOp::DrawCard);
    ASSERT_EQ(cards.size(), k.Cards);
    if (cards.empty()) continue;
    const TCall& last = cards.back();
    EXPECT_NEAR(last.H, ch, 1e-9);
    if (k.LastInPlace)
      EXPECT_NEAR(last.Y, place, 1e-9);
    else
      EXPECT_LT(last.Y, place - 1);
  }
  At(2500);
  const auto cards = g.Find(TOp::DrawCard);
  ASSERT_EQ(cards.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cards[i].Card, c.PerfectCards[i]);
  EXPECT_EQ(cards[4].Card, c.PerfectStarter);
  // Centred row, 8 px apart.
  EXPECT_NEAR(cards[0].X + cards[4].X + cards[4].W, W, 1e-9);
  EXPECT_NEAR(cards[1].X - cards[0].X, cards[0].W + 8, 1e-9);
}

TEST_F(PerfectTest, TapToContinueOnlyAfter1_2s) {
  for (double ms : {0.0, 600.0, 1200.0}) {
    At(ms);
    EXPECT_EQ(g.Text("Tap to continue"), nullptr) << ms;
  }
  for (double ms : {1210.0, 5000.0, 10999.0}) {
    At(ms);
    const TCall* tap = g.Text("Tap to continue");
    ASSERT_NE(tap, nullptr) << ms;
    EXPECT_DOUBLE_EQ(tap->Y, 0.97 * H);
  }
}

// What the window prepares while a table is shown holds every whole size
// the "29" and the title are drawn at, frame times falling anywhere, and
// nothing past the largest: on screens of several shapes, the title's size
// capped on the wide ones.
TEST_F(PerfectTest, UpcomingTextSizesHoldEveryLargeLineTheCelebrationDraws) {
  c.Mode = mdMenu;
  EXPECT_TRUE(UpcomingTextSizes(c).empty());
  c.Mode = mdPlaying;
  for (const auto& [w, h] :
       {std::pair{1100, 760}, std::pair{1920, 1080}, std::pair{2600, 700}, std::pair{420, 760}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    c.Resize(w, h);
    std::map<std::string, std::set<long>> upcoming;
    for (const TTextSize& t : UpcomingTextSizes(c)) {
      EXPECT_TRUE(t.Bold);
      EXPECT_EQ(t.Size, std::round(t.Size));
      upcoming[t.Text].insert(std::lround(t.Size));
    }
    std::map<std::string, long> largest;
    for (double ms = 0; ms < 4000; ms += 0.7) {
      At(ms);
      for (const std::string text : {"29", "PERFECT HAND!"}) {
        for (const TCall& k : g.Where([&](const TCall& k) { return k.Text == text; })) {
          const long size = RoundEven(k.Size);
          ASSERT_TRUE(upcoming[text].count(size))
              << text << " at " << k.Size << ", " << ms << " ms";
          largest[text] = std::max(largest[text], size);
        }
      }
    }
    for (const auto& [text, sizes] : upcoming) {
      EXPECT_EQ(*sizes.begin(), 6) << text;
      EXPECT_LE(*sizes.rbegin(), largest[text] + 1) << text;
      EXPECT_EQ(sizes.size(), static_cast<size_t>(*sizes.rbegin() - 5)) << text;  // no gaps
    }
  }
}

TEST_F(PerfectTest, TitleGrowsToFullSizeIn0_6s) {
  At(100);
  const TCall* small = g.Text("29");
  ASSERT_NE(small, nullptr);
  At(600);
  const TCall* full = g.Text("29");
  ASSERT_NE(full, nullptr);
  EXPECT_NEAR(full->Size, std::min(0.46 * W, 0.34 * H), 1e-9);
  At(100);
  EXPECT_LT(g.Text("29")->Size, std::min(0.46 * W, 0.34 * H));
  // The shadow is drawn first, offset down and right.
  At(2000);
  const auto nines = g.Where([](const TCall& k) { return k.Text == "29"; });
  ASSERT_EQ(nines.size(), 2u);
  EXPECT_EQ(nines[0].Color, 0x5A3A00);
  EXPECT_DOUBLE_EQ(nines[0].X, nines[1].X + 4);
}

TEST_F(PerfectTest, FireworksBurstOnScheduleWith36SparksEach) {
  struct TCase {
    double Ms;
    size_t Circles;  // 36 sparks per live burst, plus a flash in its first 0.12 s
  } cases[] = {
      {390, 0},
      {450, 36 + 1},
      {600, 36},
      {1200, 36 + 36 + 1},
      {2150, 36 * 3},  // bursts 0, 1 and 2 at once
      {10200, 36 * 3 + 1},
      {11900, 36},
      {11960, 0},
  };
  for (const TCase& k : cases) {
    At(k.Ms);
    EXPECT_EQ(Sparks(), k.Circles) << k.Ms;
  }
}

TEST_F(PerfectTest, ColoursComeFromThePaletteAndFadeIntoTheVeil) {
  constexpr int Night = 0x14181E;
  const int palette[6] = {0xFFD24A, 0xFF5A5A, 0x5AD0FF, 0x7CFF7C, 0xFF8AE0, 0xFFFFFF};
  const double t = 2.5;  // bursts 1 (age 1.35) and 2 (age 0.6) are in the air
  At(t * 1000);
  const auto confetti = g.Find(TOp::FillRect);
  ASSERT_EQ(confetti.size(), 60u);
  for (int i = 0; i < 60; ++i) {
    EXPECT_EQ(confetti[i].Color, palette[i % 6]) << i;
    // Wrapped round: never more than 20 px above the top or below the bottom.
    EXPECT_GE(confetti[i].Y, -20) << i;
    EXPECT_LT(confetti[i].Y, H + 20) << i;
    EXPECT_DOUBLE_EQ(confetti[i].W, 7 * S());
  }
  for (const int k : {1, 2}) {
    const double age = t - (0.4 + 0.75 * k);
    const int spark = MixColor(Night, palette[k], 1 - age / 1.8);
    EXPECT_EQ(
        g.Where([&](const TCall& x) { return x.Op == TOp::FillCircle && x.Color == spark; }).size(),
        36u)
        << "burst " << k;
  }
  const auto rays = g.Find(TOp::FillPolygon);
  ASSERT_EQ(rays.size(), 8u);
  for (int i = 0; i < 8; ++i)
    EXPECT_EQ(rays[i].Color, MixColor(Night, 0xFFD24A, 0.12 + 0.05 * std::sin(2 * i + 3 * t)));
  const auto glow = g.Where(
      [&](const TCall& x) { return x.Op == TOp::FillCircle && x.X == W / 2 && x.Y == 0.4 * H; });
  ASSERT_EQ(glow.size(), 3u);
  for (int k = 3; k >= 1; --k)
    EXPECT_EQ(glow[3 - k].Color, MixColor(Night, 0xFFD24A, 0.07 * (4 - k)));
  const auto title = g.Where([](const TCall& x) { return x.Text == "PERFECT HAND!"; });
  ASSERT_EQ(title.size(), 2u);
  EXPECT_EQ(title[0].Color, Night);
  EXPECT_EQ(title[1].Color, 0xFFD24A);
  EXPECT_DOUBLE_EQ(title[1].Y, 0.085 * H);
  EXPECT_EQ(g.Text("29")->Color, 0x5A3A00);
  const TCall* tap = g.Text("Tap to continue");
  ASSERT_NE(tap, nullptr);
  EXPECT_EQ(tap->Color, MixColor(Night, 0x8E96A0, 0.6 + 0.4 * std::sin(4 * t)));
}

TEST_F(PerfectTest, LongCaptionShrinksButNotBelow11) {
  W = 300;
  H = 600;
  c.Resize(300, 600);
  c.PerfectText = "Computer holds the best hand in cribbage!";  // 41 characters
  At(2000);
  const TCall* caption = g.Text(c.PerfectText);
  ASSERT_NE(caption, nullptr);
  // The recorder measures bold text at 0.55 * size per character.
  EXPECT_DOUBLE_EQ(caption->Size, 12);  // 41 * 0.55 * 12 = 270.6 <= 282
  c.PerfectText += " And then some more words.";
  At(2000);
  EXPECT_DOUBLE_EQ(g.Text(c.PerfectText)->Size, 11);
}

TEST(TableOrder, BoardFirstShowBeforeNarrationResultAfterCelebrationLast) {
  TCribController c;
  c.Resize(1100, 760);
  c.Mode = mdOver;
  TCribGame& game = *c.Game;
  game.NewGame(2, false, 121, 11656);
  game.Phase = phShow;
  c.PerfectMs = 2000;
  TRecordingGfx g;
  DrawScreen(g, c);
  auto first = [&](const std::string& text) {
    return g.IndexOf([&](const TCall& k) { return k.Text == text; });
  };
  const int board = g.IndexOf([](const TCall& k) { return k.Color == 0x3D2410; });
  const int show = first("Your hand");
  const int log = first("What happened");
  const int celebration = first("PERFECT HAND!");
  ASSERT_GE(board, 0);
  ASSERT_GE(show, 0);
  ASSERT_GE(log, 0);
  ASSERT_GE(celebration, 0);
  EXPECT_EQ(board, 1) << "right after the background";
  EXPECT_LT(board, show);
  EXPECT_LT(show, log);
  EXPECT_LT(log, celebration);
  // Nothing is drawn over the celebration.
  EXPECT_EQ(g.Calls.back().Text, "Tap to continue");
  // Out of the show the panel is gone; with the game over the result follows
  // the narration.
  game.Phase = phOver;
  game.Winner = 0;
  game.Scores = {121, 100, 0, 0};
  c.PerfectMs = -1;
  g.Clear();
  DrawScreen(g, c);
  EXPECT_EQ(first("Your hand"), -1);
  EXPECT_EQ(first("PERFECT HAND!"), -1);
  EXPECT_GT(first("You win!"), first("What happened"));
}

// The celebration's one region takes every click but is no button: nothing
// of it is painted, and the table shows through the veil.
TEST(TableOrder, TheTableShowsThroughTheVeilOfTheCelebration) {
  TCribController c;
  c.Resize(1100, 760);
  c.Mode = mdPlaying;
  c.Game->NewGame(2, false, 121, 11656);
  c.PerfectMs = 1500;
  c.BuildRegions();
  ASSERT_EQ(c.RegionCount, 1);
  ASSERT_EQ(c.Regions[0].Action, acPerfectDone);
  TRecordingGfx g;
  DrawScreen(g, c);
  const int veil =
      g.IndexOf([](const TCall& k) { return k.Op == TOp::FillRectAlpha && k.W == 1100; });
  ASSERT_GT(veil, 0);
  // Between the table and the veil nothing covers the whole surface.
  for (int i = 1; i < veil; ++i) {
    const TCall& k = g.Calls[i];
    EXPECT_FALSE(k.W >= 1100 && k.H >= 760) << "call " << i << " covers the table";
  }
  EXPECT_DOUBLE_EQ(g.Calls[veil].Alpha, 0.9);
}

}  // namespace
}  // namespace pegloft
