// The renderer's table and menu, checked through the recorded drawing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

// Checks the table and the menu by drawing them into a recorder and comparing colours, places and
// order with values derived from the layout. Button makes loose regions for the DrawRegion tests,
// which need no controller. TableTest writes game fields directly, so a test can put the table in
// a phase without playing up to it, then calls one drawing function or the whole DrawScreen. The
// recorder keeps adding calls until it is cleared, so a test that draws again and expects
// something gone must clear it first. Regions are built from the current state, so hand and
// selection are set before BuildRegions.
TRegion Button(const std::string& caption, bool on, bool enabled, TRectF rect = {10, 20, 200, 40}) {
  TRegion r;
  r.Rect = rect;
  r.Caption = caption;
  r.On = on;
  r.Enabled = enabled;
  return r;
}

// Compares with a small tolerance, because layout positions come from products and sums of doubles
// that need not be equal to the last bit.
bool SameRect(const TCall& c, const TRectF& r) {
  return std::abs(c.X - r.X) < 1e-9 && std::abs(c.Y - r.Y) < 1e-9 && std::abs(c.W - r.W) < 1e-9 &&
         std::abs(c.H - r.H) < 1e-9;
}

// A controller sized like the window, showing a local two-player table.
class TableTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;

  // Seat 0 is the local player and seat 1 deals and owns the crib, so texts name the Computer's
  // crib unless a test changes the dealer. The starter is cleared so that no stray card is drawn.
  void SetUp() override {
    c.Resize(1100, 760);
    c.Mode = mdPlaying;
    TCribGame& game = Game();
    game.Players = 2;
    game.Dealer = 1;
    game.Turn = 0;
    game.Phase = phDiscard;
    game.Starter = NoCard;
  }
  TCribGame& Game() { return *c.Game; }
  // A reference to the controller's own layout, so a rectangle taken from it follows a later
  // Resize.
  const TCribLayout& L() const { return c.Layout; }
  // Fills seat 0 from the first slot and sets the count to match. Slots past the new count keep
  // their old cards, so an empty list empties the hand only through the count. The list must fit
  // the seat's row.
  void Hand(std::initializer_list<int> cards) {
    int i = 0;
    for (int card : cards) Game().Hands[0][i++] = card;
    Game().HandCount[0] = i;
  }
  // Rank and suit advance together, so the first 52 cards are all different: card 5 is rank 5 of
  // suit 1, card 13 is rank 0 of suit 1. That lets a test tell the order of play from the cards.
  void PlayCards(int n) {
    for (int k = 0; k < n; ++k) Game().PlayCards[k] = MakeCard(k % 13, k % 4);
    Game().PlayLen = n;
  }
  std::vector<TCall> Cards() const { return g.Find(TOp::DrawCard); }
  // Cards drawn inside the hand band (below the play area).
  std::vector<TCall> HandCards() const {
    const double top = L().HandRect.Y;
    // Cards on the table are drawn with the same operation as the hand, so height on the screen
    // tells them apart.
    return g.Where([top](const TCall& k) { return k.Op == TOp::DrawCard && k.Y >= top; });
  }
};

// ---------------------------------------------------------------- regions

TEST(DrawRegion, ColoursAndOutlineFollowOnAndEnabled) {
  // The fill and the outline depend on On alone, while a disabled button gets grey text whether it
  // is on or not.
  struct TCase {
    bool On, Enabled;
    int Fill, Text;
    bool Outline;
  } cases[] = {
      {false, true, ColPanel, ColText, true},
      {true, true, ColGold, ColBackground, false},
      {false, false, ColPanel, ColGrey, true},
      {true, false, ColPanel, ColGrey, false},  // disabled but on: no outline
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "on " << k.On << " enabled " << k.Enabled);
    TRecordingGfx g;
    const TRegion r = Button("Play", k.On, k.Enabled);
    DrawRegion(g, r);
    const auto fills = g.Find(TOp::FillRoundRect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].Color, k.Fill);
    EXPECT_TRUE(SameRect(fills[0], r.Rect));
    EXPECT_EQ(fills[0].R, 8);
    const auto strokes = g.Find(TOp::StrokeRoundRect);
    ASSERT_EQ(strokes.size(), k.Outline ? 1u : 0u);
    if (k.Outline) {
      EXPECT_EQ(strokes[0].Color, ColOutline);
      EXPECT_EQ(strokes[0].Width, 1.5);
    }
    const TCall* text = g.Text("Play");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Color, k.Text);
    EXPECT_EQ(text->Align, taCenter);
    EXPECT_FALSE(text->Bold);
    EXPECT_EQ(text->X, 110);  // centre of 10 + 200 / 2
    EXPECT_EQ(text->Y, 40);   // centre of 20 + 40 / 2
  }
}

// The size starts at 0.45 of the height, at most 18, and comes down while the text is wider than
// its room. A width of 112 leaves exactly 100 for a text of 100, so an equal width counts as
// fitting.
TEST(DrawRegion, CaptionShrinksToFitAndStopsAtNine) {
  // The recorder measures 0.5 x size per character; room is W - 12.
  struct TCase {
    std::string Caption;
    TRectF Rect;
    double Size;
  } cases[] = {
      {"Play", {0, 0, 200, 40}, 18},                // 0.45 x 40 = 18 and it fits
      {"Play", {0, 0, 200, 100}, 18},               // capped at 18
      {"Play", {0, 0, 200, 20}, 9},                 // 0.45 x 20 = 9, no shrinking needed
      {std::string(20, 'x'), {0, 0, 112, 40}, 10},  // 20 x 0.5 x 10 = 100 fits in 100
      {std::string(20, 'x'), {0, 0, 111, 40}, 9},   // 10 is 1 px too wide
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Caption + " in width " + std::to_string(k.Rect.W));
    TRecordingGfx g;
    DrawRegion(g, Button(k.Caption, false, true, k.Rect));
    const TCall* text = g.Text(k.Caption);
    ASSERT_NE(text, nullptr);
    EXPECT_DOUBLE_EQ(text->Size, k.Size);
  }
}

