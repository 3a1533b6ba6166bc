// What the online table and screens tell: a complaint of the server for a
// few seconds only, a game that cannot go on until the player leaves, who
// is away and for how long, a server gone quiet, and the computers' names.
#include "OnlineFixture.h"

namespace pegloft::test {
namespace {

using OnlineNoticeTest = OnlineTest;

const char* const TooFast = "You are chatting too fast: wait a few seconds.";

TEST_F(OnlineNoticeTest, AComplaintShowsForAWhileOrUntilTheNextGoodMove) {
  EnterRoom(0);
  StartGame(77);
  Server(std::string("err ") + TooFast);
  EXPECT_EQ(C->Notice, TooFast);
  C->PollNetwork(static_cast<int>(ComplaintTime) - 1);
  EXPECT_EQ(C->Notice, TooFast);
  const int changes = Changes;
  C->PollNetwork(1);
  EXPECT_TRUE(C->Notice.empty());
  EXPECT_TRUE(C->ClientError().empty());
  EXPECT_GT(Changes, changes) << "the table is drawn again without it";
  EXPECT_EQ(C->Client->ClientPhase, cpInRoom) << "a complaint costs no seat";

  // The server takes our next move: the complaint is over at once.
  Server("err You are sending too much too fast: slow down.");
  ASSERT_FALSE(C->Notice.empty());
  Click(acCard, 0);
  Click(acCard, 1);
  Click(acDiscardConfirm);
  Echo(0);
  EXPECT_TRUE(C->Notice.empty());
}

TEST_F(OnlineNoticeTest, ARefusedSeatOnTheRoomScreenGoesAwayToo) {
  EnterRoom(0);
  ClickCaption("Seat 2: Bob");
  Server("err Seat 2 is taken.");
  EXPECT_EQ(C->OnlineMessage(), "Seat 2 is taken.");
  C->PollNetwork(static_cast<int>(ComplaintTime));
  EXPECT_EQ(C->OnlineMessage(), "");
}

// Out of step, replaced by another window, or the connection gone for good:
// the notice stays through time, complaints and even a new "start".
TEST_F(OnlineNoticeTest, AGameThatCannotGoOnKeepsItsNoticeUntilLeave) {
  EnterRoom(0);
  StartGame(77);
  Server("replaced");
  const std::string replaced =
      "This game was opened in another window, which has taken over your seat.";
  EXPECT_EQ(C->Notice, replaced);
  Server("err You are chatting too fast: wait a few seconds.");
  C->PollNetwork(static_cast<int>(ComplaintTime) * 2);
  StartGame(78);
  EXPECT_EQ(C->Notice, replaced);
  EXPECT_TRUE(FindCaption("Leave the table"));
  ClickCaption("Leave the table");
  EXPECT_TRUE(C->Notice.empty());
}

TEST_F(OnlineNoticeTest, WhoIsAwayIsToldWithHowLong) {
  EnterRoom(0);
  Server("lobby 4 0 0 1 0 0 lobby +Player +Bob +Cy _ 0");
  StartGame(77, 4);
  EXPECT_EQ(C->PresenceText(), "");
  Server("lobby 4 0 0 1 0 0 playing +Player ~Bob +Cy _ 0");
  EXPECT_EQ(C->PresenceText(),
            "Bob has left the table; waiting for them to come back (away 0:00).");
  const int changes = Changes;
  for (int s = 0; s < 61; ++s) {
    if (s % 20 == 0) S.Incoming.push_back("pong");  // the server answers its pings
    C->PollNetwork(1000);
  }
  EXPECT_EQ(C->PresenceText(),
            "Bob has left the table; waiting for them to come back (away 1:01).");
  EXPECT_GT(Changes, changes) << "the clock on the table moves on";
  Server("lobby 4 0 0 1 0 0 playing +Player ~Bob ~Cy _ 0");
  C->PollNetwork(1000);
  EXPECT_EQ(C->PresenceText(),
            "Bob and Cy have left the table; waiting for them to come back (away 1:02).");
  Server("lobby 4 0 0 1 0 0 playing +Player +Bob +Cy _ 0");
  EXPECT_EQ(C->PresenceText(), "");
  // Our own seat is never away to ourselves.
  Server("lobby 4 0 0 1 0 0 playing ~Player +Bob +Cy _ 0");
  EXPECT_EQ(C->PresenceText(), "");
}

// The server answers every keep-alive, so 50 s without a line is a server
// that no longer answers; any line ends the notice.
TEST_F(OnlineNoticeTest, AQuietServerIsTold) {
  EnterRoom(0);
  StartGame(77);
  C->PollNetwork(SilentLimitMs);
  EXPECT_EQ(C->PresenceText(), "");
  C->PollNetwork(1);
  EXPECT_EQ(C->PresenceText(), "The server is not answering...");
  Server("pong");
  EXPECT_EQ(C->PresenceText(), "");
}

// Computers at the online table are told apart by their seats, the same in
// every window and for a spectator; a lone computer at a table of two is
// just "Computer".
TEST_F(OnlineNoticeTest, ComputersAreNamedByTheirSeats) {
  const struct {
    int Players;
    const char* Seats;
    int Mine;  // -1: watching
    std::vector<std::string> Names;
  } cases[] = {
      {2, "+Player _ # #", 0, {"You", "Computer"}},
      {3, "_ +Player _ #", 1, {"South", "You", "East"}},
      {3, "_ +Ann _ #", -1, {"South", "Ann", "East"}},
      {4, "+Player _ _ _", 0, {"You", "West", "North", "East"}},
      {4, "_ +Ann _ +Bob", -1, {"South", "Ann", "North", "Bob"}},
      {2, "_ _ # #", -1, {"South", "North"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Seats);
    if (k.Mine < 0) {
      EnterAsWatcher();
    } else {
      EnterRoom(k.Mine);
    }
    const std::string players = std::to_string(k.Players);
    Server("lobby " + players + " 0 0 1 0 0 lobby " + k.Seats + " 0");
    StartGame(77, k.Players);
    for (int seat = 0; seat < k.Players; ++seat) EXPECT_EQ(C->SeatName(seat), k.Names[seat]);
    ClickCaption("Leave");
  }
}

}  // namespace
}  // namespace pegloft::test
