// The pegging board, checked through the recorded drawing calls: where the
// holes go for every track count, the rings, labels, skunk marks, the groove,
// the wood grain and the pegs during a glide.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/ControllerFixture.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/CribRenderParts.h"
#include "gfx/RecordingGfx.h"
#include "rules/CribBoard.h"

namespace pegloft {
namespace {

using testing::TCall;
using testing::TOp;
using testing::TRecordingGfx;

constexpr int HoleColor = 0x0C0602;
constexpr int BodyColor = 0x2C2C36;

class BoardTest : public ::testing::Test {
 protected:
  TCribController c;
  TRecordingGfx g;
  TCribLayout layout;

  void Start(int players, bool teams, int target) {
    c.Resize(1100, 760);
    c.Mode = mdPlaying;
    c.Game->NewGame(players, teams, target, 11656);
    layout = c.Layout;
  }
  void Paint() {
    g.Clear();
    DrawBoard(g, c, layout);
  }
  const TRectF& B() const { return layout.BoardRect; }
  double Hr() const { return std::max(3 * B().W / 1000, 1.6); }
  double Pr() const { return std::max(6 * B().W / 1000, 3.5); }
  // Screen point of board units, as the board maps them.
  TPointF At(double x, double y) const {
    return PointF(B().X + x / 1000 * B().W, B().Y + y / 1000 * B().H);
  }
  std::vector<TCall> Holes() const {
    return g.Where([](const TCall& k) { return k.Op == TOp::FillCircle && k.Color == HoleColor; });
  }
  // The hole (score) a circle centre sits on, within track k; -1 if none.
  int ScoreAt(const std::vector<TCall>& holes, int k, double x, double y) const {
    const int t = c.Game->Target;
    for (int j = 0; j <= t; ++j) {
      const TCall& h = holes[k * (t + 1) + j];
      if (std::abs(h.X - x) < 1e-6 && std::abs(h.Y - y) < 1e-6) return j;
    }
    return -1;
  }
  std::vector<TCall> FrontPegs(int k) const {
    const double pr = Pr();
    const int color = SideColor(k);
    return g.Where([=](const TCall& x) {
      return x.Op == TOp::FillCircle && x.Color == color && std::abs(x.R - pr) < 1e-9;
    });
  }
};

void ExpectAt(const TCall& k, TPointF p) {
  EXPECT_NEAR(k.X, p.X, 1e-9);
  EXPECT_NEAR(k.Y, p.Y, 1e-9);
}

TEST_F(BoardTest, HolesLieOnTwoRowsPerTrackForEveryTrackCount) {
  // Row heights in board units: 30 from the top, then per track the centre
  // line +- half the row spacing (truncated toward zero: -107/2 is -53).
  struct TCase {
    int Players;
    bool Teams;
    int Target;
    int Tracks;
    int Upper0, Lower0, Step;
  } cases[] = {
      {2, false, 121, 2, 212, 332, 485},  // rows 120 apart (161 capped)
      {4, true, 121, 2, 212, 332, 485},   // two teams: two tracks
      {3, false, 121, 3, 138, 244, 323}, {4, false, 121, 4, 111, 191, 242},  // rows 80 apart
      {4, false, 61, 4, 111, 191, 242},  {2, false, 61, 2, 212, 332, 485},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message()
                 << k.Players << " players, teams " << k.Teams << ", to " << k.Target);
    Start(k.Players, k.Teams, k.Target);
    Paint();
    const int t = k.Target;
    const int f = (t + 2) / 2;
    const auto holes = Holes();
    ASSERT_EQ(holes.size(), static_cast<size_t>(k.Tracks * (t + 1)));
    for (int tr = 0; tr < k.Tracks; ++tr) {
      const TCall* h = &holes[tr * (t + 1)];
      const double upper = k.Upper0 + tr * k.Step, lower = k.Lower0 + tr * k.Step;
      ExpectAt(h[0], At(165, upper));
      ExpectAt(h[f - 1], At(960, upper));
      ExpectAt(h[f], At(960, lower));
      ExpectAt(h[t], At(165, lower));  // the game hole sits under the start
      for (int j = 1; j < f; ++j) {
        EXPECT_GT(h[j].X, h[j - 1].X) << "upper row runs right, score " << j;
        EXPECT_DOUBLE_EQ(h[j].Y, h[0].Y);
      }
      for (int j = f + 1; j <= t; ++j) {
        EXPECT_LT(h[j].X, h[j - 1].X) << "lower row runs left, score " << j;
        EXPECT_DOUBLE_EQ(h[j].Y, h[t].Y);
      }
    }
  }
}

TEST_F(BoardTest, HolesComeInGroupsOfFive) {
  Start(2, false, 121);
  Paint();
  const auto holes = Holes();
  ExpectAt(holes[4], At(210, 212));
  ExpectAt(holes[5], At(231, 212));
  // Within a group the step is the same; between groups it is wider.
  const double inGroup = holes[1].X - holes[0].X;
  for (int j = 1; j < 61; ++j) {
    const double step = holes[j].X - holes[j - 1].X;
    if (j % 5 == 0)
      EXPECT_GT(step, inGroup * 1.5) << "gap before score " << j;
    else
      EXPECT_NEAR(step, inGroup, B().W / 1000 * 1.01) << "step before score " << j;
  }
}

TEST_F(BoardTest, FrameTrackBedsAndHolesAreLaidInTheirWoods) {
  Start(3, false, 121);
  Paint();
  const TRectF& b = B();
  struct TShape {
    int Color;
    double X, Y, W, H, R;
  };
  const auto expectRound = [](const TCall& k, const TShape& e) {
    EXPECT_EQ(k.Color, e.Color);
    EXPECT_NEAR(k.X, e.X, 1e-9);
    EXPECT_NEAR(k.Y, e.Y, 1e-9);
    EXPECT_NEAR(k.W, e.W, 1e-9);
    EXPECT_NEAR(k.H, e.H, 1e-9);
    EXPECT_DOUBLE_EQ(k.R, e.R);
  };
  // Dark edge, wood face, light bevel.
  ASSERT_GE(g.Calls.size(), 3u);
  EXPECT_EQ(g.Calls[0].Op, TOp::FillRoundRect);
  expectRound(g.Calls[0], {0x3D2410, b.X, b.Y, b.W, b.H, 22});
  expectRound(g.Calls[1], {0xB07A42, b.X + 2.5, b.Y + 2.5, b.W - 5, b.H - 5, 20});
  EXPECT_EQ(g.Calls[2].Op, TOp::StrokeRoundRect);
  expectRound(g.Calls[2], {0xC48E55, b.X + 3.5, b.Y + 3.5, b.W - 7, b.H - 7, 19});
  EXPECT_DOUBLE_EQ(g.Calls[2].Width, 1.5);

  // Each track: a dark bed, a brown inner bed, and a stripe in the side's colour.
  const auto rounds = g.Find(TOp::FillRoundRect);
  const double rh = 970.0 / 3 / 1000 * b.H;
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    const double ty = b.Y + 0.03 * b.H + k * rh;
    const auto bed = std::find_if(rounds.begin(), rounds.end(), [&](const TCall& x) {
      return x.Color == 0x704620 && std::abs(x.Y - (ty + 3.5)) < 1e-9;
    });
    ASSERT_NE(bed, rounds.end());
    expectRound(*(bed - 1), {0x3D2410, b.X + 12, ty + 2, b.W - 24, rh - 4, 14});
    expectRound(*bed, {0x704620, b.X + 13.5, ty + 3.5, b.W - 27, rh - 7, 12.5});
    expectRound(*(bed + 1), {SideColor(k), b.X + 19, ty + 9, 3.5, rh - 18, 1.7});
  }
  EXPECT_EQ(SideColor(0), 0x5B8DD9);
  EXPECT_EQ(SideColor(1), 0xD9775B);
  EXPECT_EQ(SideColor(2), 0x6FBF73);
  EXPECT_EQ(SideColor(3), 0xC7A33B);
  EXPECT_EQ(SideColor(5), 0xD9775B);