// Too wide even at 9 (a name from the server, say): cut to the button with
// an ellipsis, never drawn across its neighbours, keeping as much as fits.
TEST(DrawRegion, ACaptionTooWideAtNineIsCutWithAnEllipsis) {
  // The three UTF-8 bytes of the single character "…", written as escapes so that the source stays
  // plain ASCII.
  const std::string ellipsis = "\xE2\x80\xA6";
  // Neighbouring widths shift the room by 1 px, less than the 4.5 px of a character at size 9, so
  // the cut is tried at different remainders.
  for (const double w : {60.0, 61.0, 59.0}) {
    SCOPED_TRACE(w);
    TRecordingGfx g;
    DrawRegion(g, Button(std::string(60, 'x'), false, true, {0, 0, w, 40}));
    const auto texts = g.Find(TOp::DrawText);
    ASSERT_EQ(texts.size(), 1u);
    const std::string& drawn = texts[0].Text;
    EXPECT_DOUBLE_EQ(texts[0].Size, 9);
    ASSERT_TRUE(drawn.ends_with(ellipsis)) << drawn;
    EXPECT_LE(g.TextWidth(drawn, false, 9), w - 12);
    // With one more character the text must be too wide; without this check, a caption cut down to
    // the ellipsis alone would pass.
    EXPECT_GT(g.TextWidth("x" + drawn, false, 9), w - 12) << "as much as fits";
  }
}

TEST(DrawRegion, EmptyCaptionDrawsNoText) {
  TRecordingGfx g;
  DrawRegion(g, Button("", true, true));
  EXPECT_TRUE(g.Find(TOp::DrawText).empty());
  EXPECT_EQ(g.Find(TOp::FillRoundRect).size(), 1u);
}

TEST_F(TableTest, RegionsSkipHandHitAreasOnTheTableOnly) {
  Hand({MakeCard(0, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3), MakeCard(11, 0),
        MakeCard(12, 1)});
  c.BuildRegions();
  const int cardRegions =
      static_cast<int>(std::count_if(c.Regions.begin(), c.Regions.begin() + c.RegionCount,
                                     [](const TRegion& r) { return r.Kind == rkCard; }));
  // Makes sure the hand really produced its hit areas, or the difference between the two drawings
  // below would prove nothing.
  ASSERT_EQ(cardRegions, 6);

  DrawRegions(g, c, true);
  // A region is painted with one rounded fill, so counting fills counts painted regions. On the
  // table the hand's areas are left out, because a fill there would cover the cards.
  EXPECT_EQ(g.Find(TOp::FillRoundRect).size(), static_cast<size_t>(c.RegionCount - cardRegions));
  g.Clear();
  DrawRegions(g, c, false);
  EXPECT_EQ(g.Find(TOp::FillRoundRect).size(), static_cast<size_t>(c.RegionCount));
}

// ---------------------------------------------------------------- card slots

TEST(DrawCardSlot, HaloFaceBackAndVeilInOrder) {
  const TRectF r = RectF(100, 200, 70, 100);
  {
    TRecordingGfx g;
    DrawCardSlot(g, 7, r, true, true, true);
    ASSERT_EQ(g.Calls.size(), 3u);
    // The halo is 4 px wider each side and 8 px taller above, flush at the bottom.
    EXPECT_EQ(g.Calls[0].Op, TOp::FillRoundRect);
    EXPECT_EQ(g.Calls[0].Color, ColGold);
    // Four px on each side turn 70 into 78 and 8 px above turn 100 into 108. The bottom stays at
    // 192 + 108 = 300, the same as the card's.
    EXPECT_TRUE(SameRect(g.Calls[0], RectF(96, 192, 78, 108)));
    EXPECT_EQ(g.Calls[0].R, 10);
    EXPECT_EQ(g.Calls[1].Op, TOp::DrawCard);
    EXPECT_EQ(g.Calls[1].Card, 7);
    EXPECT_TRUE(SameRect(g.Calls[1], r));
    EXPECT_EQ(g.Calls[2].Op, TOp::FillRectAlpha);
    EXPECT_EQ(g.Calls[2].Color, ColBackground);
    EXPECT_TRUE(SameRect(g.Calls[2], r));
    EXPECT_DOUBLE_EQ(g.Calls[2].Alpha, 0.45);
  }
  {
    TRecordingGfx g;
    DrawCardSlot(g, 7, r, false, false, false);
    ASSERT_EQ(g.Calls.size(), 2u);
    EXPECT_EQ(g.Calls[0].Op, TOp::FillRoundRect);
    EXPECT_EQ(g.Calls[0].Color, ColCardBack);
    EXPECT_EQ(g.Calls[1].Op, TOp::StrokeRoundRect);
    EXPECT_EQ(g.Calls[1].Color, ColOutline);
    EXPECT_TRUE(g.Find(TOp::DrawCard).empty());  // a back never shows the face
  }
}

// ---------------------------------------------------------------- play area

