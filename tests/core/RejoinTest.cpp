// The seat that outlives the program: online.ini read at start, the offer
// to take the seat back or forget it, a join by the same room's code with
// its token, and a seat the server no longer has, before and during a game.
#include <filesystem>

#include "OnlineFixture.h"

namespace pegloft::test {
namespace {

const char* const Kept = "[rejoin]\ncode=QX7P\ntoken=MixedTok\n";

class RejoinTest : public OnlineTest {
 protected:
  bool FileGone() const { return !std::filesystem::exists(ConfigDir + "/pegloft/online.ini"); }
};

TEST_F(RejoinTest, ARestartedGameOffersItsSeatAndTakesItBack) {
  WriteOnlineIni(Kept);
  Restart();
  ASSERT_EQ(C->Mode, mdOnline) << "the offer is the first thing the player sees";
  EXPECT_EQ(C->OnlineScreen, osRejoin);
  EXPECT_EQ(C->OnlineMessage(), "Your game in room QX7P is still open.");
  EXPECT_TRUE(FindCaption("Forget it"));
  EXPECT_TRUE(FindCaption("Server: localhost:8766"));
  EXPECT_FALSE(FindCaption("Create a room"));
  ClickCaption("Rejoin");
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join QX7P MixedTok") << "the token keeps its letter case";
  Server("room QX7P 1 0 MixedTok");
  Server("lobby 2 0 0 1 0 0 playing +Ann +Player # # 0");
  StartGame(77);
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->MySeat, 1);
  EXPECT_EQ(C->SeatName(0), "Ann");
  EXPECT_NE(OnlineIni().find("token=MixedTok"), std::string::npos);
  // The seat is taken: nothing is offered any more, even offline.
  EXPECT_TRUE(C->RejoinCode.empty());
  C->Client->Disconnect();
  EXPECT_FALSE(C->HasRejoinOffer());
}

TEST_F(RejoinTest, PlayOnlineOffersTheSeatUntilItIsForgotten) {
  WriteOnlineIni(Kept);
  C->LoadOnlineState();  // a controller that started before the link factory came
  ClickCaption("Play online");
  ASSERT_EQ(C->OnlineScreen, osRejoin);
  ClickCaption("Forget it");
  EXPECT_TRUE(FileGone());
  EXPECT_TRUE(FindCaption("Create a room"));
  EXPECT_EQ(C->OnlineMessage(), "");
  ClickCaption("Back");
  ClickCaption("Play online");
  EXPECT_EQ(C->OnlineScreen, osConnect);
  Restart();
  EXPECT_EQ(C->Mode, mdMenu) << "nothing left to offer";
}

TEST_F(RejoinTest, ASeatTheServerNoLongerHasIsForgottenInPlainWords) {
  WriteOnlineIni(Kept);
  Restart();
  ClickCaption("Rejoin");
  Accept();
  Server("ok");
  Server("err Your seat in room QX7P is gone: join the room again.");
  EXPECT_TRUE(FileGone());
  EXPECT_EQ(C->ClientError(),
            "Your seat in room QX7P is gone: its game has ended, or the server no longer has it.");
  EXPECT_TRUE(FindCaption("Create a room")) << "the connect screen, with the reason on it";
  EXPECT_FALSE(C->IsBusy());
}

// Only what the game itself writes is offered: a code of letters and digits
// (at most 16) and a token of printable characters without blanks (at most
// 128). Each limit is tried at its edge and one past it.
TEST_F(RejoinTest, OnlyAPlausibleFileIsOffered) {
  const struct {
    std::string Text;
    bool Offered;
  } cases[] = {
      {Kept, true},
      {"[rejoin]\ncode=qx7p\ntoken=t\n", true},
      {"[rejoin]\ncode=" + std::string(16, 'A') + "\ntoken=t\n", true},
      {"[rejoin]\ncode=" + std::string(17, 'A') + "\ntoken=t\n", false},
      {"[rejoin]\ncode=QX7P\ntoken=" + std::string(128, 't') + "\n", true},
      {"[rejoin]\ncode=QX7P\ntoken=" + std::string(129, 't') + "\n", false},
      {"[rejoin]\ncode=QX/P\ntoken=t\n", false},
      {"[rejoin]\ncode=QX7P\ntoken=two words\n", false},
      {"[rejoin]\ncode=QX7P\n", false},
      {"[rejoin]\ntoken=t\n", false},
      {"[other]\ncode=QX7P\ntoken=t\n", false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Text);
    WriteOnlineIni(k.Text);
    Restart();
    EXPECT_EQ(C->HasRejoinOffer(), k.Offered);
    EXPECT_EQ(C->Mode, k.Offered ? mdOnline : mdMenu);
  }
}

// "Join by code..." with the room the file names takes the seat back; a
// token typed after a code keeps its case; another room is a plain join.
TEST_F(RejoinTest, JoiningByCodeUsesTheTokenForThatRoom) {
  WriteOnlineIni(Kept);
  Restart();
  const struct {
    const char* Answer;
    const char* Sent;
  } cases[] = {
      {" qx7p ", "join QX7P MixedTok"},
      {"abcd XyZ-tok", "join ABCD XyZ-tok"},
      {"abcd", "join ABCD"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Answer);
    C->AnswerText(3, k.Answer);
    Accept();
    Server("ok");
    EXPECT_EQ(S.Sent.back(), k.Sent);
  }
}

// A drop during a game whose rejoin finds the room gone (the server was
// started again without its journal): the table says the game is lost and
// offers the way out, instead of a refusal over a table that never moves
// again.
TEST_F(RejoinTest, ARoomLostDuringAGameEndsItWithLeave) {
  EnterRoom(0);
  StartGame(77);
  Drop();
  Reconnect();
  EXPECT_EQ(S.Sent.back(), "join QX7P tok0");
  Server("err There is no room QX7P.");
  const std::string lost =
      "This game is lost: the server no longer has room QX7P. Leave to play again.";
  EXPECT_EQ(C->Notice, lost);
  EXPECT_TRUE(FileGone());
  EXPECT_FALSE(Find(acCard)) << "no moves for a game that cannot go on";
  ASSERT_TRUE(FindCaption("Leave the table"));
  C->PollNetwork(60000);
  EXPECT_EQ(C->Notice, lost) << "it stays until the player leaves";
  ClickCaption("Leave the table");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_TRUE(C->Notice.empty());
}

}  // namespace
}  // namespace pegloft::test
