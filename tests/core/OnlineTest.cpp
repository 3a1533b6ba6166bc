// The online flow against a link with no network: a test plays the server,
// refereeing with an engine of its own, so every relayed move carries the
// real check value. Rooms, the mirrored game with its echo, sequence and
// check tests, resynchronisation, chat, leaving and the Hall of Fame entry.
#include <sys/stat.h>

#include "OnlineFixture.h"
#include "core/CribAccess.h"

namespace pegloft::test {
namespace {

TEST_F(OnlineTest, CreateARoomSeatsTheHostAndWritesTheRejoinFile) {
  ASSERT_TRUE(FindCaption("Play online"));
  ClickCaption("Play online");
  ClickCaption("Create a room");
  EXPECT_TRUE(C->IsOnline());
  EXPECT_TRUE(C->IsBusy());
  EXPECT_FALSE(FindCaption("Create a room")->Enabled) << "one room at a time";
  EXPECT_EQ(S.Host, "localhost");
  EXPECT_EQ(S.Port, 8766);
  Accept();
  EXPECT_EQ(S.Sent, (std::vector<std::string>{"hello 101 0.1.0 Player"}));
  Server("ok");
  Server("room QX7P 0 1 secret-token");
  Server("lobby 2 0 0 1 0 0 lobby +Player # # # 0");
  EXPECT_EQ(C->Mode, mdOnline);
  EXPECT_NE(OnlineIni().find("[rejoin]\ncode=QX7P\ntoken=secret-token\n"), std::string::npos);
  struct stat st {};
  ASSERT_EQ(stat((ConfigDir + "/pegloft/online.ini").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "the token is the seat: the user's eyes only";

  // Seats, the host's settings and the room's buttons.
  EXPECT_TRUE(FindCaption("Seat 1: Player")->On);
  EXPECT_EQ(FindCaption("Seat 2: (empty)")->Enabled, true);
  EXPECT_FALSE(FindCaption("Seat 3: (empty)")->Enabled) << "a game of two has two seats";
  EXPECT_TRUE(FindCaption("2p")->On);
  EXPECT_FALSE(FindCaption("Teams")->Enabled);
  EXPECT_TRUE(FindCaption("No timer")->On);
  EXPECT_TRUE(FindCaption("Start the game"));
  const size_t n = S.Sent.size();
  ClickCaption("4p");
  ClickCaption("To 61");
  ClickCaption("Muggins");
  ClickCaption("60s");
  ClickCaption("Listed publicly");
  ClickCaption("Easy bots");
  ClickCaption("Seat 2: (empty)");
  ClickCaption("Start the game");
  EXPECT_EQ(SentSince(n), (std::vector<std::string>{"config 4 0 0 1 0 0", "config 2 0 1 1 0 0",
                                                    "config 2 0 2 1 0 0", "config 2 0 0 1 60 0",
                                                    "config 2 0 0 1 0 1", "config 2 0 0 0 0 0",
                                                    "seat 1", "start"}));
  ClickCaption("Copy invite link");
  EXPECT_EQ(Copied, "Pegloft: join room QX7P on server localhost:8766");
}

TEST_F(OnlineTest, TwoPlayersBackToTeamsOffAndAGuestSeesNoSettings) {
  EnterRoom(0, true);
  Server("lobby 4 1 2 1 30 1 lobby +Player +Bob +Cy +Di 0");
  EXPECT_TRUE(FindCaption("Teams")->On);
  const size_t n = S.Sent.size();
  ClickCaption("2p");
  ClickCaption("3p");
  ClickCaption("Teams");
  ClickCaption("To 121");
  EXPECT_EQ(SentSince(n), (std::vector<std::string>{"config 2 0 2 1 30 1", "config 3 0 2 1 30 1",
                                                    "config 4 0 2 1 30 1", "config 4 1 2 1 30 1"}));
  Server("room QX7P 1 0 tok1");
  EXPECT_FALSE(FindCaption("2p"));
  EXPECT_FALSE(FindCaption("Start the game"));
  EXPECT_TRUE(FindCaption("Seat 2: Bob")->On);
  EXPECT_TRUE(FindCaption("Leave"));
}

// Expert bots are the room's third skill, sent and shown as its number 6;
// in portrait the three skills share a row of their own, inside the screen.
TEST_F(OnlineTest, ExpertBotsAreOfferedSentAndShown) {
  EnterRoom(0, true);
  for (const char* caption : {"Easy bots", "Normal bots", "Expert bots"})
    ASSERT_TRUE(FindCaption(caption)) << caption;
  EXPECT_TRUE(FindCaption("Normal bots")->On);
  EXPECT_FALSE(FindCaption("Expert bots")->On);
  const size_t n = S.Sent.size();
  ClickCaption("Expert bots");
  ClickCaption("Normal bots");
  EXPECT_EQ(SentSince(n), (std::vector<std::string>{"config 2 0 0 6 0 0", "config 2 0 0 1 0 0"}));
  Server("lobby 2 0 0 6 0 0 lobby +Player +Bob # # 0");
  EXPECT_TRUE(FindCaption("Expert bots")->On);
  EXPECT_FALSE(FindCaption("Normal bots")->On);
  EXPECT_FALSE(FindCaption("Easy bots")->On);
  for (const auto& [w, h] : {std::pair{1100, 760}, std::pair{600, 900}}) {
    C->Resize(w, h);
    const TRectF easy = FindCaption("Easy bots")->Rect;
    const TRectF expert = FindCaption("Expert bots")->Rect;
    EXPECT_DOUBLE_EQ(easy.Y, expert.Y) << w;
    EXPECT_GT(expert.X, FindCaption("Normal bots")->Rect.X) << w;
    EXPECT_LE(expert.X + expert.W, w) << w;
    if (h > w) {
      EXPECT_GT(easy.Y, FindCaption("To 121")->Rect.Y) << "a row of their own";
    }
  }
}

TEST_F(OnlineTest, AWholeGameMirrorsTheServerWithEveryMoveEchoed) {
  EnterRoom(0);
  StartGame(4242);
  ASSERT_EQ(C->Mode, mdPlaying);
  ASSERT_EQ(C->Game, C->NetGame.get());
  EXPECT_EQ(C->SeatName(1), "Bob");
  EXPECT_EQ(C->SeatName(0), "You");
  int sent = 0;
  for (int step = 0; step < 5000 && C->Mode == mdPlaying; ++step) {
    ASSERT_EQ(C->Game->StateHash(), Ref.StateHash());
    if (OtherMoves(1)) continue;
    const size_t before = S.Sent.size();
    HumanRng = TRng{static_cast<uint32_t>(step + 1)};
    HumanStep();
    ASSERT_FALSE(HasFatalFailure());
    if (S.Sent.size() == before) continue;  // a discard choice, not yet a move
    ASSERT_EQ(S.Sent.size(), before + 1);
    EXPECT_TRUE(C->AwaitingEcho);
    const std::string moves = C->Game->Moves;
    // Clicking again before the echo sends nothing.
    if (C->Game->Phase == phDiscard)
      Click(acDiscardConfirm);
    else
      HumanStep();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(S.Sent.size(), before + 1);
    EXPECT_EQ(C->Game->Moves, moves) << "nothing applies before the echo";
    Echo(0);
    EXPECT_FALSE(C->AwaitingEcho);
    ++sent;
  }
  EXPECT_EQ(C->Mode, mdOver);
  EXPECT_EQ(C->Game->RecordText(), Ref.RecordText());
  EXPECT_EQ(C->NextSeq, Seq);
  EXPECT_GT(sent, 20);
  EXPECT_TRUE(C->Notice.empty());
  EXPECT_EQ(C->ResyncCount, 0);
}

TEST_F(OnlineTest, ARejectedMoveMaySendAgain) {
  EnterRoom(0);
  StartGame(77);
  ASSERT_EQ(C->Game->Phase, phDiscard);
  Click(acCard, 0);
  Click(acCard, 1);
  Click(acDiscardConfirm);
  EXPECT_EQ(S.Sent.back(), "mv 0 d 0 1");
  const size_t n = S.Sent.size();
  Click(acDiscardConfirm);
  EXPECT_EQ(S.Sent.size(), n);
  Server("rej");
  EXPECT_FALSE(C->AwaitingEcho);
  Click(acDiscardConfirm);
  EXPECT_EQ(S.Sent.size(), n + 1);
  EXPECT_EQ(S.Sent.back(), "mv 0 d 0 1");
  Echo(0);
  EXPECT_TRUE(C->Game->Discarded[0]);
  EXPECT_EQ(C->Sel1, -1) << "the chosen places hold other cards now";
}

TEST_F(OnlineTest, OutOfStepMovesResyncAndTheReplayedHistoryIsToldQuietly) {
  EnterRoom(0);
  StartGame(77);
  Server(Relay(1, {mkDiscard, 0, 1}));
  ASSERT_TRUE(C->Game->Discarded[1]);
  const std::vector<std::string> told(C->Log.begin(), C->Log.begin() + C->LogCount);
  ASSERT_EQ(told.size(), 1u);
  const int opens = S.Opens;
  // The server skips a sequence number.
  ++Seq;
  Server(Relay(0, {mkDiscard, 2, 3}));
  EXPECT_EQ(C->Notice, "Catching up with the server...");
  EXPECT_EQ(C->ResyncCount, 1);
  EXPECT_EQ(C->Client->ClientPhase, cpOffline);
  C->PollNetwork(50);  // with the poll that brought the fault: 150 ms
  C->PollNetwork(50);
  EXPECT_EQ(S.Opens, opens);
  C->PollNetwork(50);
  EXPECT_EQ(S.Opens, opens + 1) << "rejoined 200 ms later";
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join QX7P tok0");
  // The server's welcome: the room, the start, the history, then "live".
  Server("room QX7P 0 1 tok0");
  Ref.NewGame(2, false, 121, 77);
  Seq = 0;
  const size_t sounds = Sounds.size();
  const long long heard = C->LogSerial;
  Server("start 77 2 0 0 1 0");
  const size_t dealt = Sounds.size();  // a new start deals, with its sound
  Server(Relay(1, {mkDiscard, 0, 1}));
  Server(Relay(0, {mkDiscard, 2, 3}));
  EXPECT_EQ(C->Notice, "Catching up with the server...") << "until the check";
  // The story so far is told again from the history, with the move the
  // fault held back, without a sound and without being news.
  ASSERT_EQ(C->LogCount, 2);
  EXPECT_EQ(C->Log[0], told[0]);
  EXPECT_EQ(C->Log[1].rfind("You put", 0), 0u) << C->Log[1];
  EXPECT_EQ(Sounds.size(), dealt);
  EXPECT_LE(dealt, sounds + 1);
  EXPECT_EQ(C->LogSerial, heard);
  const int lines = C->LogCount;
  Server("live " + std::to_string(Ref.StateHash()));
  EXPECT_TRUE(C->Notice.empty());
  EXPECT_EQ(C->LogCount, lines);
  EXPECT_EQ(C->Game->RecordText(), Ref.RecordText());
  // A live move is told again.
  ASSERT_EQ(C->Game->Phase, phCut);
  const int cutter = C->Game->FirstSeat();
  Server(Relay(cutter, {mkCut, 5, -1}));
  EXPECT_GT(C->LogCount, lines);
}

TEST_F(OnlineTest, FaultsOfEveryKindResyncFiveTimesThenGiveUp) {
  EnterRoom(0);
  const struct {
    const char* What;
    std::function<std::string()> Line;
  } faults[] = {
      {"wrong check", [&] { return "mv 0 1 d 0 1 12345"; }},
      {"seat beyond the table", [&] { return "mv 0 9 d 0 1"; }},
      {"seat with nothing to do", [&] { return "mv 0 0 c 3"; }},
      {"refused by the engine", [&] { return "mv 0 1 c 3"; }},
      {"a start no engine can play", [&] { return "start 5 7 0 0 1 0"; }},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.What);
    StartGame(77);
    ASSERT_TRUE(C->Notice.empty());
    const int resyncs = C->ResyncCount;
    Server(f.Line());
    EXPECT_EQ(C->ResyncCount, resyncs + 1) << "one fault, one resync";
    EXPECT_EQ(C->Notice, "Catching up with the server...");
    for (int i = 0; i < 4; ++i) C->PollNetwork(50);
    Accept();
    Server("ok");
    Server("room QX7P 0 1 tok0");
  }
  StartGame(77);
  Server("mv 0 1 d 0 1 12345");
  EXPECT_EQ(C->Notice, "The game got out of step with the server. Please leave and join again.");
  EXPECT_EQ(C->Client->ClientPhase, cpInRoom) << "no sixth rejoin";
  // A new connection command allows five again.
  ClickCaption("Leave");
  ClickCaption("Play online");
  ClickCaption("Join by code...");
  C->AnswerText(3, " qx7p ");
  EXPECT_EQ(C->ResyncCount, 0);
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join QX7P");
}

TEST_F(OnlineTest, LostConnectionAndServerErrorsShowOnTheTable) {
  EnterRoom(0);
  StartGame(77);
  Drop();
  EXPECT_TRUE(C->Notice.empty()) << "a drop is rejoined quietly";
  EXPECT_EQ(C->PresenceText(), "");
  EXPECT_TRUE(C->IsBusy());
  for (int k = 0; k < 7; ++k) {
    C->PollNetwork(C->Client->RetryDelay);
    Drop();
    // A failed retry is an outage worth telling.
    EXPECT_EQ(C->PresenceText(), "The connection to the server was lost; trying to rejoin...");
  }
  C->PollNetwork(C->Client->RetryDelay);
  Drop();
  // The server is down for longer than the retries: the seat stays the
  // player's, offered again after leaving the table.
  EXPECT_EQ(C->Notice,
            "The connection to the server was lost and could not be made again. Your seat is "
            "kept: leave the table, then Play online offers it back.");
  EXPECT_TRUE(C->IsOnline() == false);
  ClickCaption("Leave the table");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_NE(OnlineIni().find("token=tok0"), std::string::npos);
  ClickCaption("Play online");
  EXPECT_EQ(C->OnlineMessage(), "Your game in room QX7P is still open.");
  ClickCaption("Rejoin");
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join QX7P tok0");
}

TEST_F(OnlineTest, LeavingReturnsToTheMenuOrTheLocalMatch) {
  EnterRoom(0);
  StartGame(77);
  ASSERT_FALSE(OnlineIni().empty());
  ClickCaption("Leave");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_TRUE(OnlineIni().empty()) << "the rejoin file goes with the seat";
  EXPECT_FALSE(C->OnlineGame);
  EXPECT_FALSE(C->IsOnline());
  EXPECT_EQ(S.Sent.back(), "leave");

  // With a local match on, the online game comes back to it.
  StartMatch(3);
  HumanStep();
  const std::string moves = C->LocalGame->Moves;
  C->KeyPress("Escape");
  EnterRoom(0);
  StartGame(99);
  EXPECT_TRUE(C->ResumeLocal);
  C->KeyPress("Escape");
  EXPECT_EQ(C->Mode, mdPlaying) << "Escape does nothing online";
  ClickCaption("Leave");
  EXPECT_EQ(C->Mode, mdPlaying);
  EXPECT_EQ(C->Game, C->LocalGame.get());
  EXPECT_EQ(C->Game->Moves, moves);
}

// A screen reader hears the room's code, and the open chat panel's lines or
// the block picker's instruction, as the screen shows them.
TEST_F(OnlineTest, TheRoomCodeAndTheOpenChatAreReadOut) {
  const auto texts = [this] {
    std::vector<std::string> names;
    for (const TAccessItem& item : AccessItems(*C, ""))
      if (item.Role == arText) names.push_back(item.Name);
    return names;
  };
  const auto has = [&](const std::string& name) {
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), name) != all.end();
  };
  ClickCaption("Play online");
  ClickCaption("Create a room");
  EXPECT_TRUE(has("Connecting..."));
  Accept();
  Server("ok");
  Server("room QX7P 0 1 tok0");
  Server("lobby 2 0 0 1 0 0 lobby +Player +Bob # # 0");
  EXPECT_TRUE(has("Room QX7P"));
  EXPECT_FALSE(has("Connecting..."));