TEST_F(TableTest, OneCountCardStandsRightOfTheCrib) {
  Game().Phase = phPlay;
  PlayCards(1);
  DrawPlayArea(g, c, L());
  const TRectF& p = L().PlayRect;
  // The crib's backs take 0.55 of the play area's height. The first count card starts after the 14
  // px margin, one back's width and a gap of 22.
  const double mw = 0.55 * p.H * CardAspect;
  const auto cards = Cards();
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_DOUBLE_EQ(cards[0].X, p.X + 14 + mw + 22);
  // Vertically centred in the play area.
  EXPECT_NEAR(cards[0].Y + cards[0].H / 2, p.Y + p.H / 2, 1e-9);
  EXPECT_NEAR(cards[0].W / cards[0].H, CardAspect, 1e-12);
}

TEST_F(TableTest, CountCardsOverlapToStayClearOfTheDeckButNeverCloserThanSix) {
  Game().Phase = phPlay;
  struct TCase {
    int Width;
    int Cards;
  } cases[] = {{1100, 4}, {1100, 8}, {1100, 12}, {700, 12}, {480, 12}};
  // The widths and counts are chosen to reach different spacings. The step is card width plus 4
  // while the row fits, shrinks so that the row ends 90 px left of the deck, and stops at 6.
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.Width << " px, " << k.Cards << " cards");
    c.Resize(k.Width, 760);
    PlayCards(k.Cards);
    g.Clear();
    DrawPlayArea(g, c, L());
    const auto cards = Cards();
    ASSERT_EQ(static_cast<int>(cards.size()), k.Cards);
    const double cw = cards[0].W;
    const double step = cards[1].X - cards[0].X;
    for (int i = 0; i < k.Cards; ++i) {
      EXPECT_EQ(cards[i].Card, Game().PlayCards[i]);  // in the order played
      EXPECT_NEAR(cards[i].X - cards[0].X, i * step, 1e-9);
    }
    EXPECT_GE(step, 6.0);
    EXPECT_LE(step, cw + 4 + 1e-9);
    const double limit = L().DeckRect.X - 90;
    const double right = cards.back().X + cw;
    // Which branch applies is read from the measured step, so the test does not repeat the
    // layout's choice for a given window; it checks that the row's end agrees with the step.
    if (std::abs(step - (cw + 4)) < 1e-9) {
      EXPECT_LE(right, limit + 1e-9);  // the natural spacing fits
    } else if (step > 6.0) {
      EXPECT_NEAR(right, limit, 1e-9);  // squeezed to end exactly at the limit
    } else {
      // At the smallest step the row is allowed to pass the limit: a visible strip of each card
      // matters more than the room kept for the count.
      EXPECT_GT(right, limit);  // squeezed as far as allowed, still too long
    }
  }
}

TEST_F(TableTest, TwelveCardsInANarrowPlayAreaStepExactlySix) {
  c.Resize(420, 400);
  Game().Phase = phPlay;
  PlayCards(12);
  DrawPlayArea(g, c, L());
  const auto cards = Cards();
  ASSERT_EQ(cards.size(), 12u);
  EXPECT_DOUBLE_EQ(cards[1].X - cards[0].X, 6.0);
  // Twelve cards have eleven steps between them, 11 x 6 = 66.
  EXPECT_DOUBLE_EQ(cards[11].X - cards[0].X, 66.0);
}

TEST_F(TableTest, CribLabelBacksAndCountFollowTheDealer) {
  Game().Dealer = 0;
  Game().CribCount = 2;
  DrawPlayArea(g, c, L());
  const TCall* label = g.Text("Your crib");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->Color, ColGold);
  EXPECT_TRUE(label->Bold);
  ASSERT_NE(g.Text("2/4"), nullptr);
  // Two stacked backs outlined in gold, the rear one (up and right) first.
  const auto gold =
      g.Where([](const TCall& k) { return k.Op == TOp::StrokeRoundRect && k.Color == ColGold; });
  ASSERT_EQ(gold.size(), 2u);
  // The rear back lies 4 px right and 3 px up, and it comes first in the list so that the front
  // one covers it.
  EXPECT_DOUBLE_EQ(gold[0].X - gold[1].X, 4);
  EXPECT_DOUBLE_EQ(gold[0].Y - gold[1].Y, -3);

  g.Clear();
  Game().Dealer = 1;
  DrawPlayArea(g, c, L());
  EXPECT_NE(g.Text("Computer's crib"), nullptr);
  EXPECT_EQ(g.Text("Your crib"), nullptr);

  g.Clear();
  // The count of cards in the crib is still 2 here, so the phase alone must take the label and the
  // number away.
  Game().Phase = phShow;  // the crib leaves the play area at the show
  DrawPlayArea(g, c, L());
  EXPECT_EQ(g.Text("Computer's crib"), nullptr);
  EXPECT_EQ(g.Text("2/4"), nullptr);
}

TEST_F(TableTest, DiscardPromptDependsOnPlayerCountAndDisappearsOnceDiscarded) {
  struct TCase {
    int Players, Dealer;
    const char* Prompt;
    const char* Whose;
  } cases[] = {
      {2, 1, "Choose 2 cards", "for Computer's crib"},
      {2, 0, "Choose 2 cards", "for your crib"},
      {3, 2, "Choose a card", "for East's crib"},
      {4, 0, "Choose a card", "for your crib"},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Prompt);
    Game().Players = k.Players;
    Game().Dealer = k.Dealer;
    // Needed because the previous case ended with seat 0 marked as having discarded, which would
    // hide this case's prompt.
    Game().Discarded = {};
    g.Clear();
    DrawPlayArea(g, c, L());
    const TCall* prompt = g.Text(k.Prompt);
    const TCall* whose = g.Text(k.Whose);
    ASSERT_NE(prompt, nullptr);
    ASSERT_NE(whose, nullptr);
    EXPECT_EQ(prompt->Color, ColText);
    EXPECT_TRUE(prompt->Bold);
    EXPECT_EQ(whose->Color, ColGold);
    EXPECT_FALSE(whose->Bold);
    EXPECT_EQ(prompt->X, whose->X);
    EXPECT_LT(prompt->Y, whose->Y);

    Game().Discarded[0] = true;
    g.Clear();
    DrawPlayArea(g, c, L());
    EXPECT_EQ(g.Text(k.Prompt), nullptr);
  }
}

