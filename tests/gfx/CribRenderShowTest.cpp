// The show panel in its three forms, the claim line, and the end-of-game
// result with its skunk scene, through the recorded drawing calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "gfx/RecordingGfx.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

// Paints the show panel and the end-of-game result into a recorder and checks the calls that come
// back. ShowTest fills the controller's game by hand and Paint draws the panel alone; order
// matters there, since Show recomputes the score that Breakdown replaces, and Learn explains the
// hand that Show dealt. ResultTest sets up a finished game with Over, then At moves its clock and
// repaints one instant. Recorded calls carry no names, so skunk bodies, tails and puffs are
// recognised by operation, colour and number of points. Clocks are written straight into the
// controller, so nothing waits for real time.
constexpr int BodyColor = 0x2C2C36;

// GoogleTest builds a new fixture for each test, so changes to the game do not leak between tests.
// Within one test they last until Size, Show or Breakdown overwrites them.
class ShowTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;

  void SetUp() override { Size(1100, 760); }
  // Starts the show over for a new window shape, so a second call discards the hand and claim a
  // test has set. The default hand counts 16: two fives each make fifteen with two tens and a
  // jack, six fifteens for 12, and two pairs add 4.
  void Size(int w, int h) {
    c.Resize(w, h);
    c.Mode = mdPlaying;
    TCribGame& game = *c.Game;
    game.NewGame(2, false, 121, 11656);
    game.Phase = phShow;
    game.Muggins = false;
    game.Claimed = -1;
    game.MugginsBy = -1;
    Show(0, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)},
         MakeCard(9, 0));  // 5 5 10 J / 10
  }
  // Scores the hand as it is dealt, so a score set earlier by Breakdown is lost. The seat indexes
  // Hands directly and must exist; the claim and the muggins flags stay as they were.
  void Show(int seat, THand4 cards, int starter) {
    TCribGame& game = *c.Game;
    game.ShowSeat = seat;
    game.ShowIsCrib = false;
    for (int i = 0; i < 4; ++i) game.Hands[seat][i] = cards[i];
    game.Starter = starter;
    game.ShowScore = ScoreHand(cards, starter, false);
  }
  // Replaces the points without touching the cards, so call it after Show. The sixth value is the
  // sum, which keeps the total consistent with its parts.
  void Breakdown(int fifteens, int pairs, int runs, int flush, int nobs) {
    THandScore& s = c.Game->ShowScore;
    s = {fifteens, pairs, runs, flush, nobs, fifteens + pairs + runs + flush + nobs};
  }
  // Prepares the explanation by hand: the key is taken from the show as it stands and the cards
  // are copied from the game, so the seat, hand and starter must be set first. ms is how long the
  // telling has already run.
  void Learn(int ms) {
    c.ConfigLearning = true;
    c.ExplainKey = c.CurrentShowKey();
    const TCribGame& game = *c.Game;
    THand4 hand;
    for (int i = 0; i < 4; ++i) hand[i] = game.Hands[game.ShowSeat][i];
    ExplainHand(hand, game.Starter, false, c.Explain);
    c.ExplainMs = ms;
  }
  // Clearing first means that counts, and the position of a call in the list, refer to one
  // drawing.
  void Paint() {
    g.Clear();
    DrawShowPanel(g, c, c.Layout);
  }
  // Card positions drawn with a gold halo, as indices 0..4 of the row.
  std::set<int> Lit() const {
    const auto cards = g.Find(TOp::DrawCard);
    std::set<int> lit;
    for (const TCall& h :
         g.Where([](const TCall& k) { return k.Op == TOp::FillRoundRect && k.Color == ColGold; })) {
      // A halo starts 4 px left of its card, so adding 4 gives the card's X. Matching by X alone
      // is enough because the cards stand in one row.
      for (size_t i = 0; i < cards.size(); ++i)
        if (std::abs(cards[i].X - (h.X + 4)) < 1e-9) lit.insert(static_cast<int>(i));
    }
    return lit;
  }
  bool Has(const std::string& text) const { return g.Text(text) != nullptr; }
  double Tx() const { return c.Layout.PlayRect.X + 16; }
};