  StartGame(77);
  Server("chat 1 Bob hello");
  Server("chat -1 Watcher nice cut");
  EXPECT_FALSE(has("Bob: hello")) << "a closed panel is not read";
  ClickCaption("Chat");
  EXPECT_TRUE(has("Bob: hello"));
  EXPECT_TRUE(has("(watching) Watcher: nice cut"));
  ClickCaption("Block...");
  ASSERT_TRUE(C->BlockPickerOpen);
  EXPECT_TRUE(has(C->BlockHint()));
  EXPECT_FALSE(has("Bob: hello")) << "the picker covers the lines";
}

TEST_F(OnlineTest, ChatWithMuteBlockAndCommands) {
  EnterRoom(0);
  StartGame(77);
  ASSERT_TRUE(C->CanChat());
  ASSERT_TRUE(FindCaption("Chat"));
  Server("chat 1 Bob hello  there");
  EXPECT_EQ(C->UnreadChat, 1);
  ClickCaption("Chat");
  EXPECT_EQ(C->UnreadChat, 0);
  ASSERT_EQ(C->ChatLineCount, 1);
  EXPECT_EQ(C->ChatLines[0].Text, "hello  there");
  const size_t n = S.Sent.size();
  ClickCaption("Nice hand!");
  EXPECT_EQ(S.Sent.back(), "say Nice hand!");
  EXPECT_FALSE(C->ChatOpen);
  ClickCaption("Chat");
  ClickCaption("Type a message...");
  ASSERT_EQ(Asks.back().Tag, 6);
  C->AnswerText(6, "  /me waves ");
  EXPECT_EQ(S.Sent.back(), "say /me waves") << "no known command: sent as chat";
  EXPECT_EQ(S.Sent.size(), n + 2);

  // Muted: others are hidden, our own lines and notices are not.
  ClickCaption("Chat");
  ClickCaption("Mute chat");
  EXPECT_NE(SettingsText().find("chatmuted=1"), std::string::npos);
  const int lines = C->ChatLineCount;
  Server("chat 1 Bob muted away");
  Server("chat -1 Watcher also hidden");
  Server("chat -1 Player my own words");
  Server("chat 0 Player mine too");
  EXPECT_EQ(C->ChatLineCount, lines + 2);
  ClickCaption("Unmute chat");

  // Blocking by command and by the picker.
  C->AnswerText(6, "/Block");
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "Type /block and the name.");
  C->AnswerText(6, "/block player");
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "You cannot block yourself.");
  C->AnswerText(6, "/block bob");
  EXPECT_TRUE(C->IsBlocked("Bob"));
  EXPECT_TRUE(C->ChatOpen) << "a command keeps the panel open";
  const int before = C->ChatLineCount;
  Server("chat 1 Bob you cannot see me");
  EXPECT_EQ(C->ChatLineCount, before);
  C->AnswerText(6, "/blocked");
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "Blocked: bob.");
  ClickCaption("Block...");
  EXPECT_EQ(C->CandidateCount, 1) << "the blocked seat is listed once";
  ASSERT_TRUE(FindCaption("bob"));
  EXPECT_TRUE(FindCaption("bob")->On);
  ClickCaption("bob");
  EXPECT_FALSE(C->IsBlocked("Bob"));
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "bob is not blocked any more.");
  ClickCaption("Done");
  for (int i = 0; i < 24; ++i) C->SetBlocked("Name" + std::to_string(i), true);
  C->AnswerText(6, "/block Zed");
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text,
            "The block list is full: unblock somebody first.");
  EXPECT_FALSE(C->IsBlocked("Zed"));
  EXPECT_LE(C->ChatLineCount, MaxChatLines);
}

