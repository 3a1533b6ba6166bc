// The online screens and the chat on the table, drawn from a controller
// whose client talks to a link with no network.
#include <gtest/gtest.h>

#include "core/CribController.h"
#include "gfx/CribRender.h"
#include "gfx/RecordingGfx.h"
#include "net/CribClient.h"
#include "net/FakeLink.h"

namespace pegloft {
namespace {

using testing::TOp;
using testing::TRecordingGfx;

// Drives a controller through scripted server lines and checks what DrawScreen records. Each
// helper builds on the one before: SetUp opens the online screen, InRoom creates a room, InGame
// starts a match from it. Tests feed lines with Server, which the controller reads from the shared
// state S, then call Draw and look up texts, colours and positions in the recording.
class OnlineScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed before any online action, so that the link the controller asks for is the fake
    // one, tied to S.
    C.OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
      return std::make_unique<test::TFakeLink>(S);
    };
    C.Resize(1100, 760);
    C.DoAction(acGoOnline, -1, 0);
  }
  void Server(const std::string& line) {
    S.Incoming.push_back(line);
    // Polling at once means the line has been taken in by the time a test draws.
    C.PollNetwork(50);
  }
  void InRoom() {
    C.DoAction(acCreate, -1, 0);
    // The link opens only after the create action, and a poll lets the client notice it before the
    // first reply arrives.
    S.Transport = lsOpen;
    C.PollNetwork(50);
    Server("ok");
    Server("room QX7P 0 1 tok");
    Server("lobby 2 0 0 1 0 0 lobby +Player +Bob # # 0");
  }
  void InGame() {
    InRoom();
    Server("start 77 2 0 0 1 0");
    // The hash comes from a second game built here, so its seed 77, two players and no teams must
    // match the start line above.
    Server("live " + std::to_string([] {
             TCribGame g;
             g.NewGame(2, false, 121, 77);
             return g.StateHash();
           }()));
    ASSERT_EQ(C.Mode, mdPlaying);
    ASSERT_TRUE(C.CanChat());
  }
  TRecordingGfx Draw() {
    TRecordingGfx g;
    DrawScreen(g, C);
    return g;
  }

  // Declared before C and so destroyed after it: the link made for C works on this state.
  test::TFakeLink::TShared S;
  TCribController C;
};

TEST_F(OnlineScreenTest, ConnectingThenTheRoomCodeAndErrors) {
  TRecordingGfx g = Draw();
  ASSERT_NE(g.Text("Play online"), nullptr);
  EXPECT_EQ(g.Text("Play online")->Color, ColGold);
  EXPECT_EQ(g.Text("Connecting..."), nullptr);
  C.DoAction(acCreate, -1, 0);
  g = Draw();
  EXPECT_NE(g.Text("Connecting..."), nullptr);
  // A refusal while connecting: the error line and "Connecting..." both.
  S.Transport = lsOpen;
  C.PollNetwork(50);
  Server("err The server is full.");
  // Set by hand so that the waiting text and the refusal are both due in one paint.
  C.Client->AwaitingReply = true;
  g = Draw();
  EXPECT_NE(g.Text("Connecting..."), nullptr);
  ASSERT_NE(g.Text("The server is full."), nullptr);
  EXPECT_EQ(g.Text("The server is full.")->Color, ColRed);
  // Written into the controller's message band, first line first.
  const TRectF& band = C.MessageRect;
  EXPECT_DOUBLE_EQ(g.Text("The server is full.")->X, band.X);
  // A text's Y is its middle line, so the first line sits half a step below the band's top.
  EXPECT_DOUBLE_EQ(g.Text("The server is full.")->Y, band.Y + MessageLineStep / 2);
  Server("ok");
  Server("room QX7P 0 1 tok");
  g = Draw();
  ASSERT_NE(g.Text("Room QX7P"), nullptr);
  EXPECT_DOUBLE_EQ(g.Text("Room QX7P")->X, 0.55 * 1100);
  EXPECT_EQ(g.Text("Connecting..."), nullptr);
  EXPECT_NE(g.Text("Start the game"), nullptr) << "the regions are drawn";
}