TEST_F(ShowTest, WithoutMugginsTheBreakdownAndTotalShowAtOnce) {
  // These points do not belong to the cards on the table: the panel must print the stored score,
  // not count again. 6 + 2 + 1 gives the 9 in the total.
  Breakdown(6, 2, 0, 0, 1);
  Paint();
  const TRectF& p = c.Layout.PlayRect;
  const TCall* title = g.Text("Your hand");
  ASSERT_NE(title, nullptr);
  EXPECT_DOUBLE_EQ(title->Y, p.Y + 24);
  // Listed categories in order, 20 px apart; zero categories are left out.
  const TCall* fifteens = g.Text("Fifteens");
  const TCall* pairs = g.Text("Pairs");
  const TCall* nobs = g.Text("His nobs");
  ASSERT_TRUE(fifteens && pairs && nobs);
  EXPECT_FALSE(Has("Runs"));
  EXPECT_FALSE(Has("Flush"));
  EXPECT_DOUBLE_EQ(fifteens->Y, p.Y + 48);
  EXPECT_DOUBLE_EQ(pairs->Y, p.Y + 68);
  EXPECT_DOUBLE_EQ(nobs->Y, p.Y + 88);
  const TCall* six = g.Text("6");
  ASSERT_NE(six, nullptr);
  EXPECT_EQ(six->Align, taRight);
  EXPECT_EQ(six->Color, ColGold);
  const TCall* total = g.Text("Total: 9");
  ASSERT_NE(total, nullptr);
  // Three category lines of 20 px starting at 48 lead to 108, and the total stands 6 px below
  // that.
  EXPECT_DOUBLE_EQ(total->Y, p.Y + 108 + 6);
  EXPECT_TRUE(g.Where([](const TCall& k) { return k.Color == ColRed; }).empty());
  EXPECT_TRUE(Lit().empty());
}

TEST_F(ShowTest, BeforeTheClaimOnlyTheOwnerIsAskedToCount) {
  c.Game->Muggins = true;
  struct TCase {
    int Seat;
    std::string Line;
    int Color;
  } cases[] = {{0, "Count it, then claim:", ColText}, {1, "Computer is counting...", ColGrey}};
  for (const TCase& k : cases) {
    Show(k.Seat, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)}, MakeCard(9, 0));
    Paint();
    const TCall* line = g.Text(k.Line);
    ASSERT_NE(line, nullptr) << k.Line;
    EXPECT_EQ(line->Color, k.Color);
    EXPECT_DOUBLE_EQ(line->Y, c.Layout.PlayRect.Y + 48);
    // rfind with position 0 matches only at the start of the text, so this rejects a line
    // beginning with "Total", whatever number follows. A total shown before the claim would give
    // the count away.
    for (const std::string& t : g.Texts()) EXPECT_EQ(t.rfind("Total", 0), std::string::npos) << t;
    EXPECT_FALSE(Has("Fifteens"));
  }
}

TEST_F(ShowTest, ClaimLineAndMugginsLineFollowTheClaim) {
  c.Game->Muggins = true;
  struct TCase {
    int Seat, Claimed, CalledBy;
    const char* Red;     // nullptr: no red line
    const char* Follow;  // nullptr: no muggins line
  } cases[] = {
      {0, 6, -1, "Claimed 6, 2 missed", "Waiting to see if it is called..."},
      {1, 6, -1, "Claimed 6, 2 missed", "Call muggins to take them?"},
      {1, 6, 0, "Claimed 6, 2 missed", nullptr},  // muggins was called already
      {0, 8, -1, nullptr, nullptr},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "seat " << k.Seat << " claimed " << k.Claimed);
    Show(k.Seat, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)}, MakeCard(9, 0));
    // Must follow Show, which has just stored the real count. With 8 points here, a claim of 6
    // leaves 2 missed and a claim of 8 leaves nothing to call.
    Breakdown(6, 2, 0, 0, 0);
    c.Game->Claimed = k.Claimed;
    c.Game->MugginsBy = k.CalledBy;
    Paint();
    const double afterLines = c.Layout.PlayRect.Y + 48 + 40;  // two category lines
    ASSERT_NE(g.Text("Total: 8"), nullptr);
    const auto red = g.Where([](const TCall& x) { return x.Color == ColRed; });
    if (k.Red) {
      ASSERT_EQ(red.size(), 1u);
      EXPECT_EQ(red[0].Text, k.Red);
      EXPECT_DOUBLE_EQ(red[0].Y, afterLines + 28 + 6);
      EXPECT_DOUBLE_EQ(red[0].Size, 14);
    } else {
      EXPECT_TRUE(red.empty());
    }
    const TCall* follow = k.Follow ? g.Text(k.Follow) : nullptr;
    if (k.Follow) {
      ASSERT_NE(follow, nullptr);
      EXPECT_DOUBLE_EQ(follow->Y, afterLines + 28 + 20 + 6);
      EXPECT_DOUBLE_EQ(follow->Size, 12);
    }
    EXPECT_FALSE(Has("Waiting to see if it is called...") && !k.Follow);
    EXPECT_FALSE(Has("Call muggins to take them?") && !k.Follow);
  }
}