TEST_F(OnlineTest, JoiningAnotherRoomEmptiesTheChat) {
  EnterRoom(0);
  StartGame(77);
  Server("chat 1 Bob hi");
  ClickCaption("Chat");
  ASSERT_TRUE(C->ChatOpen);
  Server("room ZZZZ 1 0 tok9");
  EXPECT_EQ(C->ChatLineCount, 0);
  EXPECT_FALSE(C->ChatOpen);
  EXPECT_NE(OnlineIni().find("code=ZZZZ"), std::string::npos);
}

TEST_F(OnlineTest, ASpectatorWatchesWithoutMoving) {
  ClickCaption("Play online");
  ClickCaption("Watch by code...");
  ASSERT_EQ(Asks.back().Tag, 5);
  C->AnswerText(5, "qx7p");
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "watch QX7P");
  Server("room QX7P -1 0 -");
  Server("lobby 2 0 0 1 0 0 playing +Ann +Bob # # 1");
  StartGame(77);
  EXPECT_TRUE(C->Watching);
  EXPECT_EQ(C->LocalSeat(), -1);
  EXPECT_TRUE(OnlineIni().empty()) << "a watcher has no seat to keep";
  EXPECT_EQ(C->SeatName(0), "Ann");
  const size_t n = S.Sent.size();
  for (int i = 0; i < C->RegionCount; ++i) EXPECT_NE(C->Regions[i].Action, acCard);
  Server(Relay(1, {mkDiscard, 0, 1}));
  Server(Relay(0, {mkDiscard, 2, 3}));
  EXPECT_EQ(C->Game->RecordText(), Ref.RecordText());
  EXPECT_EQ(S.Sent.size(), n);
}