TEST_F(TableTest, CountStarterAndDeckAppearInTheirPhases) {
  const TRectF& d = L().DeckRect;
  Game().Phase = phCut;
  DrawPlayArea(g, c, L());
  ASSERT_NE(g.Text("Cut the deck"), nullptr);
  EXPECT_EQ(g.Text("the count"), nullptr);
  EXPECT_EQ(
      g.Where([&](const TCall& k) { return k.Op == TOp::FillRoundRect && SameRect(k, d); }).size(),
      1u);

  g.Clear();
  Game().Phase = phPlay;
  Game().PlayCount = 23;
  Game().Starter = MakeCard(10, 3);
  DrawPlayArea(g, c, L());
  const TCall* count = g.Text("23");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Align, taRight);
  EXPECT_EQ(count->X, d.X - 16);
  EXPECT_NE(g.Text("the count"), nullptr);
  EXPECT_EQ(g.Text("Cut the deck"), nullptr);
  // 49 is the card set as the starter above, MakeCard(10, 3): 3 suits of 13 cards plus rank 10.
  const auto starter =
      g.Where([](const TCall& k) { return k.Op == TOp::DrawCard && k.Card == 49; });
  ASSERT_EQ(starter.size(), 1u);
  EXPECT_TRUE(SameRect(starter[0], RectF(d.X, d.Y, L().CardW, L().CardH)));  // it fits
  const TCall* label = g.Text("Starter");
  ASSERT_NE(label, nullptr);
  // The label is centred on the drawn card, not on the deck's place, which can be wider than the
  // card.
  EXPECT_DOUBLE_EQ(label->X, starter[0].X + starter[0].W / 2);
  EXPECT_DOUBLE_EQ(label->Y, starter[0].Y - 10);

  g.Clear();
  Game().Phase = phShow;  // the starter stays for the show, the count goes
  DrawPlayArea(g, c, L());
  EXPECT_EQ(g.Text("the count"), nullptr);
  EXPECT_NE(g.Text("Starter"), nullptr);
}

// In portrait the deck's place is wider than a card and shorter than the
// hand's cards: the starter fits its height and keeps the cards' shape.
TEST_F(TableTest, StarterKeepsTheCardsProportionsInPortrait) {
  c.Resize(600, 900);
  Game().Phase = phPlay;
  Game().Starter = MakeCard(10, 3);
  DrawPlayArea(g, c, L());
  const TRectF& d = L().DeckRect;
  // Guards the test's own premise: if the deck's place were as tall as a hand card, the height
  // would not limit the starter and the next check would lose its point.
  ASSERT_LT(d.H, L().CardH);
  const auto starter = g.Where([](const TCall& k) { return k.Op == TOp::DrawCard; });
  ASSERT_EQ(starter.size(), 1u);
  EXPECT_TRUE(SameRect(starter[0], RectF(d.X, d.Y, d.H * CardAspect, d.H)));
}

// ---------------------------------------------------------------- the hand

TEST_F(TableTest, HandIsCentredWithSelectionHalos) {
  Hand({MakeCard(0, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3), MakeCard(11, 0),
        MakeCard(12, 1)});
  c.Sel1 = 1;
  c.Sel2 = 4;
  DrawHand(g, c, L());
  const auto cards = HandCards();
  ASSERT_EQ(cards.size(), 6u);
  const TRectF& h = L().HandRect;
  // Centred: equal room left of the first card and right of the last gap.
  const double left = cards.front().X - h.X;
  // The card's pitch includes a gap after the last card as well, so that gap is counted here. The
  // visible cards therefore stand half a gap left of the true centre.
  const double right = h.X + h.W - (cards.back().X + L().CardW + L().CardGap);
  EXPECT_NEAR(left, right, 1e-9);
  for (size_t i = 0; i < cards.size(); ++i) {
    EXPECT_EQ(cards[i].Card, Game().Hands[0][i]);
    EXPECT_DOUBLE_EQ(cards[i].W, L().CardW);
  }
  const auto halos =
      g.Where([](const TCall& k) { return k.Op == TOp::FillRoundRect && k.Color == ColGold; });
  ASSERT_EQ(halos.size(), 2u);
  // The halos come in the order of the cards and start 4 px left of them, so these positions show
  // that Sel1 and Sel2 are indices into the hand, not card values.
  EXPECT_DOUBLE_EQ(halos[0].X, cards[1].X - 4);
  EXPECT_DOUBLE_EQ(halos[1].X, cards[4].X - 4);
  EXPECT_TRUE(g.Find(TOp::FillRectAlpha).empty());  // nothing is veiled while discarding
}

