// The online screens' message band never lies under a button: on every
// online screen, with the most buttons each can have, in landscape and
// portrait.
#include "OnlineFixture.h"

namespace pegloft::test {
namespace {

class OnlineLayoutTest : public OnlineTest {
 protected:
  // Checks the current screen's message band against the window and then against each region's
  // rectangle. Call it after every change of screen, since it reads the controller's layout as it
  // stands.
  void ExpectClear(const std::string& screen) {
    SCOPED_TRACE(screen);
    const TRectF& m = C->MessageRect;
    const double w = C->Layout.Width, h = C->Layout.Height;
    EXPECT_GE(m.X, 0);
    EXPECT_LE(m.X + m.W, w);
    // The second bound is the larger once the height passes 400, so it decides at all three sizes:
    // at 760 the band must start at 101.2 or lower, not 94.
    EXPECT_GE(m.Y, std::max(0.1 * h + 18, 0.12 * h + 10)) << "below the headings";
    EXPECT_LE(m.Y + m.H, h);
    EXPECT_GE(m.H, 3 * MessageLineStep) << "three lines";
    EXPECT_GE(m.W, 0.45 * w);
    for (int i = 0; i < C->RegionCount; ++i) {
      const TRectF& r = C->Regions[i].Rect;
      // One separating side is enough, and edges that just touch count as apart.
      const bool apart =
          r.X + r.W <= m.X || m.X + m.W <= r.X || r.Y + r.H <= m.Y || m.Y + m.H <= r.Y;
      EXPECT_TRUE(apart) << "under " << C->Regions[i].Caption;
    }
  }
};

TEST_F(OnlineLayoutTest, TheMessageBandIsClearOfEveryRegion) {
  for (const auto& [w, h] : {std::pair{1100, 760}, std::pair{1920, 1080}, std::pair{600, 900}}) {
    SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
    // Written before Restart, because the new controller reads the kept seat from this file when
    // it starts.
    WriteOnlineIni("[rejoin]\ncode=QX7P\ntoken=t\n");
    Restart(w, h);
    ExpectClear("the offer of a kept seat");
    ClickCaption("Forget it");
    ExpectClear("connecting");

    ClickCaption("List open rooms");
    Accept();
    Server("ok");
    Server("rooms 8");
    for (int k = 0; k < 8; ++k) Server("rl R" + std::to_string(k) + " lobby 4 1 0 0 Ann");
    ExpectClear("eight open rooms");
    EXPECT_TRUE(FindCaption("R0 (1/4)"));
    for (int i = 0; i < C->RegionCount; ++i)
      EXPECT_LE(C->Regions[i].Rect.Y + C->Regions[i].Rect.H, h) << "on the screen";

    // EnterRoom begins by clicking "Play online", so the room list has to be left first.
    ClickCaption("Back");
    EnterRoom(0, true);
    Server("lobby 4 1 3 1 120 1 lobby +Player +Bob +Cy +Di 0");
    // A complaint gives the band text to show while the host's buttons are all there.
    Server("err Seat 2 is taken.");
    ExpectClear("the host's room with every setting");
    Server("room QX7P 1 0 tok1");
    ExpectClear("a guest's room");
    Server("lobby 4 1 3 1 120 1 over +Player +Bob +Cy +Di 0");
    ExpectClear("a finished game's room");

    // Back to seat 0 as host: PlayOut echoes our moves for seat 0 and plays seat 1 as the
    // computer.
    Server("room QX7P 0 1 tok0");
    Server("lobby 2 0 0 1 0 0 playing +Player +Bob # # 0");
    StartGame(77);
    PlayOut();
    Server("lobby 2 0 0 1 0 0 over +Player +Bob # # 0");
    ClickCaption("Room");
    ClickCaption("Chat");
    ExpectClear("the room after a game, with the chat open");
    ClickCaption("Leave");
  }
}

}  // namespace
}  // namespace pegloft::test