TEST_F(OnlineTest, TimeoutsAreTold) {
  EnterRoom(0);
  StartGame(77);
  Server("timeout 0");
  EXPECT_EQ(C->Log[C->LogCount - 1], "You ran out of time: the computer plays for you.");
  Server("timeout 1");
  EXPECT_EQ(C->Log[C->LogCount - 1], "Bob ran out of time: the computer plays for them.");
}

TEST_F(OnlineTest, ABadServerAddressIsToldOnTheConnectScreen) {
  ClickCaption("Play online");
  C->AnswerText(2, "gamehost:99999");
  ClickCaption("Create a room");
  EXPECT_EQ(C->ClientError(),
            "Type the server as host:port (the server's address, then a colon and its port).");
  EXPECT_EQ(S.Opens, 0);
}

TEST_F(OnlineTest, AfterTheResultTheHostStartsARematchInTheSameRoom) {
  EnterRoom(0, true);
  for (const int seed : {77, 78}) {
    SCOPED_TRACE(seed);
    StartGame(seed);
    ASSERT_EQ(C->Mode, mdPlaying);
    PlayOut();
    ASSERT_FALSE(HasFatalFailure());
    Server("over 0");
    Server("lobby 2 0 0 1 0 0 over +Player +Bob # # 0");
    ASSERT_TRUE(FindCaption("Rematch"));
    const size_t n = S.Sent.size();
    ClickCaption("Rematch");
    EXPECT_EQ(SentSince(n), std::vector<std::string>{"rematch"});
  }
  // The room's own screen is a click away, and "Back" returns to the result.
  ClickCaption("Room");
  EXPECT_EQ(C->Mode, mdOnline);
  EXPECT_TRUE(FindCaption("Rematch"));
  EXPECT_TRUE(FindCaption("Chat"));
  ClickCaption("Back");
  EXPECT_EQ(C->Mode, mdOver);
  EXPECT_TRUE(C->OnlineGame);
  // A guest waits for the host.
  Server("room QX7P 0 0 tok0");
  EXPECT_FALSE(FindCaption("Rematch"));
  const TRegion* waiting = FindCaption("Waiting for the host to start a rematch");
  ASSERT_NE(waiting, nullptr);
  EXPECT_FALSE(waiting->Enabled);
  EXPECT_EQ(RegionName(*C, *waiting), waiting->Caption) << "read as what it says";
  EXPECT_EQ(C->Client->RoomCode, "QX7P") << "game after game without a new code";
}