TEST_F(ShowTest, LearningRevealsOneItemEvery950msAndMovesTheHalo) {
  Show(0, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(4, 2), MakeCard(10, 3)},
       MakeCard(4, 3));  // the 29
  Learn(0);
  const THandExplain e = c.Explain;
  ASSERT_GE(e.Count, 3);
  // Runs one step past the last item. Step k is 10 ms into the k-th interval of 950 ms, so item 1
  // shows at 10 ms and item 2 at 960 ms; the extra step must still show the full list and the last
  // halo.
  for (int k = 1; k <= e.Count + 1; ++k) {
    SCOPED_TRACE(k);
    c.ExplainMs = (k - 1) * 950.0 + 10;
    Paint();
    const int shown = std::min(k, e.Count);
    // The sentence of the items revealed so far, wrapped in the text column.
    std::string drawn;
    for (const TCall& t : g.Where([&](const TCall& x) {
           return x.Op == TOp::DrawText && x.Size == 13 && x.Color == ColText;
         }))
      drawn += (drawn.empty() ? "" : " ") + t.Text;
    EXPECT_EQ(drawn, ExplainText(e, shown));
    EXPECT_EQ(Has("Total: " + std::to_string(e.Total)), shown == e.Count);
    std::set<int> expect;
    // Bit b of the mask stands for card b of the row, with bit 4 for the starter. A mask of 17,
    // for example, lights the first card and the starter.
    for (int b = 0; b < 5; ++b)
      if (e.Items[shown - 1].Cards >> b & 1) expect.insert(b);
    EXPECT_EQ(Lit(), expect);
  }
}

TEST_F(ShowTest, LearningAZeroHandSaysSoAndLightsNothing) {
  Show(0, {MakeCard(0, 0), MakeCard(2, 1), MakeCard(7, 2), MakeCard(11, 3)},
       MakeCard(12, 0));  // A 3 8 Q / K
  Learn(2000);
  ASSERT_EQ(c.Explain.Count, 0);
  Paint();
  // The sentence is wrapped over several calls, so its pieces are joined with spaces before
  // comparing. That keeps the check independent of where the lines break.
  std::string drawn;
  for (const TCall& t :
       g.Where([](const TCall& x) { return x.Op == TOp::DrawText && x.Size == 14; }))
    drawn += (drawn.empty() ? "" : " ") + t.Text;
  EXPECT_EQ(drawn, "Nothing here: no fifteens, pairs, runs, flush or nobs. A zero hand!");
  for (const std::string& t : g.Texts()) EXPECT_EQ(t.rfind("Total", 0), std::string::npos);
  EXPECT_TRUE(Lit().empty());
}

// Only a short claim is missed: a full claim, and a game without muggins,
// draw no red line under the explanation.
TEST_F(ShowTest, LearningShowsWhatAShortClaimMissedAndNothingElse) {
  Show(0, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)}, MakeCard(9, 0));
  // One minute covers about 63 intervals of 950 ms, enough for the whole explanation to be out
  // before the claim is checked.
  Learn(60000);
  const int total = c.Explain.Total;
  ASSERT_GT(total, 3);
  // A claim of 0 is a real claim and must give a red line, unlike the -1 that stands for no claim
  // yet.
  const struct {
    bool Muggins;
    int Claimed;
    bool Red;
  } cases[] = {{true, 3, true}, {true, 0, true}, {true, total, false}, {false, total, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(::testing::Message() << "muggins " << k.Muggins << " claimed " << k.Claimed);
    c.Game->Muggins = k.Muggins;
    c.Game->Claimed = k.Claimed;
    Paint();
    const auto red = g.Where([](const TCall& x) { return x.Color == ColRed; });
    if (!k.Red) {
      EXPECT_TRUE(red.empty());
      continue;
    }
    ASSERT_EQ(red.size(), 1u);
    EXPECT_EQ(red[0].Text, "Claimed " + std::to_string(k.Claimed) + ", " +
                               std::to_string(total - k.Claimed) + " missed");
    EXPECT_DOUBLE_EQ(red[0].Size, 13);
  }
}