  // A plain hole: a light lip just below, the dark hole, a rim around it.
  const int at = g.IndexOf([&](const TCall& x) {
    return x.Op == TOp::FillCircle && x.Color == HoleColor && std::abs(x.X - At(176, 0).X) < 0.5;
  });
  ASSERT_GT(at, 0);
  const TCall &lip = g.Calls[at - 1], &hole = g.Calls[at], &rim = g.Calls[at + 1];
  EXPECT_EQ(lip.Color, 0xC48E55);
  EXPECT_DOUBLE_EQ(lip.Y, hole.Y + 0.8);
  EXPECT_DOUBLE_EQ(lip.R, Hr());
  EXPECT_DOUBLE_EQ(hole.R, Hr());
  EXPECT_EQ(rim.Op, TOp::StrokeCircle);
  EXPECT_EQ(rim.Color, 0x8A5B2E);
  EXPECT_DOUBLE_EQ(rim.R, Hr() + 0.7);
  EXPECT_DOUBLE_EQ(rim.Width, 1.1);
}

TEST_F(BoardTest, RingsMarkStartGameHoleAndSkunkLines) {
  struct TCase {
    int Target;
    std::set<int> Red, Gold;
  } cases[] = {{121, {91, 61}, {0, 121}}, {61, {31, 1}, {0, 61}}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Target);
    Start(3, false, k.Target);
    Paint();
    const auto holes = Holes();
    const auto rings = g.Find(TOp::StrokeCircle);
    for (int tr = 0; tr < 3; ++tr) {
      std::set<int> red, gold;
      for (const TCall& r : rings) {
        if (std::abs(r.R - (Hr() + 2)) > 1e-9) continue;
        const int j = ScoreAt(holes, tr, r.X, r.Y);
        if (j < 0) continue;
        EXPECT_DOUBLE_EQ(r.Width, 1.4);
        (r.Color == 0xE0584A ? red : gold).insert(j);
        EXPECT_TRUE(r.Color == 0xE0584A || r.Color == 0xD7A23A);
      }
      EXPECT_EQ(red, k.Red) << "track " << tr;
      EXPECT_EQ(gold, k.Gold) << "track " << tr;
    }
  }
}