// Planted one at a time, each of these slipped past the suite once.
TEST_F(OnlineTest, AFreshDealsLiveCheckIsComparedToo) {
  EnterRoom(0);
  StartGame(77);
  EXPECT_EQ(C->ResyncCount, 0) << "the right check value";
  Server("start 78 2 0 0 1 0");
  Server("live 12345");  // not what the deal of 78 gives: no move to compare yet
  EXPECT_EQ(C->ResyncCount, 1);
  EXPECT_EQ(C->Notice, CatchingUp);
}

TEST_F(OnlineTest, ChatThatArrivesWhileThePanelIsOpenIsRead) {
  EnterRoom(0);
  StartGame(77);
  ClickCaption("Chat");
  Server("chat 1 Bob seen at once");
  EXPECT_EQ(C->UnreadChat, 0);
  ClickCaption("Close");
  Server("chat 1 Bob not yet seen");
  EXPECT_EQ(C->UnreadChat, 1);
}

// Lines a hostile server sent while the whole controller was fuzzed: each
// is a fault to recover from (or nothing at all), never a table without the
// player or a line in the narration.
TEST_F(OnlineTest, HostileLinesFoundByFuzzingChangeNothingOrResync) {
  const struct {
    const char* What;
    int Seat;
    std::string Start;
  } faults[] = {
      {"our seat beyond the game's players", 2, "start 77 2 0 0 1 0"},
      {"our seat at the last place of four, in a game of three", 3, "start 77 3 0 0 1 0"},
      {"five players", 0, "start 77 5 0 0 1 0"},
      {"one player", 0, "start 77 1 0 0 1 0"},
  };
  // Each time from a fresh start with nothing to rejoin.
  const auto fresh = [&] {
    DeleteWithTemp(ConfigDir + "/pegloft/online.ini");
    Restart();
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.What);
    fresh();
    EnterRoom(f.Seat);
    Server(f.Start);
    EXPECT_EQ(C->ResyncCount, 1);
    EXPECT_FALSE(C->OnlineGame) << "no table";
    EXPECT_EQ(C->Mode, mdOnline);
  }
  // The resyncs run out before any table: the message stands on the screen
  // the player is on, with the way out.
  fresh();
  EnterRoom(2);
  for (int i = 0; i < 6; ++i) {
    Server("start 77 2 0 0 1 0");
    if (C->Client->ClientPhase == cpOffline) {
      Reconnect();
      Server("room QX7P 2 1 tok2");
    }
  }
  EXPECT_EQ(C->OnlineMessage(),
            "The game got out of step with the server. Please leave and join again.");
  ASSERT_TRUE(FindCaption("Leave"));
  ClickCaption("Leave");
  EXPECT_TRUE(FindCaption("Create a room"));

  // An answer to no entry, and texts far longer than any server's.
  fresh();
  EnterRoom(0);
  StartGame(77);
  const int lines = C->LogCount;
  Server("perfect ok 7");
  EXPECT_EQ(C->LogCount, lines);
  EXPECT_TRUE(C->StatusText.empty());
  Server("lobby 2 0 0 1 0 0 playing +Player +" + std::string(5000, 'B') + " # # 0");
  EXPECT_EQ(C->SeatName(1), std::string(20, 'B'));
  Server("err " + std::string(5000, 'e'));
  EXPECT_EQ(C->ClientError().size(), 400u);
}