// A count that wins the game, told in learning mode, keeps its panel until
// the telling ends; only then does the result take the play area.
TEST_F(ShowTest, AWinningCountToldInLearningModeComesBeforeTheResult) {
  Learn(0);
  TCribGame& game = *c.Game;
  game.Scores[0] = 121;
  game.Winner = 0;
  game.Phase = phOver;
  game.LastScoreReason = "the hand";
  c.Mode = mdOver;
  for (const bool told : {false, true}) {
    SCOPED_TRACE(told);
    // The telling ends one interval after the last item appears: with 3 items, the panel goes at 4
    // x 950 = 3800 ms.
    c.ExplainMs = told ? (c.Explain.Count + 1) * 950.0 : 0;
    g.Clear();
    DrawScreen(g, c);
    EXPECT_EQ(Has("Your hand"), !told);
    EXPECT_EQ(Has("You win!"), told);
  }
  // A game won in the play has no count to tell: the result shows at once.
  game.LastScoreReason = "in the play";
  c.ExplainMs = 0;
  g.Clear();
  DrawScreen(g, c);
  EXPECT_FALSE(Has("Your hand"));
  EXPECT_TRUE(Has("You win!"));
}

TEST_F(ShowTest, CardsAndStarterStandInARowWithTheStarterSetApart) {
  struct TCase {
    bool Crib;
    int Starter;
    size_t Cards;
  } cases[] = {{false, MakeCard(9, 0), 5}, {true, MakeCard(9, 0), 5}, {false, NoCard, 4}};
  for (const TCase& k : cases) {
    TCribGame& game = *c.Game;
    game.ShowIsCrib = k.Crib;
    game.Crib = {MakeCard(1, 0), MakeCard(2, 0), MakeCard(3, 0), MakeCard(5, 0)};
    game.Starter = k.Starter;
    Paint();
    const auto cards = g.Find(TOp::DrawCard);
    ASSERT_EQ(cards.size(), k.Cards);
    EXPECT_EQ(cards[0].Card, k.Crib ? MakeCard(1, 0) : game.Hands[0][0]);
    EXPECT_NE(g.Text(k.Crib ? "Your crib" : "Your hand"), nullptr);
    const double step = cards[1].X - cards[0].X;
    EXPECT_DOUBLE_EQ(step, cards[0].W + 6);
    if (k.Cards == 5) {
      EXPECT_DOUBLE_EQ(cards[4].X - cards[3].X, step + 10);
      EXPECT_EQ(cards[4].Card, k.Starter);
    }
    // Landscape: the row ends 38 px inside the panel; cards are 0.66 of its height.
    const TRectF& p = c.Layout.PlayRect;
    EXPECT_NEAR(cards[0].H, 0.66 * p.H, 1e-9);
    // Five widths, four gaps of 6 and the starter's extra 10 are measured from the first card. The
    // check also runs without a starter, so the row keeps the fifth place free and the hand does
    // not shift.
    EXPECT_NEAR(cards[0].X + 5 * cards[0].W + 24 + 14 + 16, p.X + p.W, 1e-9);
  }
}

TEST_F(ShowTest, PortraitPanelReachesDownToTheHandWithOrWithoutLearning) {
  Size(760, 1100);
  ASSERT_TRUE(c.Layout.Portrait);
  // Learning is switched on here without Learn, so no explanation is prepared for this hand, and
  // the plain breakdown must still appear.
  for (bool learning : {false, true}) {
    c.ConfigLearning = learning;
    Paint();
    const TCall& panel = g.Calls[0];
    ASSERT_EQ(panel.Op, TOp::FillRoundRect);
    const TRectF& hand = c.Layout.HandRect;
    EXPECT_DOUBLE_EQ(panel.Y + panel.H, hand.Y + hand.H);
    // The cards stand under the title, the text below the cards.
    const auto cards = g.Find(TOp::DrawCard);
    ASSERT_EQ(cards.size(), 5u);
    EXPECT_DOUBLE_EQ(cards[0].Y, panel.Y + 40);
    // The 66 px taken off hold 34 px of gaps, four of 6 and the starter's extra 10, and leave 32
    // px for the sides.
    EXPECT_DOUBLE_EQ(cards[0].W, (panel.W - 66) / 5);
    const TCall* first = g.Text("Fifteens");
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->Y, cards[0].Y + cards[0].H + 24);
  }
}