TEST_F(TableTest, CardsThatWouldPassThirtyOneAreVeiledOnlyOnOwnTurn) {
  Game().Phase = phPlay;
  Game().PlayCount = 28;
  // Pips 1, 3, 4, 10, 2: with the count at 28 only the Ace, three and two fit.
  Hand({MakeCard(0, 0), MakeCard(2, 1), MakeCard(3, 2), MakeCard(11, 3), MakeCard(1, 0)});
  // There are 3 points left to 31. The three brings the count to exactly 31 and stays clear; the
  // four would make 32 and the Queen 38, so both are veiled.
  const bool veiled[] = {false, false, true, true, false};

  Game().Turn = 0;
  DrawHand(g, c, L());
  const auto cards = HandCards();
  const auto veils = g.Find(TOp::FillRectAlpha);
  ASSERT_EQ(cards.size(), 5u);
  ASSERT_EQ(veils.size(), 2u);
  size_t v = 0;
  for (size_t i = 0; i < cards.size(); ++i) {
    if (!veiled[i]) continue;
    // v moves on only for cards expected to be veiled, which pairs the veils with their cards in
    // drawing order.
    EXPECT_TRUE(SameRect(veils[v++], cards[i].Rect())) << "card " << i;
  }
  // The veil goes over the face, not under it.
  EXPECT_GT(
      g.IndexOf([](const TCall& k) { return k.Op == TOp::FillRectAlpha; }),
      g.IndexOf([](const TCall& k) { return k.Op == TOp::DrawCard && k.Card == MakeCard(3, 2); }));

  g.Clear();
  // On the other player's turn the same hand and count must show no veils, since nothing can be
  // played yet.
  Game().Turn = 1;
  DrawHand(g, c, L());
  EXPECT_EQ(HandCards().size(), 5u);
  EXPECT_TRUE(g.Find(TOp::FillRectAlpha).empty());
}

TEST_F(TableTest, HandIsHiddenAtTheShowAndEmptyHandDrawsNothing) {
  Hand({MakeCard(0, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)});
  Game().Phase = phShow;
  DrawHand(g, c, L());
  EXPECT_TRUE(g.Calls.empty());

  Game().Phase = phPlay;
  // The four cards are still in their slots and only the count is 0, so drawing must follow the
  // count and not look for filled slots.
  Hand({});
  DrawHand(g, c, L());
  EXPECT_TRUE(g.Calls.empty());
}

TEST_F(TableTest, CountsBeyondTheirArraysDrawOnlyWhatExists) {
  // A mirrored online game could carry a bad count; the table must not read
  // past its arrays.
  Game().Phase = phPlay;
  Game().Turn = 1;
  PlayCards(20);
  Game().PlayLen = 25;
  Hand({MakeCard(0, 0), MakeCard(1, 0), MakeCard(2, 0), MakeCard(3, 0), MakeCard(4, 0),
        MakeCard(5, 0)});
  Game().HandCount[0] = 9;
  c.MySeat = 7;
  DrawPlayArea(g, c, L());
  DrawHand(g, c, L());
  // The table has 20 slots for played cards and a hand has 6, so counts of 25 and 9 must be cut to
  // those. The bad seat number has no effect here, as a local game draws seat 0.
  EXPECT_EQ(Cards().size(), 20u + 6u);
  EXPECT_EQ(HandCards().size(), 6u);

  g.Clear();
  // Now the own seat is looked up, and 7 lies outside the seat arrays.
  c.OnlineGame = true;  // an own seat outside the table draws no hand and no prompt
  Game().Phase = phDiscard;
  DrawPlayArea(g, c, L());
  DrawHand(g, c, L());
  EXPECT_TRUE(HandCards().empty());
  EXPECT_EQ(g.Text("Choose 2 cards"), nullptr);
  c.OnlineGame = false;
}

// ---------------------------------------------------------------- narration

TEST(WrapWords, WrapsByCharactersWithIndentedContinuations) {
  struct TCase {
    std::string Line;
    int Max;
    std::vector<std::string> Lines;
  } cases[] = {
      {"", 10, {}},
      {"short", 10, {"short"}},
      {"exactly ten", 11, {"exactly ten"}},
      {"exactly ten", 10, {"exactly", "  ten"}},
      {"aa bb cc dd ee", 5, {"aa bb", "  cc", "  dd", "  ee"}},
      {"You score 2 (in the play).", 12, {"You score 2", "  (in the", "  play)."}},
      {"supercalifragilistic is long", 8, {"supercalifragilistic", "  is", "  long"}},
      {"a  b", 10, {"a  b"}},  // two spaces keep an empty word between them
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE("\"" + k.Line + "\" max " + std::to_string(k.Max));
    // An entry already in the list shows that new lines go after the old ones, which lets several
    // log entries be wrapped into one list.
    std::vector<std::string> lines = {"earlier"};
    WrapWords(k.Line, k.Max, lines);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "earlier");  // appends, never clears
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), k.Lines);
  }
}

TEST(DrawWrapped, WrapsByMeasuredWidthAndReturnsTheNextLine) {
  TRecordingGfx g;  // 0.5 x size per character: 5 px per character at size 10
  const double next = DrawWrapped(g, "one two three four", ColText, 20, 100, 60, 10);
  // "one two" is 35 px, "one two three" 65 px > 60.
  EXPECT_EQ(g.Texts(), (std::vector<std::string>{"one two", "three four"}));
  const auto texts = g.Find(TOp::DrawText);
  EXPECT_EQ(texts[0].Y, 100);
  EXPECT_EQ(texts[1].Y, 112);  // size + 2 further down
  EXPECT_EQ(texts[1].X, 20);   // no indent
  EXPECT_EQ(texts[1].Align, taLeft);
  // Two lines of size + 2 = 12 px bring 100 to 124, where a caller can go on drawing. An empty
  // text returns the starting y unchanged.
  EXPECT_EQ(next, 124);

  g.Clear();
  EXPECT_EQ(DrawWrapped(g, "", ColText, 20, 100, 60, 10), 100);
  EXPECT_TRUE(g.Calls.empty());

  // A word wider than the limit still gets its own line.
  EXPECT_EQ(DrawWrapped(g, "tiny enormousword", ColText, 0, 0, 30, 10), 24);
  EXPECT_EQ(g.Texts(), (std::vector<std::string>{"tiny", "enormousword"}));
}