TEST_F(OnlineScreenTest, ChatDotOnlyWhileThePanelIsClosed) {
  InGame();
  // Counts red filled circles on the whole screen, so any other one drawn there would break these
  // checks.
  const auto dots = [](const TRecordingGfx& r) {
    return r.Where([](const auto& k) { return k.Op == TOp::FillCircle && k.Color == ColRed; });
  };
  TRecordingGfx g = Draw();
  EXPECT_TRUE(dots(g).empty()) << "nothing unread yet";
  Server("chat 1 Bob hi");
  g = Draw();
  const auto dot = dots(g);
  ASSERT_EQ(dot.size(), 1u);
  const TRectF& k = C.Layout.CornerRect;
  EXPECT_DOUBLE_EQ(dot[0].X, k.X + k.W - 6);
  EXPECT_DOUBLE_EQ(dot[0].Y, k.Y + 6);
  // On top of the chat button, which covers the whole corner.
  const int button =
      g.IndexOf([](const auto& k) { return k.Op == TOp::DrawText && k.Text == "Chat"; });
  // Calls are recorded in paint order, so a higher index means drawn later and on top.
  const int drawn =
      g.IndexOf([](const auto& k) { return k.Op == TOp::FillCircle && k.Color == ColRed; });
  ASSERT_GE(button, 0);
  EXPECT_GT(drawn, button);
  C.DoAction(acChatOpen, -1, 0);
  g = Draw();
  EXPECT_TRUE(dots(g).empty());
  EXPECT_NE(g.Text("Bob: hi"), nullptr);
  EXPECT_NE(g.Text("Chat"), nullptr);
}

TEST_F(OnlineScreenTest, TheNewestLinesThatFitInTheirColours) {
  InGame();
  C.DoAction(acChatOpen, -1, 0);
  // A notice, a spectator and a player in turn.
  const int seats[3] = {-2, -1, 1};
  for (int i = 0; i < 24; ++i) C.AddChatLine(seats[i % 3], "N", "line " + std::to_string(i));
  // At 1100 x 760 the panel is 516.8 high: (516.8 - 290) / 16 gives 14 lines.
  TRecordingGfx g = Draw();
  const double lh = C.Layout.PanelRect.H - 36 - 240 - 14;
  const int fit = static_cast<int>(lh * 0.0625);
  ASSERT_EQ(fit, 14);
  int shown = 0;
  for (int i = 0; i < 24; ++i) {
    const TChatLine& l = C.ChatLines[i];
    const std::string text = l.Seat == -2   ? l.Text
                             : l.Seat == -1 ? "(watching) N: " + l.Text
                                            : "N: " + l.Text;
    const testing::TCall* call = g.Text(text);
    if (i < 24 - fit) {
      EXPECT_EQ(call, nullptr) << i;
      continue;
    }
    ASSERT_NE(call, nullptr) << i;
    EXPECT_EQ(call->Color, l.Seat < 0 ? ColGrey : ColText);
    EXPECT_DOUBLE_EQ(call->Y, C.Layout.PanelRect.Y + 46 + 16 * (i - (24 - fit)));
    ++shown;
  }
  EXPECT_EQ(shown, fit);
  const TRectF& p = C.Layout.PanelRect;
  const auto clips = g.Where([&](const testing::TCall& k) {
    return k.Op == TOp::SetClip && k.X == p.X + 4 && k.Y == p.Y + 30;
  });
  ASSERT_EQ(clips.size(), 1u);
  // The clip runs from 30 to 260.8 below the panel's top, which takes in the last line's middle at
  // 254.
  EXPECT_DOUBLE_EQ(clips[0].H, lh + 4);

  // A panel shorter than 306 pixels has no room for a line.
  C.Resize(1100, 440);
  g = Draw();
  // Searches for a part of the text, since notices, spectators and players each put something
  // different before "line ".
  EXPECT_TRUE(g.Where([](const testing::TCall& k) {
                 return k.Op == TOp::DrawText && k.Text.find("line ") != std::string::npos;
               }).empty());
}

TEST_F(OnlineScreenTest, BlockModeShowsTheHintAndNoLines) {
  InGame();
  C.DoAction(acChatOpen, -1, 0);
  // Added before block mode is switched on, so the missing line below is due to the mode and not
  // to an empty chat.
  C.AddChatLine(1, "Bob", "hello");
  C.DoAction(acChatBlock, -1, 0);
  TRecordingGfx g = Draw();
  EXPECT_NE(g.Text("Block"), nullptr);
  EXPECT_EQ(g.Text("Bob: hello"), nullptr);
  const auto hint = g.Where([](const auto& k) {
    // Matches only the start of the hint, leaving the rest of its wording free to change.
    return k.Op == TOp::DrawText && k.Text.rfind("Tap a name to block", 0) == 0;
  });
  ASSERT_EQ(hint.size(), 1u);
  EXPECT_EQ(hint[0].Color, ColGrey);
  EXPECT_NE(g.Text("Bob"), nullptr) << "the candidate's button";
}

}  // namespace
}  // namespace pegloft