TEST_F(ShowTest, ASeatOffTheTableOrTooManyItemsDrawOnlyWhatExists) {
  Show(0, {MakeCard(4, 0), MakeCard(4, 1), MakeCard(9, 2), MakeCard(10, 3)}, MakeCard(9, 0));
  Learn(60000);
  ASSERT_GE(c.Explain.Count, 1);
  // A count past the end of the item array must be clamped before it is used as an index.
  c.Explain.Count = THandExplain::MaxItems + 8;
  Paint();
  EXPECT_NE(g.Text("Total: " + std::to_string(c.Explain.Total)), nullptr) << "all items shown";
  c.ConfigLearning = false;
  // No such seat exists, so its hand cannot be read; four empty places are expected while the
  // starter, which belongs to no seat, still shows.
  c.Game->ShowSeat = 7;
  Paint();
  const auto cards = g.Find(TOp::DrawCard);
  ASSERT_EQ(cards.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cards[i].Card, NoCard) << i;
  EXPECT_EQ(cards[4].Card, MakeCard(9, 0));
}

TEST(ScoreLine, DrawsOnlyPositiveValuesAndAdvances) {
  TRecordingGfx g;
  // y is passed by reference and moves on by 20 only when a line is drawn, so skipped categories
  // leave no gap.
  double y = 50;
  DrawScoreLine(g, "Runs", 0, 10, 200, y);
  DrawScoreLine(g, "Runs", -2, 10, 200, y);
  EXPECT_TRUE(g.Calls.empty());
  EXPECT_DOUBLE_EQ(y, 50);
  DrawScoreLine(g, "Runs", 7, 10, 200, y);
  ASSERT_EQ(g.Calls.size(), 2u);
  EXPECT_EQ(g.Calls[1].Text, "7");
  EXPECT_DOUBLE_EQ(g.Calls[1].X, 210);
  EXPECT_EQ(g.Calls[1].Align, taRight);
  EXPECT_DOUBLE_EQ(y, 70);
}

// ------------------------------------------------------------------ result

class ResultTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;

  // Seat 1 wins and seat 0 holds the given score. The tests use 100 for a plain win, 80 for a
  // skunk (under 91) and 50 for a double skunk (under 61).
  void Over(int loserScore) {
    c.Resize(1100, 760);
    TCribGame& game = *c.Game;
    game.NewGame(2, false, 121, 11656);
    game.Phase = phOver;
    game.Winner = 1;
    game.Scores = {loserScore, 121, 0, 0};
    c.Mode = mdOver;
  }
  void At(double seconds) {
    c.OverMs = seconds * 1000;
    g.Clear();
    DrawResult(g, c, c.Layout);
  }
  const TRectF& P() const { return c.Layout.PlayRect; }
  // Each skunk's body: the first of its 28-point dark polygons (then head).
  struct TSkunkSeen {
    double X, Scale, Dir;
  };
  // Works the pose back from the outlines. Half the body's width is 46 at scale 1, and the head's
  // centre lies 52 from the body's. At scale 1.3 the half width is 59.8; a head 67.6 to the left
  // gives Dir 1, one to the right gives -1.
  std::vector<TSkunkSeen> Skunks() const {
    const auto dark = g.Where([](const TCall& k) {
      return k.Op == TOp::FillPolygon && k.Color == BodyColor && k.Points.size() == 28;
    });
    std::vector<TSkunkSeen> out;
    for (size_t i = 0; i + 1 < dark.size(); i += 2) {
      auto cx = [](const TCall& p) {
        double lo = 1e9, hi = -1e9;
        for (const TPointF& q : p.Points) lo = std::min(lo, q.X), hi = std::max(hi, q.X);
        return std::pair((lo + hi) / 2, (hi - lo) / 2);
      };
      const auto [bx, bw] = cx(dark[i]);
      const auto [hx, hw] = cx(dark[i + 1]);
      const double s = bw / 46;
      out.push_back({bx, s, (bx - hx) / (52 * s)});
    }
    return out;
  }
  // Finds puffs by ruling out the other circle colours of the scene, because a puff's own colour
  // changes with age. A circle in a new colour would be counted as a puff.
  std::vector<TCall> Puffs() const {
    return g.Where([](const TCall& k) {
      return k.Op == TOp::FillCircle && k.Color != BodyColor && k.Color != 0xF4F2EA &&
             k.Color != 0xF0B8C0 && k.Color != 0x000000;
    });
  }
  std::vector<TCall> TailCircles() const {
    return g.Where([](const TCall& k) { return k.Op == TOp::FillCircle && k.Color == BodyColor; });
  }
};

