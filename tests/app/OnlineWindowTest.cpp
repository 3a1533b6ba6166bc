// The real window against the real pegloft-server on 127.0.0.1: from the
// menu's "Play online", the server typed in the dialog, "Create a room", to
// the room screen with its code painted.
#include <gtest/gtest.h>

#include <QTest>

#include "app/FrmMain.h"
#include "app/QtTestApp.h"
#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"
#include "net/CribClient.h"
#include "online/ServerProcess.h"

namespace pegloft {
namespace {

using testing::AnswerDialogWhenShown;
using testing::PatienceMs;
using testing::RunUntil;

class OnlineWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GT(Server.Port(), 0) << Server.Log();
    w = std::make_unique<TfrmMain>();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    C().ConfigSound = false;
  }
  void TearDown() override { w.reset(); }

  TCribController& C() { return w->Controller(); }
  const TRegion* Region(const std::string& caption) {
    for (int i = 0; i < C().RegionCount; ++i)
      if (C().Regions[i].Caption == caption) return &C().Regions[i];
    return nullptr;
  }
  const TRegion* RegionStarting(const std::string& start) {
    for (int i = 0; i < C().RegionCount; ++i)
      if (C().Regions[i].Caption.rfind(start, 0) == 0) return &C().Regions[i];
    return nullptr;
  }
  void Click(const TRegion* r) {
    ASSERT_NE(r, nullptr);
    const QPoint at(static_cast<int>(r->Rect.X + r->Rect.W / 2),
                    static_cast<int>(r->Rect.Y + r->Rect.H / 2));
    QTest::mouseClick(&w->PaintBox(), Qt::LeftButton, Qt::NoModifier, at);
  }
  // Share of the pixels in a rectangle that are near a colour.
  double ShareNear(const QImage& img, const TRectF& r, int color) {
    int near = 0, all = 0;
    for (int y = static_cast<int>(r.Y); y < r.Y + r.H; ++y) {
      for (int x = static_cast<int>(r.X); x < r.X + r.W; ++x, ++all) {
        const QRgb p = img.pixel(x, y);
        near += std::abs(qRed(p) - (color >> 16)) + std::abs(qGreen(p) - ((color >> 8) & 0xFF)) +
                    std::abs(qBlue(p) - (color & 0xFF)) <
                60;
      }
    }
    return all ? static_cast<double>(near) / all : 0;
  }

  test::TServerProcess Server;
  std::unique_ptr<TfrmMain> w;
};

TEST_F(OnlineWindowTest, PlayOnlineCreateARoomAndSeeItsCode) {
  Click(Region("Play online"));
  ASSERT_EQ(C().Mode, mdOnline);
  EXPECT_TRUE(Region("Server: localhost:8766")) << "the default server is one's own";

  int seen = 0;
  AnswerDialogWhenShown(
      [&](QInputDialog& d) {
        d.setTextValue(QString::fromStdString(Server.Address()));
        d.accept();
      },
      &seen, QStringLiteral("Server (host:port)"));
  Click(RegionStarting("Server: "));
  ASSERT_TRUE(
      RunUntil([&] { return seen == 1 && !QApplication::activeModalWidget(); }, PatienceMs));
  ASSERT_NE(Region("Server: " + Server.Address()), nullptr);

  Click(Region("Create a room"));
  EXPECT_TRUE(w->NetworkTimerActive());
  // The room's seats come in a line of their own, perhaps a poll after the
  // one that enters the room.
  ASSERT_TRUE(RunUntil(
      [&] {
        return C().Client && C().Client->ClientPhase == cpInRoom && Region("Leave") &&
               Region("Seat 1: " + C().PlayerName);
      },
      PatienceMs))
      << C().ClientError() << "\n"
      << Server.Log();
  const std::string code = C().Client->RoomCode;
  ASSERT_FALSE(code.empty());
  // Waiting in the room, the window polls by the controller's clocks (lines
  // wake it sooner), not on a fixed beat.
  EXPECT_TRUE(w->NetworkTimerActive());
  EXPECT_EQ(w->NetworkTimerInterval(), IdlePollMs);
  EXPECT_TRUE(C().Client->IsHost);
  EXPECT_NE(Region("Start the game"), nullptr);

  // The room screen names the code where the window paints it.
  testing::TRecordingGfx drawn;
  DrawScreen(drawn, C());
  const testing::TCall* title = drawn.Text("Room " + code);
  ASSERT_NE(title, nullptr);
  ASSERT_TRUE(RunUntil([&] { return w->PaintCount() > 0; }, PatienceMs));
  w->PaintBox().repaint();
  const QImage shot = w->Bitmap();
  shot.save(QStringLiteral("window-online-room.png"));
  // The text's Y is its middle; the width is a rough guess at half the size
  // per character.
  const double size = title->Size;
  const TRectF text =
      RectF(title->X, title->Y - size * 0.7, size * 0.5 * title->Text.size(), size * 1.4);
  EXPECT_GT(ShareNear(shot, text, ColText), 0.03) << "the code is painted in the text colour";
  EXPECT_GT(ShareNear(shot, RectF(0.55 * C().Layout.Width, 2, 80, 20), ColBackground), 0.95);

  // Leaving the room goes back to the connect screen.
  Click(Region("Leave"));
  EXPECT_EQ(C().Client->ClientPhase, cpIdle);
  EXPECT_NE(Region("Create a room"), nullptr);
  Click(Region("Back"));
  EXPECT_EQ(C().Mode, mdMenu);
}

}  // namespace
}  // namespace pegloft