TEST_F(BoardTest, FrontPegStepsThroughEveryHoleDuringTheGlide) {
  Start(2, false, 121);
  c.Game->Scores[0] = 15;
  c.Game->PrevScores[0] = 10;
  c.Game->Scores[1] = 7;
  c.Game->PrevScores[1] = 3;
  c.ScoreAnimSide = 0;
  c.ScoreAnimFrom = 10;
  c.ScoreAnimTo = 15;
  std::vector<int> visited;
  for (int ms = 0; ms <= 600; ms += 5) {
    c.ScoreAnimMs = ms;
    Paint();
    const auto holes = Holes();
    const auto front = FrontPegs(0);
    ASSERT_EQ(front.size(), 1u);
    const int j = ScoreAt(holes, 0, front[0].X, front[0].Y);
    if (visited.empty() || visited.back() != j) visited.push_back(j);
    if (ms == 275) {
      EXPECT_EQ(j, 12) << "12.5 rounds to the even 12";
    }
    // The back peg stays on the old score; the other side does not move.
    const auto back =
        g.Where([](const TCall& k) { return k.Op == TOp::FillCircle && k.Color == 0xB9B2A2; });
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(ScoreAt(holes, 0, back[0].X, back[0].Y), 10);
    EXPECT_EQ(ScoreAt(holes, 1, back[1].X, back[1].Y), 3);
    const auto other = FrontPegs(1);
    ASSERT_EQ(other.size(), 1u);
    EXPECT_EQ(ScoreAt(holes, 1, other[0].X, other[0].Y), 7);
  }
  EXPECT_EQ(visited, (std::vector<int>{10, 11, 12, 13, 14, 15}));
}