TEST_F(ResultTest, PlainWinIsOneCentredHeadlineAndOnlyWhenOver) {
  Over(100);
  At(5);
  ASSERT_EQ(g.Calls.size(), 1u);
  EXPECT_EQ(g.Calls[0].Text, "Computer wins!");
  EXPECT_EQ(g.Calls[0].Align, taCenter);
  EXPECT_DOUBLE_EQ(g.Calls[0].X, 550);
  EXPECT_DOUBLE_EQ(g.Calls[0].Y, P().Y + P().H / 2);
  EXPECT_DOUBLE_EQ(g.Calls[0].Size, 28);
  c.Mode = mdPlaying;
  At(5);
  EXPECT_TRUE(g.Calls.empty());
}

TEST_F(ResultTest, SkunkWalksInTurnsAndStopsAtSeventyPercent) {
  Over(80);
  const double scale = std::min((P().H - 20) / 135, 1.3);
  double last = 1e9;
  for (double t : {0.0, 0.5, 1.0, 1.5, 2.0}) {
    At(t);
    const auto s = Skunks();
    ASSERT_EQ(s.size(), 1u) << t;
    EXPECT_LT(s[0].X, last) << t;
    EXPECT_NEAR(s[0].Scale, scale, 1e-9);
    EXPECT_NEAR(s[0].Dir, 1, 1e-9) << "walking left, head first at " << t;
    last = s[0].X;
  }
  At(0);
  // The body's left edge, not its centre, must lie beyond the panel, or part of the skunk would
  // already be visible at the start.
  EXPECT_GT(Skunks()[0].X - 46 * scale, P().X + P().W) << "starts outside the right edge";
  for (double t : {2.0, 2.05, 2.15, 4.0, 7.5}) {
    At(t);
    EXPECT_NEAR(Skunks()[0].X, P().X + 0.7 * P().W, 1e-9) << t;
    EXPECT_NEAR(Skunks()[0].Dir, t < 2.1 ? 1 : -1, 1e-9) << t;
  }
  At(2.15);
  EXPECT_NEAR(Skunks()[0].Dir, -1, 1e-9) << "turned round, tail to the left";
  // Everything is clipped to the play area.
  EXPECT_EQ(g.Calls[1].Op, TOp::SetClip);
  EXPECT_EQ(g.Calls[1].Rect().W, P().W);
  const int reset = g.IndexOf([](const TCall& k) { return k.Op == TOp::ResetClip; });
  EXPECT_GT(reset, 1);
}

TEST_F(ResultTest, TailRisesBetween2_2And2_8Seconds) {
  Over(80);
  auto rise = [&](double t) {
    At(t);
    const auto tail = TailCircles();
    EXPECT_EQ(tail.size(), 10u);
    // Y grows downwards, so a positive result means the tip is above the root.
    return tail[0].Y - tail[9].Y;  // how far the last circle is above the first
  };
  const double before = rise(2.15), low = rise(2.2), mid = rise(2.5), high = rise(2.8);
  EXPECT_DOUBLE_EQ(before, low);
  EXPECT_LT(low, 0) << "a resting tail slopes down";
  EXPECT_GT(mid, low);
  EXPECT_GT(high, mid);
  EXPECT_DOUBLE_EQ(rise(3.5), high);
}