TEST_F(TableTest, NarrationShowsTheNewestLinesThatFit) {
  for (int i = 0; i < 40; ++i) c.AddLog("Line " + std::to_string(i) + ".");
  DrawNarration(g, c, L());
  const TRectF& l = L().LogRect;
  const TCall* heading = g.Text("What happened");
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->Color, ColGrey);
  const int fit = static_cast<int>((l.H - 36) / 16);
  auto lines = g.Where([](const TCall& k) { return k.Op == TOp::DrawText && k.Color == ColText; });
  ASSERT_EQ(static_cast<int>(lines.size()), fit);
  EXPECT_EQ(lines.back().Text, "Line 39.");
  EXPECT_EQ(lines.front().Text, "Line " + std::to_string(40 - fit) + ".");
  EXPECT_EQ(lines.front().Y, l.Y + 40);
  EXPECT_EQ(lines[1].Y - lines[0].Y, 16);
  EXPECT_LE(lines.back().Y, l.Y + l.H);
}

TEST_F(TableTest, LongNarrationLineWrapsAndScrollsTogether) {
  c.Resize(1100, 300);  // a short panel: (0.49 x 300 - 36) / 16 = 6 lines
  const std::string word = "word";
  std::string line = "Start";
  for (int i = 0; i < 60; ++i) line += " " + word;
  c.AddLog("First line.");
  c.AddLog(line);
  DrawNarration(g, c, L());
  const auto lines =
      g.Where([](const TCall& k) { return k.Op == TOp::DrawText && k.Color == ColText; });
  ASSERT_EQ(lines.size(), 6u);  // the long line alone needs more: the first scrolls off
  // Wrapping here goes by a character count, not by measured width: 6.2 px are allowed for a
  // character after 20 px of margins.
  const int chars = static_cast<int>((L().LogRect.W - 20) / 6.2);
  for (const TCall& k : lines) {
    EXPECT_LE(static_cast<int>(k.Text.size()), chars);
    // "Start" opens the long entry and has scrolled away with the first line, so even the top
    // visible line must be an indented continuation.
    EXPECT_EQ(k.Text.rfind("  word", 0), 0u) << k.Text;  // continuation lines are indented
  }
}

TEST_F(TableTest, ShortNarrationPanelShowsOnlyItsHeading) {
  // 49 - 36 leaves 13 px, less than the 16 a line needs, so the number of lines is 0 and the log
  // must not be read at all.
  c.Resize(1100, 100);  // 0.49 x 100 = 49 px: no room for a line
  c.AddLog("Computer plays the 5 of hearts.");
  DrawNarration(g, c, L());
  EXPECT_EQ(g.Texts(), std::vector<std::string>{"What happened"});
}

TEST_F(TableTest, NarrationGivesWayToTheShowPanelOnlyInPortrait) {
  c.AddLog("Your hand: nothing, 0.");
  // In landscape the log has a place of its own and stays during the show. In portrait the show
  // panel needs that space, so the heading goes too, until the phase changes.
  Game().Phase = phShow;
  DrawNarration(g, c, L());
  EXPECT_NE(g.Text("Your hand: nothing, 0."), nullptr);

  c.Resize(600, 900);
  g.Clear();
  DrawNarration(g, c, L());
  EXPECT_TRUE(g.Calls.empty());

  Game().Phase = phPlay;
  DrawNarration(g, c, L());
  EXPECT_NE(g.Text("Your hand: nothing, 0."), nullptr);
}

// ---------------------------------------------------------------- banner, notice, screen

TEST_F(TableTest, DealBannerShowsWhileItsClockRuns) {
  c.DealBannerMs = 900;
  Game().Dealer = 1;
  DrawScreen(g, c);
  const TCall* banner = g.Text("Computer deals");
  ASSERT_NE(banner, nullptr);
  const TRectF& p = L().PlayRect;
  EXPECT_EQ(banner->Color, ColGold);
  EXPECT_EQ(banner->Align, taCenter);
  EXPECT_TRUE(banner->Bold);
  EXPECT_EQ(banner->Size, 22);
  EXPECT_DOUBLE_EQ(banner->X, p.X + p.W / 2);
  EXPECT_DOUBLE_EQ(banner->Y, p.Y + p.H / 2);
  // Over the play area, not under it.
  EXPECT_GT(g.IndexOf([](const TCall& k) { return k.Text == "Computer deals"; }),
            g.IndexOf([](const TCall& k) { return k.Color == ColPlayArea; }));

  g.Clear();
  Game().Dealer = 0;
  DrawScreen(g, c);
  EXPECT_NE(g.Text("Your deal"), nullptr);

  g.Clear();
  c.DealBannerMs = 0;
  DrawScreen(g, c);
  EXPECT_EQ(g.Text("Your deal"), nullptr);
}