TEST_F(BoardTest, PegsOutsideTheTrackStandInTheEndHolesAndFrontCoversBack) {
  Start(2, false, 121);
  c.Game->Scores[0] = 130;
  c.Game->PrevScores[0] = -3;
  c.Game->Scores[1] = 40;
  c.Game->PrevScores[1] = 40;
  Paint();
  const auto holes = Holes();
  const auto front = FrontPegs(0);
  ASSERT_EQ(front.size(), 1u);
  EXPECT_EQ(ScoreAt(holes, 0, front[0].X, front[0].Y), 121);
  int seen = 0;  // the second back peg is track 1's
  const int backIdx = g.IndexOf([&](const TCall& k) {
    return k.Op == TOp::FillCircle && k.Color == 0xB9B2A2 && ++seen == 2;
  });
  const int frontIdx = g.IndexOf([&](const TCall& k) {
    return k.Op == TOp::FillCircle && k.Color == SideColor(1) && std::abs(k.R - Pr()) < 1e-9;
  });
  ASSERT_GE(backIdx, 0);
  ASSERT_GE(frontIdx, 0);
  EXPECT_LT(backIdx, frontIdx);
  EXPECT_EQ(g.Calls[backIdx].X, g.Calls[frontIdx].X);
  EXPECT_EQ(g.Calls[backIdx].Y, g.Calls[frontIdx].Y);
  EXPECT_DOUBLE_EQ(g.Calls[backIdx].R, 0.9 * Pr());
  // The front peg's light outline follows it.
  const TCall& outline = g.Calls[frontIdx + 1];
  EXPECT_EQ(outline.Op, TOp::StrokeCircle);
  EXPECT_EQ(outline.Color, 0xE9E2D0);
}

TEST_F(BoardTest, DealerWordStandsOnTheDealersTrackOnly) {
  struct TCase {
    int Players;
    bool Teams;
    int Dealer, Track;
  } cases[] = {{2, false, 1, 1}, {3, false, 2, 2}, {4, true, 3, 1}, {4, true, 2, 0}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.Players << " players, dealer " << k.Dealer);
    Start(k.Players, k.Teams, 121);
    c.Game->Dealer = k.Dealer;
    const int n = c.Game->SideCount();
    for (int s = 0; s < n; ++s) c.Game->Scores[s] = 20 + s;
    Paint();
    const auto dealer = g.Where([](const TCall& x) { return x.Text == "dealer"; });
    ASSERT_EQ(dealer.size(), 1u);
    const TPt lp = TrackLabelPos(k.Track, n);
    EXPECT_NEAR(dealer[0].Y, At(lp.X, lp.Y).Y + 9, 1e-9);
    EXPECT_DOUBLE_EQ(dealer[0].Size, 10);
    for (int s = 0; s < n; ++s) {
      const TCall* score = g.Text(std::to_string(20 + s));
      if (s == k.Track) {
        EXPECT_EQ(score, nullptr);
      } else {
        ASSERT_NE(score, nullptr) << "track " << s;
        EXPECT_DOUBLE_EQ(score->Size, 11);
        EXPECT_EQ(score->Color, 0xEBDDBE);
      }
    }
    // A team track carries both partners' names.
    const TCall* you = g.Text(k.Teams ? "You & North" : "You");
    ASSERT_NE(you, nullptr);
    EXPECT_EQ(you->Color, SideColor(0));
  }
}