TEST_F(ResultTest, PuffsAppearEveryFifthOfASecondFrom2_9AndLive2_4Seconds) {
  struct TCase {
    int Loser;
    double T;
    size_t Puffs;
  } cases[] = {
      {80, 2.89, 0},
      {80, 3.0, 1},
      {80, 4.0, 6},
      {80, 5.4, 12},
      {80, 7.45, 3},
      // Double skunk: 18 puffs each; the second skunk runs 0.6 s behind.
      {50, 3.0, 1},
      {50, 3.6, 4 + 1},
      {50, 7.45, 7 + 10},
  };
  // Puff k is born at 2.9 + 0.2k. At 4.0 numbers 0 to 5 are out, so 6. At 7.45 those born up to
  // 5.05 are gone, leaving 11 to 13 for a single skunk and 11 to 17 for the first of two. The
  // second skunk is then at 6.85 of its own time and still has 8 to 17.
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "loser " << k.Loser << " t " << k.T);
    Over(k.Loser);
    At(k.T);
    const auto puffs = Puffs();
    EXPECT_EQ(puffs.size(), k.Puffs);
  }
  // A fresh puff is the spray's green; it fades into the panel as it ages.
  Over(80);
  At(3.0);
  const auto fresh = Puffs();
  ASSERT_EQ(fresh.size(), 1u);
  // The puff was born at 2.9, so its age is 0.1 of a life of 2.4 s, and the blend is about 0.046
  // of the way to the panel's colour.
  EXPECT_EQ(fresh[0].Color, MixColor(0x8CCB45, 0x34405A, 1.1 * 0.1 / 2.4));
  At(5.25);
  for (const TCall& p : Puffs()) EXPECT_NE(p.Color, 0x8CCB45);
}

TEST_F(ResultTest, DoubleSkunkSendsASmallerSecondSkunkLaterAndFurtherRight) {
  Over(50);
  const double scale = std::min((P().H - 20) / 135, 1.3);
  At(0.5);
  EXPECT_EQ(Skunks().size(), 1u) << "the second has not started yet";
  At(7);
  const auto s = Skunks();
  ASSERT_EQ(s.size(), 2u);
  // Drawn first, behind: the second skunk.
  EXPECT_NEAR(s[0].Scale, 0.85 * scale, 1e-9);
  EXPECT_NEAR(s[1].Scale, scale, 1e-9);
  EXPECT_NEAR(s[1].X, P().X + 0.58 * P().W, 1e-9);
  EXPECT_NEAR(s[0].X, P().X + 0.58 * P().W + 120 * scale, 1e-9);
  // 2.1 s after its own start it has turned; the first turned 0.6 s earlier.
  At(2.5);
  const auto t = Skunks();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_NEAR(t[0].Dir, 1, 1e-9);
  EXPECT_NEAR(t[1].Dir, -1, 1e-9);
}

TEST_F(ResultTest, SkunkedTextBouncesInFromThreeSecondsAndSettlesAt20) {
  struct TCase {
    int Loser;
    const char* Word;
    const char* Line;
  } cases[] = {{80, "SKUNKED!", "You are skunked: under 91 points."},
               {50, "DOUBLE SKUNK!", "You are double skunked: under 61 points."}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Word);
    Over(k.Loser);
    At(2.99);
    EXPECT_EQ(g.Text(k.Word), nullptr);
    EXPECT_EQ(g.Text(k.Line), nullptr);
    const TCall* head = g.Text("Computer wins!");
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->Align, taLeft);
    EXPECT_DOUBLE_EQ(head->Size, 24);
    EXPECT_EQ(g.Calls[0].Color, 0x34405A);  // the scene's panel first
    At(3);
    const TCall* word = g.Text(k.Word);
    ASSERT_NE(word, nullptr);
    EXPECT_DOUBLE_EQ(word->Size, 30);
    EXPECT_EQ(word->Color, 0x9BD65A);
    ASSERT_NE(g.Text(k.Line), nullptr);
    At(7.5);
    EXPECT_NEAR(g.Text(k.Word)->Size, 20, 1e-6);
    // The bounce never drops under 20 nor exceeds 30.
    for (double t = 3; t < 7.5; t += 0.01) {
      // Repainting every 10 ms catches a bounce that leaves the range between the sampled moments.
      // The bounds have no tolerance.
      At(t);
      const double size = g.Text(k.Word)->Size;
      EXPECT_GE(size, 20);
      EXPECT_LE(size, 30);
    }
  }
}

}  // namespace
}  // namespace pegloft