// "Annabel Lee-Smithers" is 20 bytes; the server turns its space into a
// two-byte no-break space before cutting to 20, so it comes back as
// "Annabel Lee-Smither". The player still knows it for their own.
TEST_F(OnlineTest, ANameIsKnownAsTheServerCutsIt) {
  C->AnswerText(1, "Annabel Lee-Smithers");
  EnterAsWatcher();
  Server("lobby 2 0 0 1 0 0 playing +Bob _ # # 1");
  StartGame(77);
  ClickCaption("Chat");
  ClickCaption("Mute chat");
  Server("chat -1 Annabel\xC2\xA0Lee-Smither my own words");
  ASSERT_GT(C->ChatLineCount, 0);
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "my own words") << "shown though muted";
  C->AnswerText(6, "/block Annabel Lee-Smither");
  EXPECT_EQ(C->ChatLines[C->ChatLineCount - 1].Text, "You cannot block yourself.");
  ClickCaption("Block...");
  for (int i = 0; i < C->CandidateCount; ++i)
    EXPECT_EQ(C->Candidates[i].find("Annabel"), std::string::npos) << C->Candidates[i];
}

// A campaign match left for the hub (or finished) is over: an online game
// later returns to the menu, not to the campaign's table as a local match.
TEST_F(OnlineTest, ACampaignMatchLeftIsNeverResumedAfterAnOnlineGame) {
  ClickCaption("Campaign");
  for (int i = 0; i < MaxStoryPages && Find(acStoryNext); ++i) Click(acStoryNext);
  Click(acCampOpp0);
  for (int i = 0; i < MaxStoryPages && Find(acStoryNext); ++i) Click(acStoryNext);
  ASSERT_TRUE(C->IsCampaignMatch());
  HumanStep();
  ClickCaption("Menu");
  ASSERT_EQ(C->Mode, mdCampaign);
  Click(acCampMenu);
  ASSERT_EQ(C->Mode, mdMenu);
  EnterRoom(0);
  StartGame(77);
  ClickCaption("Leave");
  EXPECT_EQ(C->Mode, mdMenu);
  EXPECT_FALSE(C->GameInProgress);
}