// Learning mode, two players: each track's chance of winning stands in gold
// right of its score (or of "dealer"), on the same line; the two add to 100.
TEST_F(BoardTest, LearningModeShowsEachSidesChanceBesideItsScore) {
  for (const bool learning : {false, true}) {
    SCOPED_TRACE(learning ? "learning" : "not learning");
    Start(2, false, 121);
    c.ConfigLearning = learning;
    c.Game->Dealer = 1;
    c.Game->Scores[0] = 90;
    c.Game->Scores[1] = 100;
    Paint();
    const auto chances = g.Where([](const TCall& x) {
      return x.Op == TOp::DrawText && x.Text.size() > 2 && x.Text.substr(x.Text.size() - 2) == " %";
    });
    if (!learning) {
      EXPECT_TRUE(chances.empty());
      continue;
    }
    ASSERT_EQ(chances.size(), 2u);
    const TCall* score = g.Text("90");
    const TCall* dealer = g.Text("dealer");
    ASSERT_TRUE(score && dealer);
    EXPECT_EQ(chances[0].Text, c.ChanceText(0));
    EXPECT_EQ(chances[1].Text, c.ChanceText(1));
    EXPECT_DOUBLE_EQ(chances[0].Y, score->Y);
    EXPECT_GT(chances[0].X, score->X);
    EXPECT_DOUBLE_EQ(chances[1].Y, dealer->Y);
    EXPECT_GT(chances[1].X, dealer->X);
    for (const TCall& k : chances) {
      EXPECT_EQ(k.Color, 0xD7A23A);
      EXPECT_FALSE(k.Bold);
    }
    EXPECT_EQ(std::stoi(chances[0].Text) + std::stoi(chances[1].Text), 100);
  }
}

TEST_F(BoardTest, EachTrackIsLabelledWithTheSeatsThatPegOnIt) {
  struct TCase {
    int Players;
    bool Teams;
    std::vector<std::string> Labels;  // by track
  } cases[] = {{2, false, {"You", "Computer"}},
               {3, false, {"You", "West", "East"}},
               {4, false, {"You", "West", "North", "East"}},
               {4, true, {"You & North", "West & East"}}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.Players << " players" << (k.Teams ? ", teams" : ""));
    Start(k.Players, k.Teams, 121);
    Paint();
    const auto names = g.Where([](const TCall& x) { return x.Op == TOp::DrawText && x.Bold; });
    ASSERT_EQ(names.size(), k.Labels.size());
    for (size_t t = 0; t < names.size(); ++t) {
      EXPECT_EQ(names[t].Text, k.Labels[t]);
      EXPECT_EQ(names[t].Color, SideColor(static_cast<int>(t)));
      EXPECT_EQ(names[t].Size, 13) << "fits at its full size on a 1100 px window";
    }
  }
}

// A team game started from the menu: when your partner deals, the play area
// speaks of North's crib and the board's "dealer" stands on your team's track.
class BoardTeams : public test::ControllerTest {};

TEST_F(BoardTeams, PartnersCribAndTheDealerWordAgree) {
  StartMatch(4, true);
  C->Game->Dealer = 2;
  TRecordingGfx g;
  DrawScreen(g, *C);
  EXPECT_NE(g.Text("North's crib"), nullptr);
  const TCall* team = g.Text("You & North");
  const TCall* dealer = g.Text("dealer");
  ASSERT_TRUE(team && dealer);
  EXPECT_DOUBLE_EQ(dealer->Y, team->Y + 16) << "under the name of the dealer's team";
  EXPECT_NE(g.Text("West & East"), nullptr);
}