TEST_F(TableTest, NoticeLineIsRedAndCentredNearTheTop) {
  DrawScreen(g, c);
  // No other red text appears on this table, so a red call found after the notice is set belongs
  // to the notice.
  EXPECT_TRUE(g.Where([](const TCall& k) { return k.Color == ColRed; }).empty());
  c.Notice = "Connection lost.";
  g.Clear();
  DrawScreen(g, c);
  const TCall* notice = g.Text("Connection lost.");
  ASSERT_NE(notice, nullptr);
  EXPECT_EQ(notice->Color, ColRed);
  EXPECT_EQ(notice->Align, taCenter);
  EXPECT_DOUBLE_EQ(notice->X, 550);
  // Its first line stands above the board, right of the corner's button.
  const TRectF& box = c.Layout.NoticeRect;
  EXPECT_DOUBLE_EQ(notice->Y, box.Y + 7.5);
  EXPECT_LE(box.Y + box.H, c.Layout.BoardRect.Y);
  // 0.11 x 1100 + 12 = 133: the notice's box must start right of the corner button and its gap,
  // even though the text itself is centred on the window.
  EXPECT_GE(box.X, 0.11 * 1100 + 12);
}

TEST_F(TableTest, TableStartsWithAFullBackgroundAndEndsWithItsButtons) {
  Hand({MakeCard(0, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3), MakeCard(11, 0),
        MakeCard(12, 1)});
  // Two chosen cards are what make the confirm button appear, so the selection has to be set
  // before the regions are built.
  c.Sel1 = 0;
  c.Sel2 = 3;
  c.BuildRegions();
  DrawScreen(g, c);
  ASSERT_FALSE(g.Calls.empty());
  // The background has to be the first call, as it fills the whole window and would wipe out
  // whatever came before it.
  EXPECT_EQ(g.Calls[0].Op, TOp::FillRect);
  EXPECT_EQ(g.Calls[0].Color, ColBackground);
  EXPECT_TRUE(SameRect(g.Calls[0], RectF(0, 0, 1100, 760)));
  // "Put in Computer's crib" is the last button and lies over everything before it.
  const int confirm = g.IndexOf([](const TCall& k) { return k.Text == "Put in Computer's crib"; });
  ASSERT_GE(confirm, 0);
  EXPECT_GT(confirm, g.IndexOf([](const TCall& k) { return k.Text == "What happened"; }));
  EXPECT_GT(confirm, g.IndexOf([](const TCall& k) { return k.Op == TOp::DrawCard; }));
  EXPECT_EQ(HandCards().size(), 6u);
}

// Every fixed text of the table, phase by phase: colour, alignment, weight,
// position and size, all derived from the layout.
TEST_F(TableTest, TableTextsHaveTheirColourPlaceAndSize) {
  struct TExpect {
    std::string Text;
    int Color;
    TTextAlign Align;
    bool Bold;
    double X, Y, Size;
  };
  const TRectF& p = L().PlayRect;
  const TRectF& d = L().DeckRect;
  const TRectF& l = L().LogRect;
  const double mh = 0.55 * p.H;
  const double mw = mh * CardAspect;
  const double px = p.X + 14, py = p.Y + 32;
  // The starter's label is centred on the card as drawn, so the narrower of the deck's place and a
  // hand card sets its X.
  const double starterW = std::min(d.W, L().CardW);
  const TExpect crib[] = {
      {"Your crib", ColGold, taLeft, true, px, p.Y + 17, 13},
      {"3/4", ColText, taCenter, true, px + mw / 2 + 4, py - 3 + mh / 2, 14},
      {"What happened", ColGrey, taLeft, true, l.X + 12, l.Y + 18, 11},
      {"You put two cards in the crib.", ColText, taLeft, false, l.X + 12, l.Y + 40, 12},
  };
  const TExpect discard[] = {
      {"Choose 2 cards", ColText, taLeft, true, px + mw + 28, p.Y + p.H / 2 - 10, 18},
      {"for your crib", ColGold, taLeft, false, px + mw + 28, p.Y + p.H / 2 + 14, 16},
  };
  const TExpect cut[] = {
      {"Cut the deck", ColGrey, taCenter, false, d.X + d.W / 2, d.Y - 10, 14},
  };
  const TExpect play[] = {
      {"17", ColGold, taRight, true, d.X - 16, p.Y + p.H / 2 - 4, 28},
      {"the count", ColGrey, taRight, false, d.X - 16, p.Y + p.H / 2 + 20, 11},
      {"Starter", ColGrey, taCenter, false, d.X + starterW / 2, d.Y - 10, 12},
  };
  struct TCase {
    TPhase Phase;
    std::vector<TExpect> Texts;
  } cases[] = {
      {phDiscard, {std::begin(discard), std::end(discard)}},
      {phCut, {std::begin(cut), std::end(cut)}},
      {phPlay, {std::begin(play), std::end(play)}},
  };
  Game().Dealer = 0;
  Game().CribCount = 3;
  Game().PlayCount = 17;
  Game().Starter = MakeCard(6, 1);
  c.AddLog("You put two cards in the crib.");
  // Not a reference to const, because the crib's and the log's texts are added to each case below:
  // they must look the same in all three phases.
  for (TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "phase " << k.Phase);
    Game().Phase = k.Phase;
    k.Texts.insert(k.Texts.end(), std::begin(crib), std::end(crib));
    g.Clear();
    DrawScreen(g, c);
    for (const TExpect& e : k.Texts) {
      SCOPED_TRACE(e.Text);
      const TCall* t = g.Text(e.Text);
      ASSERT_NE(t, nullptr);
      EXPECT_EQ(t->Color, e.Color);
      EXPECT_EQ(t->Align, e.Align);
      EXPECT_EQ(t->Bold, e.Bold);
      EXPECT_DOUBLE_EQ(t->X, e.X);
      EXPECT_DOUBLE_EQ(t->Y, e.Y);
      EXPECT_DOUBLE_EQ(t->Size, e.Size);
    }
  }
}

