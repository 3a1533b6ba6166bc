// The online flow against a link with no network: a test plays the server,
// refereeing with an engine of its own, so every relayed move carries the
// real check value. Rooms, the mirrored game with its echo, sequence and
// check tests, resynchronisation, chat, leaving and the Hall of Fame entry.
#include <sys/stat.h>

#include "ControllerFixture.h"
#include "ai/CribAI.h"
#include "core/CribAccess.h"
#include "net/CribClient.h"
#include "net/FakeLink.h"

namespace pegloft::test {
namespace {

class OnlineTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    C->OnMakeLink = [this]() -> std::unique_ptr<TNetLink> {
      return std::make_unique<TFakeLink>(S);
    };
    C->OnCopyText = [this](const std::string& s) { Copied = s; };
    C->BuildRegions();
  }

  // Delivers what the "server" queued, as the window's 50 ms timer does.
  void Poll() { C->PollNetwork(50); }
  void Server(const std::string& line) {
    S.Incoming.push_back(line);
    Poll();
  }
  void Accept() {
    S.Transport = lsOpen;
    Poll();
  }
  void Drop() {
    S.Transport = lsClosed;
    Poll();
  }
  std::vector<std::string> SentSince(size_t n) const {
    return std::vector<std::string>(S.Sent.begin() + n, S.Sent.end());
  }
  std::string OnlineIni() const {
    std::string t;
    ReadFileText(ConfigDir + "/pegloft/online.ini", t);
    return t;
  }

  // Create a room from the online screen; the server seats us at `seat`.
  void EnterRoom(int seat = 0, bool host = true) {
    ClickCaption("Play online");
    ClickCaption("Create a room");
    Accept();
    Server("ok");
    ASSERT_EQ(S.Sent.back(), "create");
    Server("room QX7P " + std::to_string(seat) + " " + (host ? "1" : "0") + " tok" +
           std::to_string(seat));
    Server("lobby 2 0 0 1 0 0 lobby +Player +Bob # # 0");
  }

  // The server deals and relays; Ref is its own engine.
  void StartGame(int seed, int players = 2) {
    Ref.NewGame(players, false, 121, seed);
    Seq = 0;
    Server("start " + std::to_string(seed) + " " + std::to_string(players) + " 0 0 1 0");
    Server("live " + std::to_string(Ref.StateHash()));
  }
  std::string Relay(int seat, const TCribMove& m, bool withCheck = true) {
    EXPECT_TRUE(Ref.ApplyMove(seat, m));
    std::string line =
        "mv " + std::to_string(Seq++) + " " + std::to_string(seat) + " " + MoveToText(m);
    if (withCheck) line += " " + std::to_string(Ref.StateHash());
    return line;
  }
  // The server's answer to our last "mv": applied and relayed back.
  void Echo(int seat) {
    const auto w = SplitWords(S.Sent.back());
    ASSERT_EQ(w[0], "mv");
    ASSERT_EQ(WordToInt(w[1], -1), Seq);
    TCribMove m;
    ASSERT_TRUE(WordsToMove(std::vector<std::string_view>(w.begin() + 2, w.end()), m));
    Server(Relay(seat, m));
  }
  // The other seat moves as a computer would.
  bool OtherMoves(int other) {
    int seat = 0;
    TCribMove m;
    if (!ChooseMove(Ref, AiRng, skNormal, seat, m) || seat != other) return false;
    Server(Relay(seat, m));
    return true;
  }

  TFakeLink::TShared S;
  TCribGame Ref;
  int Seq = 0;
  TRng AiRng{77};
  std::string Copied;
};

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

TEST_F(OnlineTest, OutOfStepMovesResyncAndTheReplayedHistoryIsQuiet) {
  EnterRoom(0);
  StartGame(77);
  Server(Relay(1, {mkDiscard, 0, 1}));
  ASSERT_TRUE(C->Game->Discarded[1]);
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
  Server("start 77 2 0 0 1 0");
  Server(Relay(1, {mkDiscard, 0, 1}));
  Server(Relay(0, {mkDiscard, 2, 3}));
  EXPECT_EQ(C->Notice, "Catching up with the server...") << "until the check";
  const int lines = C->LogCount;
  Server("live " + std::to_string(Ref.StateHash()));
  EXPECT_TRUE(C->Notice.empty());
  EXPECT_EQ(C->LogCount, lines) << "the history is applied without narration";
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
  EXPECT_TRUE(C->IsBusy());
  for (int k = 0; k < 8; ++k) {
    C->PollNetwork(C->Client->RetryDelay);
    Drop();
  }
  EXPECT_EQ(C->Notice, "The connection to the server was lost.");
  EXPECT_TRUE(C->IsOnline() == false);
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