TEST_F(BoardTest, NamesShrinkThenAreCutToFitANarrowBoardShortOfItsHoles) {
  Start(2, false, 121);
  layout.BoardRect = RectF(10, 10, 300, 200);
  Paint();
  // The first holes stand at 10 + 0.165 * 300 = 59.5 (radius 1.6), the
  // names start at 36.5 clear of the stripe: 59.5 - 1.6 - 5 - 36.5 = 16.4 px
  // of room. The recorder's bold advance is 0.55 per character.
  const TCall* you = g.Text("You");
  ASSERT_NE(you, nullptr);
  EXPECT_DOUBLE_EQ(you->Size, 9);  // 3 * 0.55 * 9 = 14.85 fits, 10 would not
  // "Computer" is too wide even at 7: cut to the room with an ellipsis.
  const auto computer =
      g.Where([](const TCall& k) { return k.Op == TOp::DrawText && k.Bold && k.Text != "You"; });
  ASSERT_EQ(computer.size(), 1u);
  EXPECT_DOUBLE_EQ(computer[0].Size, 7);
  EXPECT_TRUE(computer[0].Text.ends_with("\xE2\x80\xA6")) << computer[0].Text;
  EXPECT_LE(g.TextWidth(computer[0].Text, true, 7), 16.4 + 1e-9);
  // Each label is drawn inside its own clip, reset right after.
  const int youIdx = g.IndexOf([](const TCall& k) { return k.Text == "You"; });
  const TCall& clip = g.Calls[youIdx - 1];
  EXPECT_EQ(clip.Op, TOp::SetClip);
  EXPECT_DOUBLE_EQ(clip.X, 14);
  EXPECT_DOUBLE_EQ(clip.W, 0.165 * 300 - 4);
  EXPECT_DOUBLE_EQ(clip.H, 40);
  EXPECT_EQ(g.Calls[youIdx + 2].Op, TOp::ResetClip);
}

// The names start right of each track's colour stripe, whatever the width.
TEST_F(BoardTest, NamesClearTheSideStripeAtEveryBoardWidth) {
  Start(4, true, 121);
  for (double w : {200.0, 300.0, 420.0, 564.0, 700.0, 750.0, 846.0, 1034.0, 1804.0, 3000.0}) {
    SCOPED_TRACE(w);
    layout.BoardRect = RectF(10, 10, w, 0.3 * w);
    Paint();
    const auto stripes = g.Where([](const TCall& k) {
      return k.Op == TOp::FillRoundRect && k.W == 3.5 && k.Color == SideColor(0);
    });
    ASSERT_EQ(stripes.size(), 1u);
    const double stripeRight = stripes[0].X + stripes[0].W;
    for (const TCall& k : g.Find(TOp::DrawText)) {
      if (k.Text == "skunk" || k.Text == "x2") continue;
      EXPECT_GE(k.X, stripeRight + 2) << k.Text;
    }
    // Each name (a team's may take two lines) fits in its clip and ends
    // short of the first holes, whatever the board's width.
    double firstHole = 1e9;
    for (const TCall& h : Holes()) firstHole = std::min(firstHole, h.X - h.R);
    const TCall* clip = nullptr;
    for (const TCall& k : g.Calls) {
      if (k.Op == TOp::SetClip) clip = &k;
      if (k.Op != TOp::DrawText || !k.Bold) continue;
      ASSERT_NE(clip, nullptr);
      const double width = g.TextWidth(k.Text, true, k.Size);
      EXPECT_LE(k.X + width, clip->X + clip->W + 1e-9) << k.Text;
      EXPECT_LT(k.X + width, firstHole) << k.Text;
    }
    // On the narrowest boards the partners take a line each.
    // Where the team's name will not go on one line, the partners take a
    // line each.
    if (w == 420) {
      EXPECT_EQ(g.Text("You & North"), nullptr);
      EXPECT_NE(g.Text("You &"), nullptr);
      EXPECT_NE(g.Text("North"), nullptr);
    }
  }
}

TEST_F(BoardTest, SkunkMarksOnTheFirstTrackOnly) {
  struct TCase {
    int Target, Skunk, Double;
  } cases[] = {{121, 91, 61}, {61, 31, 1}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Target);
    Start(4, false, k.Target);
    Paint();
    const auto holes = Holes();
    const auto word = g.Where([](const TCall& x) { return x.Text == "skunk"; });
    const auto x2 = g.Where([](const TCall& x) { return x.Text == "x2"; });
    ASSERT_EQ(word.size(), 1u);
    ASSERT_EQ(x2.size(), 1u);
    EXPECT_DOUBLE_EQ(word[0].X, holes[k.Skunk].X);
    EXPECT_DOUBLE_EQ(word[0].Y, holes[k.Skunk].Y - Hr() - 8);
    EXPECT_DOUBLE_EQ(x2[0].X, holes[k.Double].X);
    EXPECT_EQ(word[0].Align, taCenter);
    EXPECT_EQ(word[0].Color, 0xF08A78);
  }
}