class PerfectEntryTest : public OnlineTest {
 protected:
  void Submit() {
    C->PerfectProof = "77.2.0.121.0:1d0.1,";
    C->AnswerText(7, " Ann ");
  }
};

TEST_F(PerfectEntryTest, OfflineItConnectsSendsAndClosesOnTheAnswer) {
  Submit();
  EXPECT_EQ(C->Log[C->LogCount - 1], "Sending your perfect hand to the Hall of Fame...");
  EXPECT_TRUE(C->PerfectProof.empty());
  EXPECT_TRUE(C->IsOnline());
  Accept();
  Server("ok");
  EXPECT_EQ(SentSince(1), (std::vector<std::string>{"pfx 77.2.0.121.0:1d0.1,", "perfect Ann"}));
  Server("perfect ok 12");
  EXPECT_EQ(C->Log[C->LogCount - 1],
            "In the Hall of Fame, number 12: http://localhost:8766/pegloft/play/scores");
  EXPECT_EQ(C->StatusText,
            "Your perfect hand is in the Hall of Fame: http://localhost:8766/pegloft/play/scores");
  EXPECT_EQ(CountSound(snScore), 1);
  EXPECT_EQ(C->Client->ClientPhase, cpOffline) << "the connection was for the entry alone";
  EXPECT_FALSE(C->IsOnline());
}

