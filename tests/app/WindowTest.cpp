// The main window on Qt's offscreen platform: input, timers, dialogs, the
// clipboard, and one whole round of play through the real window.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QTest>
#include <cmath>
#include <functional>

#include "app/FrmMain.h"
#include "app/QtTestApp.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "sound/CribSound.h"

namespace pegloft {
namespace {

using testing::PatienceMs;
using testing::RunEventLoop;
using testing::RunUntil;

class WindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<TfrmMain> w;

  void SetUp() override {
    w = std::make_unique<TfrmMain>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    C().ConfigSound = false;  // no audio players from the tests
    ASSERT_TRUE(RunUntil([&] { return w->PaintCount() > 0; }, PatienceMs));
  }
  void TearDown() override { w.reset(); }

  TCribController& C() { return w->Controller(); }
  const TRegion* Region(const std::function<bool(const TRegion&)>& pred) {
    for (int i = 0; i < C().RegionCount; ++i) {
      if (pred(C().Regions[i])) return &C().Regions[i];
    }
    return nullptr;
  }
  const TRegion* Region(TAction action) {
    return Region([action](const TRegion& r) { return r.Action == action; });
  }
  QPoint Centre(const TRegion& r) {
    return QPoint(static_cast<int>(r.Rect.X + r.Rect.W / 2),
                  static_cast<int>(r.Rect.Y + r.Rect.H / 2));
  }
  void Click(const TRegion* r, Qt::MouseButton button = Qt::LeftButton) {
    ASSERT_NE(r, nullptr);
    QTest::mouseClick(&w->PaintBox(), button, Qt::NoModifier, Centre(*r));
  }
  void StartMatch() {
    Click(Region(acMenuStart));
    ASSERT_EQ(C().Mode, mdPlaying);
  }
  bool Idle() { return !w->FrameTimerActive() && !w->NetworkTimerActive(); }
};

TEST_F(WindowTest, CreatedAtItsSizeWithCaptionIconAndMenu) {
  EXPECT_EQ(w->windowTitle(), "Pegloft");
  EXPECT_EQ(w->PaintBox().size(), QSize(1100, 760));
  EXPECT_EQ(C().Layout.Width, 1100);
  EXPECT_EQ(C().Layout.Height, 760);
  EXPECT_EQ(C().Mode, mdMenu);
  EXPECT_EQ(w->Bitmap().size(), QSize(1100, 760));
  // The embedded icon with all its sizes, not the toolkit's default.
  const QList<QSize> sizes = w->windowIcon().availableSizes();
  for (int s : {16, 24, 32, 48, 64}) EXPECT_TRUE(sizes.contains(QSize(s, s))) << s;
  // Without a link factory the menu offers no online game.
  EXPECT_EQ(Region(acGoOnline), nullptr);
  EXPECT_NE(Region(acMenuCampaign), nullptr);
  EXPECT_TRUE(Idle());
}

TEST_F(WindowTest, LeftClicksActRightClicksDoNot) {
  Click(Region(acMenuStart), Qt::RightButton);
  EXPECT_EQ(C().Mode, mdMenu);
  Click(Region(acMenuStart), Qt::MiddleButton);
  EXPECT_EQ(C().Mode, mdMenu);
  Click(Region(acMenuStart));
  EXPECT_EQ(C().Mode, mdPlaying);
}

TEST_F(WindowTest, KeysReachTheControllerUnlessCtrlOrAltIsHeld) {
  QTest::keyClick(w.get(), Qt::Key_M, Qt::ShiftModifier);
  QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(w.get(), Qt::Key_B, Qt::AltModifier);
  QTest::keyClick(w.get(), Qt::Key_F1);
  QTest::keyClick(w.get(), Qt::Key_R);
  EXPECT_EQ(C().CheatBuffer, "mr");

  // A named key is consumed; any other key is left to the toolkit.
  QKeyEvent named(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier, "q");
  QKeyEvent other(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QKeyEvent held(QEvent::KeyPress, Qt::Key_1, Qt::AltModifier);
  QApplication::sendEvent(w.get(), &named);
  QApplication::sendEvent(w.get(), &other);
  QApplication::sendEvent(w.get(), &held);
  EXPECT_TRUE(named.isAccepted());
  EXPECT_FALSE(other.isAccepted());
  EXPECT_FALSE(held.isAccepted());

  StartMatch();
  QTest::keyClick(w.get(), Qt::Key_Escape, Qt::ControlModifier);
  EXPECT_EQ(C().Mode, mdPlaying);
  QTest::keyClick(w.get(), Qt::Key_Escape);
  EXPECT_EQ(C().Mode, mdMenu);
}

TEST_F(WindowTest, ResizeReachesTheControllerAndTheNextPaintResizesTheBitmap) {
  w->resize(600, 900);
  EXPECT_EQ(C().Layout.Width, 600);
  EXPECT_EQ(C().Layout.Height, 900);
  EXPECT_TRUE(C().Layout.Portrait);
  ASSERT_TRUE(RunUntil([&] { return w->Bitmap().size() == QSize(600, 900); }, PatienceMs));
}

// Only what the window decides is asserted: the timer starts, ticks, stops
// and starts again. How many ticks fit into the banner depends on how busy
// the machine is, so no count per second of wall-clock time is checked.
TEST_F(WindowTest, FrameTimerRunsOnlyWhileSomethingMovesAndIdleCostsNothing) {
  EXPECT_TRUE(Idle());
  const auto ticksBefore = w->TickCount();
  StartMatch();
  EXPECT_TRUE(w->FrameTimerActive());  // the deal banner runs
  EXPECT_FALSE(C().DealBannerText().empty());
  // The banner ends; then the table waits for our discard.
  ASSERT_TRUE(RunUntil([&] { return !w->FrameTimerActive(); }, PatienceMs));
  EXPECT_FALSE(C().IsAnimating());
  EXPECT_FALSE(w->NetworkTimerActive());
  EXPECT_GT(w->TickCount(), ticksBefore);  // the banner ended through ticks
  EXPECT_TRUE(C().DealBannerText().empty());
  // Paint what the last tick asked for now, so nothing is left pending.
  w->PaintBox().repaint();

  const auto paints = w->PaintCount();
  const auto ticks = w->TickCount();
  RunEventLoop(600);
  EXPECT_EQ(w->PaintCount(), paints);
  EXPECT_EQ(w->TickCount(), ticks);

  // Choosing a card repaints but moves nothing.
  const TRegion* card = Region([](const TRegion& r) { return r.Kind == rkCard; });
  ASSERT_NE(card, nullptr);
  const int first = card->Index;
  Click(card);
  EXPECT_EQ(C().Sel1, first);
  EXPECT_FALSE(w->FrameTimerActive());
  EXPECT_TRUE(RunUntil([&] { return w->PaintCount() > paints; }, PatienceMs));

  // Our discard makes the computer due: the timer starts again and its ticks
  // bring the computer's discard.
  Click(Region([first](const TRegion& r) { return r.Kind == rkCard && r.Index != first; }));
  Click(Region(acDiscardConfirm));
  EXPECT_TRUE(C().Game->Discarded[0]);
  EXPECT_TRUE(w->FrameTimerActive());
  ASSERT_TRUE(RunUntil([&] { return C().Game->Discarded[1]; }, PatienceMs));
  EXPECT_GT(w->TickCount(), ticks);
}

// Answers the input dialog when it appears inside its own modal loop.
// Answers the next input dialog that opens; with a prompt, only a dialog that
// asks it (a dialog just accepted can still be the active one for a moment).
void AnswerDialogWhenShown(const std::function<void(QInputDialog&)>& answer, int* seen,
                           const QString& prompt = QString()) {
  auto* poll = new QTimer(qApp);
  poll->setInterval(10);
  QObject::connect(poll, &QTimer::timeout, [poll, answer, seen, prompt] {
    auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
    if (!dialog || !dialog->isVisible()) return;
    if (!prompt.isEmpty() && dialog->labelText() != prompt) return;
    ++*seen;
    poll->stop();
    poll->deleteLater();
    answer(*dialog);
  });
  poll->start();
}

TEST_F(WindowTest, TextRequestOpensTheDialogLaterAndAnswersWithItsTag) {
  int seen = 0;
  C().OnAskText(1, "Your name", "Bob");
  // Never inside the controller's call: the dialog comes from a queued call.
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  std::string prompt, initial, caption;
  AnswerDialogWhenShown(
      [&](QInputDialog& d) {
        prompt = d.labelText().toStdString();
        initial = d.textValue().toStdString();
        caption = d.windowTitle().toStdString();
        d.setTextValue("  Ann  ");
        d.accept();
      },
      &seen);
  ASSERT_TRUE(
      RunUntil([&] { return seen == 1 && !QApplication::activeModalWidget(); }, PatienceMs));
  EXPECT_EQ(prompt, "Your name");
  EXPECT_EQ(initial, "Bob");
  EXPECT_EQ(caption, "Pegloft");
  EXPECT_EQ(C().PlayerName, "Ann");  // answered with tag 1: a sanitised name

  // A cancelled dialog gives no answer.
  C().OnAskText(1, "Your name", "Ann");
  AnswerDialogWhenShown([](QInputDialog& d) { d.reject(); }, &seen);
  ASSERT_TRUE(
      RunUntil([&] { return seen == 2 && !QApplication::activeModalWidget(); }, PatienceMs));
  EXPECT_EQ(C().PlayerName, "Ann");
}

TEST_F(WindowTest, SecondRequestBeforeTheDialogOpensReplacesTheFirst) {
  int seen = 0;
  C().OnAskText(1, "Your name", "Bob");
  C().OnAskText(2, "Server (host:port)", "example.org:8766");
  std::string prompt;
  AnswerDialogWhenShown(
      [&](QInputDialog& d) {
        prompt = d.labelText().toStdString();
        d.setTextValue("play.example.org:8766");
        d.accept();
      },
      &seen);
  ASSERT_TRUE(
      RunUntil([&] { return seen == 1 && !QApplication::activeModalWidget(); }, PatienceMs));
  RunEventLoop(200);  // a second dialog would show up now
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  EXPECT_EQ(prompt, "Server (host:port)");
  EXPECT_EQ(C().ServerText, "play.example.org:8766");
  EXPECT_NE(C().PlayerName, "Bob");
}

TEST_F(WindowTest, RequestWhileTheDialogIsOpenWaitsItsTurnAndTakesNoOtherAnswer) {
  int seen = 0;
  const std::string server = C().ServerText;
  std::string name, prompt;
  C().OnAskText(1, "Your name", "Bob");
  // While the name dialog is up, its event loop delivers a server question.
  AnswerDialogWhenShown(
      [&](QInputDialog& d) {
        C().OnAskText(2, "Server (host:port)", "example.org:8766");
        d.setTextValue("Ann");
        d.accept();
        // The server question opens once the name dialog has closed.
        AnswerDialogWhenShown(
            [&](QInputDialog& next) {
              name = C().PlayerName;
              prompt = next.labelText().toStdString();
              EXPECT_EQ(C().ServerText, server);  // the name was not taken for a server
              next.setTextValue("play.example.org:8766");
              next.accept();
            },
            &seen, "Server (host:port)");
      },
      &seen);
  ASSERT_TRUE(
      RunUntil([&] { return seen == 2 && !QApplication::activeModalWidget(); }, PatienceMs));
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(prompt, "Server (host:port)");
  EXPECT_EQ(C().ServerText, "play.example.org:8766");
  EXPECT_EQ(C().PlayerName, "Ann");
}

TEST_F(WindowTest, CopyTextGoesToTheClipboard) {
  C().OnCopyText("Join my Pegloft room: ABCD");
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "Join my Pegloft room: ABCD");
}

TEST_F(WindowTest, FirstSoundInstallsTheResourceLoaderOnlyWhenNoneIsSet) {
  EXPECT_EQ(LoadSoundResource("deal.wav"), "");  // no recordings are embedded
  EXPECT_EQ(LoadSoundResource(""), "");
  SetSoundLoader(nullptr);
  C().OnSound(snCard);
  ASSERT_TRUE(static_cast<bool>(SoundLoader()));
  EXPECT_EQ(SoundLoader()("card.wav"), "");

  SetSoundLoader([](const std::string& name) { return "mine:" + name; });
  C().OnSound(snCut);
  EXPECT_EQ(SoundLoader()("cut.wav"), "mine:cut.wav");
  SetSoundLoader(nullptr);
}

// ---------------------------------------------------------------- end to end

// Whether a pixel is close to a palette colour.
bool Near(QRgb p, int color, int tolerance = 6) {
  return std::abs(qRed(p) - ((color >> 16) & 255)) <= tolerance &&
         std::abs(qGreen(p) - ((color >> 8) & 255)) <= tolerance &&
         std::abs(qBlue(p) - (color & 255)) <= tolerance;
}

double MeanLuminance(const QImage& img, const TRectF& r) {
  double sum = 0;
  int n = 0;
  for (int y = static_cast<int>(r.Y) + 4; y < static_cast<int>(r.Y + r.H) - 4; y += 2) {
    for (int x = static_cast<int>(r.X) + 4; x < static_cast<int>(r.X + r.W) - 4; x += 2) {
      sum += qGray(img.pixel(x, y));
      ++n;
    }
  }
  return n ? sum / n : 0;
}

// Share of sample points along a horizontal line that show the colour.
double ShareNear(const QImage& img, double x0, double x1, double y, int color) {
  int hits = 0, n = 0;
  for (int x = static_cast<int>(x0); x < static_cast<int>(x1); x += 3, ++n) {
    if (Near(img.pixel(x, static_cast<int>(y)), color)) ++hits;
  }
  return n ? static_cast<double>(hits) / n : 0;
}

TEST_F(WindowTest, PlayARoundWithTheMouseAndCompareTheTableWithItsLayout) {
  StartMatch();
  // Choose two cards and put them in the crib, all by mouse.
  std::vector<const TRegion*> cards;
  for (int i = 0; i < C().RegionCount; ++i) {
    if (C().Regions[i].Kind == rkCard) cards.push_back(&C().Regions[i]);
  }
  ASSERT_EQ(cards.size(), 6u);
  const int first = cards[1]->Index, second = cards[4]->Index;
  Click(cards[1]);
  Click(Region([](const TRegion& r) { return r.Kind == rkCard && r.Index == 4; }));
  EXPECT_EQ(C().Sel1, first);
  EXPECT_EQ(C().Sel2, second);
  const TRegion* confirm = Region(acDiscardConfirm);
  ASSERT_NE(confirm, nullptr);
  EXPECT_EQ(confirm->Caption, "Put in " + C().DealerPossessive() + " crib");
  Click(confirm);
  EXPECT_TRUE(C().Game->Discarded[0]);
  EXPECT_EQ(C().Game->HandCount[0], 4);

  // Let the computer move; cut the deck when it is ours to cut, until the play
  // waits for us with nothing moving.
  const bool settled = RunUntil(
      [&] {
        if (const TRegion* cut = Region(acCut)) Click(cut);
        const TCribGame& g = *C().Game;
        return g.Phase == phPlay && g.WhoseTurn() == 0 && !w->FrameTimerActive();
      },
      PatienceMs);
  ASSERT_TRUE(settled) << "phase " << C().Game->Phase;
  ASSERT_TRUE(RunUntil([&] { return w->PaintCount() > 0; }, PatienceMs));
  w->PaintBox().repaint();
  const QImage shot = w->Bitmap();
  shot.save(QStringLiteral("window-table.png"));

  const TCribLayout& l = C().Layout;
  const TCribGame& g = *C().Game;
  EXPECT_GE(C().LogCount, 2);  // our discard and the computer's at least
  EXPECT_EQ(C().Log[0], "You put two cards in the crib.");

  // The layout the screenshot must show, checked with a tolerance: panel and
  // background colours along strips that nothing else covers, and cards (light
  // faces) exactly where the hand and the starter belong.
  const TRectF& p = l.PlayRect;
  const TRectF& lg = l.LogRect;
  EXPECT_GT(ShareNear(shot, 2, l.Width - 2, l.BoardRect.Y - 12, ColBackground), 0.95);
  EXPECT_GT(ShareNear(shot, p.X + 12, p.X + p.W - 12, p.Y + p.H - 3, ColPlayArea), 0.95);
  EXPECT_GT(ShareNear(shot, lg.X + 12, lg.X + lg.W - 12, lg.Y + lg.H - 5, ColPanel), 0.95);
  EXPECT_GT(ShareNear(shot, lg.X + lg.W + 3, p.X - 3, p.Y + p.H / 2, ColBackground), 0.95);

  const int n = g.HandCount[0];
  ASSERT_GT(n, 0);
  const double pitch = l.CardW + l.CardGap;
  const double x0 = l.HandRect.X + (l.HandRect.W - pitch * n) / 2;
  for (int i = 0; i < n; ++i) {
    const TRectF card = RectF(x0 + i * pitch, l.HandRect.Y, l.CardW, l.CardH);
    EXPECT_GT(MeanLuminance(shot, card), 90) << "hand card " << i;
    // The gap after each card is background.
    const QRgb gap = shot.pixel(static_cast<int>(card.X + card.W + l.CardGap / 2),
                                static_cast<int>(card.Y + card.H / 2));
    EXPECT_TRUE(Near(gap, ColBackground)) << "gap " << i;
  }
  // Left and right of the hand there is no card.
  EXPECT_LT(MeanLuminance(shot, RectF(l.HandRect.X, l.HandRect.Y, x0 - l.HandRect.X - 6, l.CardH)),
            40);
  const TRectF& d = l.DeckRect;
  EXPECT_GT(MeanLuminance(shot, RectF(d.X, d.Y, std::min(d.W, l.CardW), std::min(d.H, l.CardH))),
            90);  // the starter
  // The count in gold at the right end of the play area.
  bool gold = false;
  for (int y = static_cast<int>(p.Y + p.H / 2 - 20); y < p.Y + p.H / 2 + 10 && !gold; ++y) {
    for (int x = static_cast<int>(d.X - 60); x < d.X - 14 && !gold; ++x) {
      gold = Near(shot.pixel(x, y), ColGold, 40);
    }
  }
  EXPECT_TRUE(gold);
}

}  // namespace
}  // namespace pegloft