TEST_F(BoardTest, SkunkFigureNeedsRoomAboveTheFirstRow) {
  struct TCase {
    double Height;
    bool Figure;
  } cases[] = {{200, true}, {60, false}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.Height);
    Start(2, false, 121);
    layout.BoardRect = RectF(10, 10, 1000, k.Height);
    Paint();
    const auto body =
        g.Where([](const TCall& x) { return x.Op == TOp::FillPolygon && x.Color == BodyColor; });
    EXPECT_EQ(!body.empty(), k.Figure);
    EXPECT_NE(g.Text("skunk"), nullptr);
    if (k.Figure) {
      // It stands on the ground 3 px above the first hole's top edge.
      const double ground = Holes()[0].Y - Hr() - 3;
      const auto legs = g.Where(
          [](const TCall& x) { return x.Op == TOp::FillRoundRect && x.Color == BodyColor; });
      ASSERT_EQ(legs.size(), 4u);
      for (const TCall& leg : legs) EXPECT_NEAR(leg.Y + leg.H, ground, 1e-9);
    }
  }
}

TEST_F(BoardTest, GrooveStaysLeftOfTheRightLimitAndRoundsItsEnds) {
  Start(2, false, 121);
  Paint();
  const double limit = B().X + B().W - 16;
  const auto lines = g.Find(TOp::DrawLine);
  ASSERT_EQ(lines.size(), 2u * 2 * (2 + 14));  // 2 tracks, 2 passes, 2 rows + 14 arc steps
  for (const TCall& l : lines) {
    EXPECT_LE(std::max(l.X, l.X2), limit + 1e-9);
  }
  const double w = 2.6 * Hr();
  EXPECT_DOUBLE_EQ(lines[0].Width, 1.9 * w);
  EXPECT_EQ(lines[0].Color, 0x5A3516);
  EXPECT_DOUBLE_EQ(lines[16].Width, w);
  EXPECT_EQ(lines[16].Color, 0x2F1A0C);
  // The arc ends exactly on the right end of the lower row.
  const auto holes = Holes();
  EXPECT_NEAR(lines[15].X2, holes[61].X, 1e-9);
  EXPECT_NEAR(lines[15].Y2, holes[61].Y, 1e-9);
}

TEST(WoodGrain, StreaksStayInsideTheMarginAndSkipShortOnes) {
  struct TCase {
    TRectF R;
    double Margin;
  } cases[] = {
      {RectF(5, 7, 400, 120), 22}, {RectF(0, 0, 90, 60), 12.5}, {RectF(0, 0, 600, 30), 22}};
  for (const TCase& k : cases) {
    TRecordingGfx g;
    DrawWoodGrain(g, k.R, k.Margin);
    const int rows = std::max(0, static_cast<int>(std::trunc((k.R.H - 2 * k.Margin) / 2.5)));
    EXPECT_LE(g.Calls.size(), static_cast<size_t>(rows));
    for (const TCall& s : g.Calls) {
      ASSERT_EQ(s.Op, TOp::FillRectAlpha);
      EXPECT_GE(s.X, k.R.X + k.Margin);
      EXPECT_LE(s.X + s.W, k.R.X + k.R.W - k.Margin + 1e-9);
      EXPECT_GE(s.Y, k.R.Y + k.Margin);
      EXPECT_LT(s.Y, k.R.Y + k.R.H - k.Margin);
      EXPECT_GE(s.W, 0.55 * 20 - 1e-9);
      EXPECT_GT(s.Alpha, 0.09);
      EXPECT_LT(s.Alpha, 0.31);
    }
  }
  // A band too short for its margins gets no grain at all.
  TRecordingGfx g;
  DrawWoodGrain(g, RectF(0, 0, 500, 40), 22);
  EXPECT_TRUE(g.Calls.empty());
}