TEST_F(PerfectEntryTest, ARefusalIsToldWithItsReason) {
  Submit();
  Accept();
  Server("ok");
  Server("perfect err too late");
  EXPECT_EQ(C->Log[C->LogCount - 1], "The Hall of Fame would not take it: too late");
  EXPECT_EQ(C->StatusText, "The Hall of Fame would not take it: too late");
}

TEST_F(PerfectEntryTest, DuringAnOnlineGameTheOpenConnectionStays) {
  EnterRoom(0);
  StartGame(77);
  const size_t n = S.Sent.size();
  Submit();
  EXPECT_EQ(SentSince(n), (std::vector<std::string>{"pfx 77.2.0.121.0:1d0.1,", "perfect Ann"}));
  Server("perfect ok 3");
  EXPECT_EQ(C->Client->ClientPhase, cpInRoom);
  EXPECT_TRUE(C->OnlineGame);
}

// No server answers: the player hears it where they are, the entry is
// kept for the menu, and nothing keeps polling the network.
TEST_F(PerfectEntryTest, AnUnreachableHallOfFameIsToldAndTheEntryKeptForTheMenu) {
  Submit();
  S.Error = "Cannot reach localhost:8766 [127.0.0.1] (Connection refused)";
  Drop();
  EXPECT_EQ(C->Log[C->LogCount - 1],
            "The Hall of Fame could not be reached: Cannot reach localhost:8766 [127.0.0.1] "
            "(Connection refused). Your hand is kept: send it from the menu later.");
  EXPECT_FALSE(C->IsOnline());
  EXPECT_EQ(C->PerfectProof, "77.2.0.121.0:1d0.1,");
  ASSERT_TRUE(FindCaption("Send your 29 to the Hall of Fame"));
  ClickCaption("Send your 29 to the Hall of Fame");
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "perfect Ann");
  Server("perfect ok 5");
  EXPECT_EQ(C->Log[C->LogCount - 1].rfind("In the Hall of Fame, number 5: ", 0), 0u);
  EXPECT_FALSE(FindCaption("Send your 29 to the Hall of Fame"));
  EXPECT_FALSE(C->IsOnline());
}

// Sent while the room's connection is being rejoined, the entry waits for
// that connection: no fresh one takes the room and its token away.
TEST_F(PerfectEntryTest, DuringARejoinTheEntryWaitsForTheRoomsConnection) {
  EnterRoom(0);
  StartGame(77);
  Drop();
  const int opens = S.Opens;
  Submit();
  EXPECT_EQ(S.Opens, opens) << "no connection of its own";
  EXPECT_EQ(C->Client->SeatToken, "tok0");
  const size_t n = S.Sent.size();
  Reconnect();
  EXPECT_EQ(SentSince(n),
            (std::vector<std::string>{"hello 101 0.1.0 Player", "pfx 77.2.0.121.0:1d0.1,",
                                      "perfect Ann", "join QX7P tok0"}));
  Server("room QX7P 0 1 tok0");
  Server("perfect ok 2");
  EXPECT_TRUE(C->OnlineGame);
  EXPECT_EQ(C->Client->ClientPhase, cpInRoom);
  EXPECT_NE(OnlineIni().find("token=tok0"), std::string::npos);
}

TEST(HallOfFameAddress, BuildSiteOrTheServersOwnPage) {
  EXPECT_EQ(HallOfFameAddress("https://cards.example.org/", "h", 1, false),
            "https://cards.example.org/pegloft/play/scores");
  EXPECT_EQ(HallOfFameAddress("", "gamehost", 8766, false),
            "http://gamehost:8766/pegloft/play/scores");
  EXPECT_EQ(HallOfFameAddress("", "gamehost", 443, true), "https://gamehost/pegloft/play/scores");
  EXPECT_EQ(HallOfFameAddress("", "gamehost", 9443, true),
            "https://gamehost:9443/pegloft/play/scores");
}

}  // namespace
}  // namespace pegloft::test