// The panels and backs under the table's texts: colour, corner radius and outline.
TEST_F(TableTest, PanelsAndBacksHaveTheirColourAndCorners) {
  const TRectF& p = L().PlayRect;
  const TRectF& d = L().DeckRect;
  const TRectF& l = L().LogRect;
  const double mh = 0.55 * p.H;
  const double mw = mh * CardAspect;
  // The cut is used because the crib's backs and the bare deck are both on the table then.
  Game().Phase = phCut;
  DrawScreen(g, c);
  struct TCase {
    const char* Name;
    TOp Op;
    int Color;
    TRectF Rect;
    double Radius, Width;
  } cases[] = {
      {"play area", TOp::FillRoundRect, ColPlayArea, p, 10, 0},
      {"narration", TOp::FillRoundRect, ColPanel, l, 10, 0},
      {"rear crib back", TOp::FillRoundRect, ColCardBack, RectF(p.X + 18, p.Y + 29, mw, mh), 6, 0},
      {"front crib back", TOp::FillRoundRect, ColCardBack, RectF(p.X + 14, p.Y + 32, mw, mh), 6, 0},
      {"front crib outline", TOp::StrokeRoundRect, ColGold, RectF(p.X + 14, p.Y + 32, mw, mh), 6,
       1.5},
      {"deck", TOp::FillRoundRect, ColCardBack, d, 8, 0},
      {"deck outline", TOp::StrokeRoundRect, ColOutline, d, 8, 1.5},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Name);
    const auto hits = g.Where(
        [&k](const TCall& t) { return t.Op == k.Op && t.Color == k.Color && SameRect(t, k.Rect); });
    // Operation, colour and rectangle together must pick out exactly one call, so a panel painted
    // twice fails as well as a missing one. The width is 0 for fills, which have no line.
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].R, k.Radius);
    EXPECT_EQ(hits[0].Width, k.Width);
  }
}

// ---------------------------------------------------------------- main menu

TEST(DrawMenu, TitleSubtitleAndButtons) {
  // The mode is left as the controller starts, and DrawScreen must choose the menu by itself.
  TCribController c;
  c.Resize(1100, 760);
  TRecordingGfx g;
  DrawScreen(g, c);
  ASSERT_FALSE(g.Calls.empty());
  EXPECT_EQ(g.Calls[0].Op, TOp::FillRect);
  EXPECT_EQ(g.Calls[0].Color, ColBackground);
  const TCall* title = g.Text("Pegloft");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Color, ColGold);
  // The left margin is 110 for a window 1100 wide and drops to 30 for the portrait window 600 wide
  // below.
  EXPECT_DOUBLE_EQ(title->X, 110);
  EXPECT_DOUBLE_EQ(title->Y, 0.08 * 760);
  EXPECT_TRUE(title->Bold);
  EXPECT_EQ(title->Align, taLeft);
  EXPECT_EQ(title->Size, 36);
  const TCall* subtitle = g.Text("Cribbage for two, three or four");
  ASSERT_NE(subtitle, nullptr);
  EXPECT_EQ(subtitle->Color, ColGrey);
  EXPECT_EQ(subtitle->Align, taLeft);
  EXPECT_FALSE(subtitle->Bold);
  EXPECT_DOUBLE_EQ(subtitle->X, 110);
  EXPECT_DOUBLE_EQ(subtitle->Y, 0.12 * 760);
  EXPECT_EQ(subtitle->Size, 16);
  for (int i = 0; i < c.RegionCount; ++i) {
    if (!c.Regions[i].Caption.empty()) {
      EXPECT_NE(g.Text(c.Regions[i].Caption), nullptr);
    }
  }
  // Keeps the loop above honest: with no regions built it would check nothing and still pass.
  EXPECT_NE(g.Text("Play"), nullptr);

  c.Resize(600, 900);  // portrait margin
  g.Clear();
  DrawScreen(g, c);
  EXPECT_DOUBLE_EQ(g.Text("Pegloft")->X, 30);
}

TEST(DrawMenu, StatusReplacesThePerfectCountNeverBoth) {
  TCribController c;
  c.Resize(1100, 760);
  struct TCase {
    std::string Status;
    int Perfect;
    std::string Shown;
    int Color;
  } cases[] = {
      {"", 0, "", 0},
      {"", 3, "Perfect hands: 3", ColGrey},
      {"Cheat mode", 3, "Cheat mode", ColGold},
      {"Cheat mode", 0, "Cheat mode", ColGold},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Status + "/" + std::to_string(k.Perfect));
    c.StatusText = k.Status;
    c.PerfectCount = k.Perfect;
    TRecordingGfx g;
    DrawMenu(g, c, c.Layout);
    // The foot line is found by its height, 0.96 x 760 = 729.6, not by its text, so a status and a
    // count drawn together would be seen as two calls.
    const auto foot = g.Where(
        [](const TCall& t) { return t.Op == TOp::DrawText && std::abs(t.Y - 0.96 * 760) < 1e-9; });
    if (k.Shown.empty()) {
      EXPECT_TRUE(foot.empty());
      continue;
    }
    ASSERT_EQ(foot.size(), 1u);
    EXPECT_EQ(foot[0].Text, k.Shown);
    EXPECT_EQ(foot[0].Color, k.Color);
    EXPECT_DOUBLE_EQ(foot[0].X, 110);
    EXPECT_EQ(foot[0].Align, taLeft);
    EXPECT_FALSE(foot[0].Bold);
    EXPECT_EQ(foot[0].Size, 13);
  }
}

}  // namespace
}  // namespace pegloft