TEST(Skunk, FacesItsDirectionAndItsTailRises) {
  struct TCase {
    double Dir, Tail;
    bool TipRightOfBody, TipAboveBase;
  } cases[] = {
      {1, 0, true, false}, {-1, 0, false, false}, {1, 1, true, true}, {-1, 1, false, true}};
  for (const TCase& k : cases) {
    SCOPED_TRACE(::testing::Message() << "dir " << k.Dir << " tail " << k.Tail);
    TRecordingGfx g;
    double tx = 0, ty = 0;
    DrawSkunk(g, false, 500, 300, 1, k.Dir, 0, k.Tail, tx, ty);
    const auto polys =
        g.Where([](const TCall& x) { return x.Op == TOp::FillPolygon && x.Points.size() == 28; });
    ASSERT_EQ(polys.size(), 4u);  // body, back stripe, head, head stripe
    auto centreX = [](const TCall& p) {
      double s = 0;
      for (const TPointF& q : p.Points) s += q.X;
      return s / p.Points.size();
    };
    EXPECT_NEAR(centreX(polys[0]), 500, 1e-9);
    EXPECT_NEAR(centreX(polys[2]), 500 - k.Dir * 52, 1e-9);  // the head leads
    // Ten tail circles; the tip is one step past the last.
    const auto tail =
        g.Where([](const TCall& x) { return x.Op == TOp::FillCircle && x.Color == BodyColor; });
    ASSERT_EQ(tail.size(), 10u);
    const auto cores =
        g.Where([](const TCall& x) { return x.Op == TOp::FillCircle && x.Color == 0xF4F2EA; });
    EXPECT_EQ(cores.size(), 8u + 1);  // eight tail cores and the eye
    EXPECT_NEAR(std::hypot(tx - tail[9].X, ty - tail[9].Y), 6.5, 1e-9);
    EXPECT_EQ(tx > 500, k.TipRightOfBody);
    EXPECT_EQ(ty < tail[0].Y, k.TipAboveBase);
  }
}

// The white core of the tail lies along its middle, over every dark circle
// of the tail, so the stripe is seen from one end of the tail to the other.
TEST(Skunk, TheTailsWhiteCoreIsDrawnOverTheTail) {
  for (double tail : {0.0, 0.25, 1.0}) {
    SCOPED_TRACE(tail);
    TRecordingGfx g;
    double tx = 0, ty = 0;
    DrawSkunk(g, false, 500, 300, 1, 1, 0, tail, tx, ty);
    int cores = 0;
    for (size_t i = 0; i < g.Calls.size(); ++i) {
      const TCall& core = g.Calls[i];
      if (core.Op != TOp::FillCircle || core.Color != 0xF4F2EA || core.R == 3.6) continue;  // eye
      ++cores;
      for (size_t j = i + 1; j < g.Calls.size(); ++j) {
        const TCall& k = g.Calls[j];
        if (k.Op != TOp::FillCircle || k.Color != BodyColor) continue;
        EXPECT_GE(std::hypot(k.X - core.X, k.Y - core.Y), k.R)
            << "a later circle hides core " << cores;
      }
    }
    EXPECT_EQ(cores, 8);
  }
}

TEST(Skunk, OnlyAWalkingSkunkMovesItsLegs) {
  auto legs = [](bool animated, double phase) {
    TRecordingGfx g;
    double tx, ty;
    DrawSkunk(g, animated, 200, 100, 0.5, 1, phase, 0, tx, ty);
    std::vector<double> xs;
    for (const TCall& k : g.Find(TOp::FillRoundRect)) xs.push_back(k.X);
    return xs;
  };
  EXPECT_EQ(legs(false, 0), legs(false, 2.3));
  EXPECT_NE(legs(true, 0), legs(true, 2.3));
  EXPECT_EQ(legs(true, 0).size(), 4u);
}

}  // namespace
}  // namespace pegloft
