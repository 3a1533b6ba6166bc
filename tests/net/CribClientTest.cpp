// The protocol client against a link with no network: the greeting, every
// server message with its minimum words and defaults, the queues, the
// commands' limits, the Hall of Fame chunks and the rejoin schedule.
#include <gtest/gtest.h>

#include <functional>

#include "net/CribClient.h"
#include "net/FakeLink.h"

namespace pegloft::test {
namespace {

// Fixture in which the test plays both the server and the network. The client C takes a TFakeLink
// working on S: a test sets the transport state or queues a line in S, polls, and reads S.Sent for
// what the client answered. Time passes only through the Tick calls, so no test waits on a real
// clock.
class ClientTest : public ::testing::Test {
 protected:
  ClientTest() : C(std::make_unique<TFakeLink>(S)) {
    // Notes counts the client's notifications, so a test can tell a line that was noticed from one
    // that was not.
    C.OnNotify = [this] { ++Notes; };
  }

  // The server says something; the link delivers it at the next poll.
  void Server(const std::string& line) {
    // One line, one poll: a check right after Server sees the whole effect of that line and of no
    // other.
    S.Incoming.push_back(line);
    C.PollLink();
  }
  void Accept() {
    // The client notices the open transport during this poll and sends its hello from there; the
    // phase goes from cpConnecting to cpHandshake.
    S.Transport = lsOpen;
    C.PollLink();
  }
  // Works on an open connection as well as on an attempt that never opened. The client words the
  // two differently, and quotes the link's error after a failed attempt.
  void Drop(const std::string& error = "") {
    S.Transport = lsClosed;
    S.Error = error;
    C.PollLink();
  }
  // Connected, greeted and (with a code) seated.
  void Greeted(const std::string& first = "") {
    // The last argument is held back as PendingLine until the server's "ok". When it is empty,
    // nothing follows the greeting.
    C.Connect("gamehost", 8766, "/ws", false, "Ann", first);
    Accept();
    Server("ok");
  }
  void Seated(int seat = 1) {
    Greeted("join ABCD");
    // The words are code, seat, host flag and token. Later tests expect the same code and token
    // back in "join ABCD tok123", so changing them here breaks those tests.
    Server("room ABCD " + std::to_string(seat) + " 0 tok123");
  }
  std::vector<TNetMove> Drain() {
    // Popping to the end also resets the queue, which the test of replayed moves checks through
    // MoveCount.
    std::vector<TNetMove> out;
    TNetMove m;
    while (C.PopMove(m)) out.push_back(m);
    return out;
  }

  // S must stay declared before C: members are built in this order and destroyed in reverse, so
  // the link has its shared state for the whole life of the client.
  TFakeLink::TShared S;
  TCribClient C;
  int Notes = 0;
};

TEST_F(ClientTest, GreetsThenSendsTheFirstLineAfterOk) {
  // The name holds a blank on purpose. It is the last part of the hello line, so it can be sent
  // without quoting.
  C.Connect("gamehost", 9000, "/ws", true, "Mary Jo", "create");
  EXPECT_EQ(C.ClientPhase, cpConnecting);
  EXPECT_EQ(S.Host, "gamehost");
  EXPECT_EQ(S.Port, 9000);
  EXPECT_TRUE(S.Secure);
  Accept();
  EXPECT_EQ(C.ClientPhase, cpHandshake);
  // The whole list is compared, which also shows that "create" was not sent before the server
  // accepted the greeting.
  ASSERT_EQ(S.Sent, (std::vector<std::string>{"hello 101 0.1.0 Mary Jo"}));
  Server("ok");
  EXPECT_EQ(C.ClientPhase, cpIdle);
  EXPECT_EQ(S.Sent.back(), "create");
  EXPECT_TRUE(C.AwaitingReply);
  EXPECT_TRUE(C.PendingLine.empty());
  // Seat 0 with host flag 1. This line is the answer to "create", so it also ends the wait for a
  // reply and arms the rejoin.
  Server("room QX7P 0 1 secret");
  EXPECT_EQ(C.ClientPhase, cpInRoom);
  EXPECT_EQ(C.RoomCode, "QX7P");
  EXPECT_TRUE(C.IsHost);
  EXPECT_EQ(C.SeatToken, "secret");
  EXPECT_TRUE(C.RejoinArmed);
  EXPECT_FALSE(C.AwaitingReply);
  EXPECT_GT(Notes, 0);
}

TEST_F(ClientTest, ConnectionFailuresBecomeSentences) {
  C.Connect("gamehost", 8766, "/ws", false, "Ann", "create");
  // The link closes while still connecting, so the client puts its own words in front of the
  // link's error.
  Drop("Cannot reach gamehost:8766 [?] (refused)");
  EXPECT_EQ(C.ClientPhase, cpOffline);
  EXPECT_EQ(C.ErrorMessage,
            "Could not connect to the server: Cannot reach gamehost:8766 [?] (refused)");
  Greeted();
  EXPECT_TRUE(C.ErrorMessage.empty()) << "a new Connect clears the message";
  // This time the connection had been greeted and no error is given, so the general sentence
  // appears.
  Drop();
  EXPECT_EQ(C.ErrorMessage, "The connection to the server was lost.");
  EXPECT_FALSE(C.RejoinArmed) << "not in a room: nothing to rejoin";
}

TEST_F(ClientTest, MoveLinesInAllTheirForms) {
  Seated();
  // Without "live" first, each move below would be marked as replayed and the last check in the
  // loop would fail.
  Server("live 7");
  // A line is "mv", sequence number, seat, kind letter, the numbers that kind needs, then an
  // optional check. Thus in "g 55" the 55 is already the check, because g needs no number, while
  // "d 3" is refused because d needs two. For a refused line the columns after Queued are not
  // compared.
  const struct {
    const char* Line;
    bool Queued;
    int Kind, A, B;
    bool HasCheck;
    int Check;
  } cases[] = {
      {"mv 12 1 d 3 -1 123456789", true, mkDiscard, 3, -1, true, 123456789},
      {"mv 12 1 d 3", false, 0, 0, 0, false, 0},  // too few move words
      {"mv 12 1 p 6", false, 0, 0, 0, false, 0},  // A out of range
      {"mv 4 0 k", true, mkContinue, 0, -1, false, 0},
      {"mv 4 0 g 55", true, mkMuggins, 0, -1, true, 55},
      {"mv 4 0 c 51 x", true, mkCut, 51, -1, true, 0},  // a check that does not parse is 0
      {"mv 4 0 m 29", true, mkClaim, 29, -1, false, 0},
      {"mv 4 0 m 30", false, 0, 0, 0, false, 0},
      {"mv 4 0 d 5 6", false, 0, 0, 0, false, 0},
      {"mv 4 0 q 1", false, 0, 0, 0, false, 0},
      {"mv -1 0 k", false, 0, 0, 0, false, 0},
      {"mv x 0 k", false, 0, 0, 0, false, 0},
      {"mv 3 -1 k", false, 0, 0, 0, false, 0},
      {"mv 3 0 p 2.0", false, 0, 0, 0, false, 0},
      {"mv 3 0 p 99999999999", false, 0, 0, 0, false, 0},
      {"mv   5  2   p  4  ", true, mkPlay, 4, -1, false, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.Line);
    Server(k.Line);
    // Draining after each line keeps the cases apart: a move queued by mistake is found in its own
    // case and not in the next one.
    const auto moves = Drain();
    ASSERT_EQ(moves.size(), k.Queued ? 1u : 0u);
    if (!k.Queued) continue;
    EXPECT_EQ(moves[0].Move.Kind, k.Kind);
    EXPECT_EQ(moves[0].Move.A, k.A);
    EXPECT_EQ(moves[0].Move.B, k.B);
    EXPECT_EQ(moves[0].HasCheck, k.HasCheck);
    EXPECT_EQ(moves[0].Check, k.Check);
    EXPECT_FALSE(moves[0].Replayed);
  }
  // The table has no columns for sequence number and seat, so one more line checks them: 12 and 1.
  Server("mv 12 1 d 3 -1 1");
  const auto m = Drain();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].Seq, 12);
  EXPECT_EQ(m[0].Seat, 1);
}

TEST_F(ClientTest, MovesBeforeLiveAreReplayedAndStartEmptiesTheQueue) {
  Seated();
  // The checks below pick out seed 99, 2 players, flags 3 and timer 30. The start also sets the
  // status to "playing" without a lobby line.
  Server("start 99 2 0 3 0 30");
  int seed = 0;
  ASSERT_TRUE(C.TakeStart(seed));
  EXPECT_EQ(seed, 99);
  EXPECT_FALSE(C.TakeStart(seed)) << "a notice is taken once";
  EXPECT_EQ(C.RoomPlayers, 2);
  EXPECT_EQ(C.RoomFlags, 3);
  EXPECT_EQ(C.RoomTimer, 30);
  EXPECT_EQ(C.RoomStatus, "playing");
  // No "live" has come since the start, so this move belongs to the replay of what was already
  // played.
  Server("mv 5 2 c 17 99");
  EXPECT_TRUE(C.NextIsReplayed());
  Server("live 42");
  int check = 0;
  ASSERT_TRUE(C.TakeLive(check));
  EXPECT_EQ(check, 42);
  Server("mv 6 1 p 0");
  auto moves = Drain();
  ASSERT_EQ(moves.size(), 2u);
  // The mark is fixed when a move arrives, not when it is taken: the first move is drained after
  // "live 42" and still counts as replayed.
  EXPECT_TRUE(moves[0].Replayed);
  EXPECT_FALSE(moves[1].Replayed);
  EXPECT_EQ(C.MoveCount, 0) << "an emptied queue starts again from the front";
  // A "live" without a value keeps the last one; a new start forgets the queue.
  Server("live");
  ASSERT_TRUE(C.TakeLive(check));
  EXPECT_EQ(check, 42);
  // Left in the queue on purpose, so that the next start has something to throw away.
  Server("mv 7 1 k");
  // A start also ends the live state, so moves after it count as replayed until the next "live".
  Server("start 5 3 0 0 1 0");
  EXPECT_FALSE(C.HasMove());
  EXPECT_FALSE(C.Live);
  // More moves than the first queue holds.
  for (int i = 0; i < 200; ++i) Server("mv " + std::to_string(i) + " 0 k");
  moves = Drain();
  ASSERT_EQ(moves.size(), 200u);
  // Sequence 199 at index 199 shows that the queue kept its order while growing.
  EXPECT_EQ(moves[199].Seq, 199);
}

TEST_F(ClientTest, StartWithAnImpossiblePlayerCountIsAFaultNotAGame) {
  Seated();
  for (const char* line : {"start 9 5 0 0 1 0", "start 9 1 0 0 1 0", "start 9 -4 0 0 1 0"}) {
    SCOPED_TRACE(line);
    // Set by hand to a valid count, so the last check of the loop shows that the refused line did
    // not overwrite it.
    C.RoomPlayers = 2;
    Server(line);
    int seed = 0;
    EXPECT_FALSE(C.TakeStart(seed));
    // The bad start leaves a fault notice in place of the start notice, and like the others it can
    // be taken only once.
    EXPECT_TRUE(C.TakeStartFault());
    EXPECT_FALSE(C.TakeStartFault());
    EXPECT_EQ(C.RoomPlayers, 2);
  }
  Server("start 9 4");  // fewer than seven words: nothing at all
  EXPECT_FALSE(C.TakeStartFault());
}

TEST_F(ClientTest, RoomLinesForPlayersSpectatorsAndSeatsThatDoNotExist) {
  Greeted("watch ABCD");
  // Seat -1 means a watcher. Seat then reads 0 and the token is dropped even though the line
  // carries one, so Watching must be asked before Seat is used.
  Server("room ABCD -1 1 tok");
  EXPECT_TRUE(C.Watching);
  EXPECT_EQ(C.Seat, 0);
  EXPECT_TRUE(C.SeatToken.empty());
  EXPECT_EQ(C.ClientPhase, cpInRoom);
  // A second room line on the same connection turns the watcher into a player, and only now is the
  // token kept.
  Server("room ABCD 2 0 tok2");
  EXPECT_FALSE(C.Watching);
  EXPECT_EQ(C.Seat, 2);
  EXPECT_EQ(C.SeatToken, "tok2");
  // Seats run from 0 to 3, with -1 for a watcher; the third line lacks its token. A refused line
  // is ignored as a whole, so the code does not become ZZZZ while the seat stays 2.
  for (const char* line : {"room ZZZZ 4 0 t", "room ZZZZ -2 0 t", "room ZZZZ 1 0"}) {
    SCOPED_TRACE(line);
    Server(line);
    EXPECT_EQ(C.RoomCode, "ABCD");
    EXPECT_EQ(C.Seat, 2);
  }
}

TEST_F(ClientTest, LobbyLinesGiveSettingsAndSeatKinds) {
  Seated();
  // After the status come four seat words, each a mark followed by a name.
  Server("lobby 4 1 3 1 60 1 lobby +Ann ~Bot _ # 0");
  EXPECT_EQ(C.RoomPlayers, 4);
  EXPECT_EQ(C.RoomTeams, 1);
  EXPECT_EQ(C.RoomFlags, 3);
  EXPECT_EQ(C.RoomSkill, 1);
  EXPECT_EQ(C.RoomTimer, 60);
  EXPECT_TRUE(C.RoomPublic);
  EXPECT_EQ(C.RoomStatus, "lobby");
  // "+Ann" splits into the mark '+' and the name Ann. A "#" is reported as 'x', the same answer an
  // index outside the seats gets.
  const char kinds[] = {'+', '~', '_', 'x'};
  const char* names[] = {"Ann", "Bot", "", ""};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(C.LobbySeatKind(i), kinds[i]);
    EXPECT_EQ(C.LobbySeatName(i), names[i]);
  }
  EXPECT_EQ(C.LobbySeatKind(7), 'x');
  EXPECT_EQ(C.LobbySeatName(-1), "");
  // Without its last word, or with a player count the engine cannot play,
  // the line changes nothing.
  Server("lobby 2 0 0 0 0 0 over +Zed # # # ");
  Server("lobby 9 0 0 0 0 0 over +Zed # # # 0");
  Server("lobby -2 0 0 0 0 0 over +Zed # # # 0");
  EXPECT_EQ(C.RoomPlayers, 4);
  EXPECT_EQ(C.LobbySeatName(0), "Ann");
  Server("lobby x y z w v 0 over +Zed # # # 0");  // numbers that do not parse: defaults
  EXPECT_EQ(C.RoomPlayers, 4);
  // Teams goes from 1 to 0 and the status from "lobby" to "over", which shows that the line was
  // applied with defaults and not ignored.
  EXPECT_EQ(C.RoomTeams, 0);
  EXPECT_EQ(C.RoomSkill, 1);
  EXPECT_EQ(C.RoomStatus, "over");
}

TEST_F(ClientTest, RoomListCounts) {
  Greeted();
  C.ListRooms();
  EXPECT_EQ(S.Sent.back(), "rooms");
  EXPECT_TRUE(C.AwaitingReply);
  // With no entries to wait for, the list is complete at once.
  Server("rooms 0");
  EXPECT_TRUE(C.RoomsComplete);
  EXPECT_FALSE(C.AwaitingReply);

  // The count comes first and each "rl" line fills the next place. The list is complete when as
  // many lines have come as were announced, so the third one here has no place.
  Server("rooms 2");
  EXPECT_FALSE(C.RoomsComplete);
  Server("rl AAAA lobby 4 1 0 0 Ann");
  Server("rl BBBB playing 2 2 3 30 Bob");
  Server("rl CCCC lobby 3 1 0 0 Cy");
  EXPECT_TRUE(C.RoomsComplete);
  ASSERT_EQ(C.Rooms.size(), 2u);
  EXPECT_EQ(C.GetRoom(1).Code, "BBBB");
  EXPECT_EQ(C.GetRoom(1).Size, 2);
  EXPECT_EQ(C.GetRoom(1).Seated, 2);
  EXPECT_EQ(C.GetRoom(1).Info2, "playing");
  EXPECT_EQ(C.GetRoom(1).Info5, 3);
  EXPECT_EQ(C.GetRoom(1).Info6, 30);
  EXPECT_EQ(C.GetRoom(1).Info7, "Bob");
  // An index outside the list gives an empty entry, so a caller need not check the range first.
  EXPECT_EQ(C.GetRoom(5).Code, "");
  Server("rl DDDD lobby 4 x y z Di");  // beyond the count: ignored
  EXPECT_EQ(C.RoomsReceived, 2);

  // A negative count is an empty, complete list; an absurd one is refused
  // without allocating, and its "rl" lines find no place.
  Server("rooms -3");
  EXPECT_TRUE(C.RoomsComplete);
  EXPECT_TRUE(C.Rooms.empty());
  Server("rooms 2000000000");
  // A refused count leaves the list incomplete, unlike "rooms 0", which is a valid empty list.
  EXPECT_FALSE(C.RoomsComplete);
  EXPECT_TRUE(C.Rooms.empty());
  Server("rl AAAA lobby 4 1 0 0 Ann");
  EXPECT_EQ(C.RoomsReceived, 0);
  Server("rooms 1000");
  // The places exist as soon as the count arrives, before any "rl" line, so Rooms.size() says what
  // was announced and RoomsReceived what has come.
  EXPECT_EQ(C.Rooms.size(), 1000u);
  Server("rooms 1001");  // one past the limit
  // The refusal also clears the 1000 places of the list before it.
  EXPECT_TRUE(C.Rooms.empty());
  EXPECT_FALSE(C.RoomsComplete);
}

TEST_F(ClientTest, ChatLinesAndTheirQueue) {
  Seated();
  // The text is taken as it stands after the name, so the double blank and the one at the end
  // survive.
  Server("chat 2 Ann hello  there ");
  Server("chat -1 Watcher hi");
  // A seat that does not parse becomes 0, whereas one that parses but lies outside -1 to 3 drops
  // the line, as in the list below.
  Server("chat x Bob default seat");
  // The first three have no text after the name. "chatty" shows that the first word must match as
  // a whole and not just by its beginning.
  for (const char* dropped : {"chat 2 Ann", "chat 2 Ann ", "chat 2", "chat 9 Ann hi",
                              "chat -2 Ann hi", "chatty 1 Ann hi"}) {
    Server(dropped);
  }
  TChatMsg m;
  ASSERT_TRUE(C.PopChat(m));
  EXPECT_EQ(m.Seat, 2);
  EXPECT_EQ(m.Name, "Ann");
  EXPECT_EQ(m.Text, "hello  there ");
  ASSERT_TRUE(C.PopChat(m));
  EXPECT_EQ(m.Seat, -1);
  ASSERT_TRUE(C.PopChat(m));
  EXPECT_EQ(m.Seat, 0);
  EXPECT_EQ(m.Text, "default seat");
  EXPECT_FALSE(C.PopChat(m));

  for (int i = 0; i < 33; ++i) Server("chat 1 Bob line" + std::to_string(i));
  // The queue was emptied above, so these 32 are what is left of the 33 lines: line0 made room for
  // line32.
  EXPECT_EQ(C.ChatCount(), 32);
  ASSERT_TRUE(C.PopChat(m));
  EXPECT_EQ(m.Text, "line1") << "the oldest went first";
}

TEST_F(ClientTest, SayIsTrimmedCutAndOnlyInARoom) {
  Greeted();
  C.Say("not in a room yet");
  // The last line sent is still the greeting, so nothing went out.
  EXPECT_EQ(S.Sent.back(), "hello 101 0.1.0 Ann");
  Server("room ABCD 0 1 t");
  C.Say("   ");
  EXPECT_EQ(S.Sent.back(), "hello 101 0.1.0 Ann");
  // Blanks and the line break at the ends go, blanks inside stay.
  C.Say("  hi  there \n");
  EXPECT_EQ(S.Sent.back(), "say hi  there");
  // The limit of 200 bytes is for the text alone; the word "say" and its blank come on top.
  C.Say(std::string(250, 'a'));
  EXPECT_EQ(S.Sent.back(), "say " + std::string(200, 'a'));
  // 199 bytes and a two-byte letter: the letter is not cut in half.
  C.Say(std::string(199, 'a') + "\xC3\xA9" + "b");
  // The letter would take bytes 200 and 201, so the text ends before it at 199, and the "b" behind
  // it is lost too.
  EXPECT_EQ(S.Sent.back(), "say " + std::string(199, 'a'));
}

TEST_F(ClientTest, CommandsOnTheWire) {
  Seated(0);
  C.TakeSeat(2);
  // Booleans travel as 1 and 0, so teams true and public false give "config 4 1 3 0 90 0".
  C.SendConfig(4, true, 3, 0, 90, false);
  C.StartGame();
  C.Rematch();
  // The code is trimmed and put in capitals before it is sent.
  C.Join("  abcd ");
  C.SendMove(12, {mkDiscard, 3, -1});
  C.SendMove(13, {mkCut, 17, -1});
  C.SendMove(14, {mkContinue, 0, -1});
  // 9 is not a known kind. It is written as "k" and its numbers are left out.
  C.SendMove(15, {9, 1, 1});
  C.SendMove(16, {mkMuggins, 0, -1});
  C.SendMove(17, {mkClaim, 12, -1});
  const std::vector<std::string> want = {
      "seat 2",       "config 4 1 3 0 90 0", "start",   "rematch", "join ABCD",
      "mv 12 d 3 -1", "mv 13 c 17",          "mv 14 k", "mv 15 k", "mv 16 g",
      "mv 17 m 12"};
  // Only the end of the list is compared, because Seated has already sent the greeting and the
  // first join.
  EXPECT_EQ(std::vector<std::string>(S.Sent.end() - want.size(), S.Sent.end()), want);
  C.LeaveRoom();
  EXPECT_EQ(S.Sent.back(), "leave");
  // The room is forgotten at once: no answer from the server is played in between.
  EXPECT_EQ(C.ClientPhase, cpIdle);
  EXPECT_TRUE(C.RoomCode.empty());
  EXPECT_FALSE(C.RejoinArmed);
}

// Whatever a server sends, a name keeps to the server's own limit of 20
// bytes (a seat word to its mark and 20), a room code to 16, a message to
// 400, each cut at a character boundary.
TEST_F(ClientTest, TextsFromTheServerAreCutToTheirLimits) {
  Seated();
  // After 19 letters this one would end at byte 21. A plain cut at 20 would keep half of it, so
  // the name must stop at 19.
  const std::string e = "\xC3\xA9";  // two bytes
  const struct {
    std::string Line;
    // A function, because the value can be read only after the line has been delivered, and the
    // cases look in different places.
    std::function<std::string()> Kept;
    std::string Want;
  } cases[] = {
      {"lobby 4 0 0 1 0 0 lobby +" + std::string(20, 'a') + " +" + std::string(21, 'b') + " # # 0",
       [&] { return C.SeatWords[0] + "|" + C.SeatWords[1]; },
       "+" + std::string(20, 'a') + "|+" + std::string(20, 'b')},
      {"lobby 4 0 0 1 0 0 lobby +" + std::string(19, 'a') + e + " # # # 0",
       [&] { return C.SeatWords[0]; }, "+" + std::string(19, 'a')},
      {"chat 1 " + std::string(21, 'n') + " hi",
       [&] {
         TChatMsg m;
         // If the line queued nothing, the empty string makes the comparison fail without reading
         // a message that was never filled.
         return C.PopChat(m) ? m.Name + ":" + m.Text : "";
       },
       std::string(20, 'n') + ":hi"},
      {"err " + std::string(401, 'x'), [&] { return C.ErrorMessage; }, std::string(400, 'x')},
      {"err " + std::string(400, 'y'), [&] { return C.ErrorMessage; }, std::string(400, 'y')},
      {"room " + std::string(17, 'R') + " 1 0 t", [&] { return C.RoomCode; }, std::string(16, 'R')},
  };
  for (const auto& k : cases) {
    // Some lines are over 400 bytes long, so the trace shows only their beginning.
    SCOPED_TRACE(k.Line.substr(0, 40));
    Server(k.Line);
    EXPECT_EQ(k.Kept(), k.Want);
  }
}

TEST_F(ClientTest, RejectsAreCountedAndErrorsKept) {
  Seated();
  Server("rej");
  Server("rej");
  EXPECT_EQ(C.RejectCount, 2);
  Server("err   Only the host can start the game.  ");
  EXPECT_EQ(C.ErrorMessage, "Only the host can start the game.");
  EXPECT_EQ(C.RoomCode, "ABCD") << "an error in a room keeps the room";
  // The rejoin is disarmed, so a later drop does not make this client go for the seat again.
  Server("replaced");
  EXPECT_FALSE(C.RejoinArmed);
  EXPECT_EQ(C.ErrorMessage,
            "This game was opened in another window, which has taken over your seat.");
  Server("timeout 2");
  int seat = 0;
  ASSERT_TRUE(C.TakeTimeout(seat));
  EXPECT_EQ(seat, 2);
  // Seats end at 3, so both lines leave no notice to take.
  Server("timeout 4");
  Server("clock 9 30");
  EXPECT_FALSE(C.TakeTimeout(seat)) << "a seat the game does not have";
  int seconds = 0;
  EXPECT_FALSE(C.TakeClock(seat, seconds));
  Server("clock 1 30");
  ASSERT_TRUE(C.TakeClock(seat, seconds));
  EXPECT_EQ(seconds, 30);
  const int notes = Notes;
  Server("   ");
  EXPECT_EQ(Notes, notes) << "a line with no words tells nobody";
  // A word the client does not know still notifies once, unlike the blank line before it.
  Server("frobnicate 1 2");
  EXPECT_EQ(Notes, notes + 1);
}

TEST_F(ClientTest, PerfectEntryGoesInChunksAtOnceOrAfterOk) {
  // 2500 characters do not divide evenly by the chunk size of 1200: the chunks hold 1200, 1200 and
  // 100, and the last line is 104 bytes long with "pfx " in front.
  std::string proof;
  for (int i = 0; i < 2500; ++i) proof += static_cast<char>('0' + i % 10);
  // Offline: it waits for the greeting.
  C.SendPerfect("Ann", proof);
  EXPECT_TRUE(C.PerfectBusy());
  C.Connect("gamehost", 8766, "/ws", false, "Ann", "");
  Accept();
  // Only the greeting has gone out; the entry waits for "ok" like any first line.
  EXPECT_EQ(S.Sent.size(), 1u);
  Server("ok");
  // The greeting, three chunks and the closing "perfect" line, which carries the name and must
  // come last.
  ASSERT_EQ(S.Sent.size(), 5u);
  EXPECT_EQ(S.Sent[1], "pfx " + proof.substr(0, 1200));
  EXPECT_EQ(S.Sent[2], "pfx " + proof.substr(1200, 1200));
  EXPECT_EQ(S.Sent[3], "pfx " + proof.substr(2400));
  EXPECT_EQ(S.Sent[3].size(), 104u);
  EXPECT_EQ(S.Sent[4], "perfect Ann");
  EXPECT_TRUE(C.PerfectProof.empty());
  EXPECT_TRUE(C.PerfectBusy()) << "the answer is still awaited";
  Server("perfect  ok 12 ");
  EXPECT_EQ(C.PerfectAnswer, "ok 12");
  EXPECT_FALSE(C.PerfectBusy());
  // Connected: sent at once.
  C.SendPerfect("Bo", "1.2.0.121.0:");
  // No "ok" is needed in between, because this connection has already been greeted.
  EXPECT_EQ(S.Sent.back(), "perfect Bo");
  EXPECT_EQ(S.Sent[S.Sent.size() - 2], "pfx 1.2.0.121.0:");
  // The new entry cleared "ok 12", so an old answer cannot be taken for the new one.
  EXPECT_TRUE(C.PerfectAnswer.empty());
}

TEST_F(ClientTest, AnAnswerToNothingSentIsIgnored) {
  Greeted();
  Server("perfect ok 3");
  EXPECT_TRUE(C.PerfectAnswer.empty()) << "nothing was submitted";
  EXPECT_FALSE(C.PerfectBusy());
  C.SendPerfect("Ann", "1.2.0.121.0:");
  Server("perfect ok 4");
  EXPECT_EQ(C.PerfectAnswer, "ok 4");
  // Emptied by hand, so that a second answer, if it were accepted, would show.
  C.PerfectAnswer.clear();
  Server("perfect ok 5");
  EXPECT_TRUE(C.PerfectAnswer.empty()) << "one answer per entry";
}

// An entry whose answer has not come when the connection ends is sent again
// after the next greeting; when the connection is gone for good it is
// handed back, and nothing keeps the client busy.
TEST_F(ClientTest, AnUnansweredEntryGoesAgainOrIsHandedBack) {
  Seated();
  C.SendPerfect("Ann", "proof");
  ASSERT_EQ(S.Sent.back(), "perfect Ann");
  std::string name, proof;
  // The drop happens in a room, so a rejoin is armed and the client keeps the entry for the next
  // connection.
  Drop();
  EXPECT_TRUE(C.RejoinArmed);
  EXPECT_FALSE(C.TakeUnsentPerfect(name, proof)) << "a rejoin is under way";
  C.TickRejoin(800);
  Accept();
  // Taken after Accept, so the comparison below starts behind the new greeting and covers only
  // what "ok" sets off.
  const size_t n = S.Sent.size();
  Server("ok");
  // The entry is sent again from its first chunk and goes ahead of the join.
  EXPECT_EQ(std::vector<std::string>(S.Sent.begin() + n, S.Sent.end()),
            (std::vector<std::string>{"pfx proof", "perfect Ann", "join ABCD tok123"}));
  // Gone for good before the answer: handed back once.
  C.Disconnect();
  ASSERT_TRUE(C.TakeUnsentPerfect(name, proof));
  EXPECT_EQ(name, "Ann");
  EXPECT_EQ(proof, "proof");
  EXPECT_FALSE(C.PerfectBusy());
  EXPECT_FALSE(C.TakeUnsentPerfect(name, proof));
}

// Any line at all shows the server is there; only an open connection's
// silence counts, and it counts as such only past 50 s.
TEST_F(ClientTest, SilenceIsCountedOnAnOpenConnectionOnly) {
  C.TickSilence(60000);
  EXPECT_FALSE(C.ServerSilent()) << "offline, nobody is silent";
  Seated();
  // Exactly the limit is not yet silence; the one millisecond after it is.
  C.TickSilence(SilentLimitMs);
  EXPECT_FALSE(C.ServerSilent());
  C.TickSilence(1);
  EXPECT_TRUE(C.ServerSilent());
  Server("pong");
  EXPECT_FALSE(C.ServerSilent());
  // The count is past the limit before the drop, so the check below fails if the old silence
  // outlives the connection.
  C.TickSilence(SilentLimitMs + 1);
  Drop();
  C.TickSilence(1);
  EXPECT_FALSE(C.ServerSilent()) << "a rejoin is no silence of the server";
}

// A complaint is an "err" inside a room; the same word refusing a seat
// back is the end of that room instead.
TEST_F(ClientTest, ComplaintsInARoomAndRefusedSeatsAreToldApart) {
  Greeted();
  // There is no room and no seat being asked for, so this is not counted as a complaint.
  Server("err The server is full.");
  EXPECT_EQ(C.ComplaintSerial, 0) << "not in a room";
  Server("room ABCD 1 0 tok123");
  Server("err You are chatting too fast: wait a few seconds.");
  EXPECT_EQ(C.ComplaintSerial, 1);
  std::string code;
  EXPECT_FALSE(C.TakeRejoinRefused(code));
  // From here on the client is asking for its seat back, so the next "err" is the answer to that
  // join.
  Drop();
  C.TickRejoin(800);
  Accept();
  Server("ok");
  Server("err There is no room ABCD.");
  EXPECT_EQ(C.ComplaintSerial, 1);
  ASSERT_TRUE(C.TakeRejoinRefused(code));
  EXPECT_EQ(code, "ABCD");
  EXPECT_FALSE(C.TakeRejoinRefused(code)) << "told once";
}

// A seat from an earlier run: the token goes with the join, a dropped
// attempt is retried as any rejoin, and a refusal names the room.
TEST_F(ClientTest, ARejoinByTokenIsRetriedAndMayBeRefused) {
  // This arms the rejoin without any earlier room line, so a failed first attempt is retried where
  // a plain Connect would report an error.
  C.Rejoin("gamehost", 8766, "/ws", false, "Ann", "QX7P", "MixedCaseTok");
  EXPECT_TRUE(C.RejoinArmed);
  Drop("Cannot reach gamehost:8766 [?] (refused)");
  EXPECT_EQ(C.RetryDelay, 800);
  EXPECT_TRUE(C.ErrorMessage.empty()) << "the attempts go on";
  C.TickRejoin(800);
  Accept();
  Server("ok");
  // The token goes out exactly as given; only a code typed into Join is put in capitals.
  EXPECT_EQ(S.Sent.back(), "join QX7P MixedCaseTok");
  Server("err Your seat in room QX7P is gone: join the room again.");
  std::string code;
  ASSERT_TRUE(C.TakeRejoinRefused(code));
  EXPECT_EQ(code, "QX7P");
  EXPECT_FALSE(C.RejoinArmed);
}

TEST_F(ClientTest, VersionRefusalEndsWithoutARejoin) {
  Seated();
  // The refusal wins over the rejoin that being seated had armed. Without a version number the
  // message stays general.
  Server("reload");
  Drop();
  EXPECT_EQ(C.ClientPhase, cpOffline);
  EXPECT_EQ(C.ErrorMessage, "The server runs a different version of the game. Please update.");
  EXPECT_FALSE(C.RejoinArmed);
  C.TickRejoin(60000);
  // The one open is from Seated: even a minute of ticks starts no further attempt.
  EXPECT_EQ(S.Opens, 1);
  C.Connect("gamehost", 8766, "/ws", false, "Ann", "");
  Accept();
  Server("reload 0.2.0");
  EXPECT_EQ(C.ErrorMessage,
            "The server runs version 0.2.0 of the game, this is 0.1.0. Please update (reload the "
            "page).");
  EXPECT_TRUE(C.VersionRefused);
}

TEST_F(ClientTest, ADropInARoomIsRetriedOnTheWholeSchedule) {
  Seated(1);
  Drop();
  EXPECT_EQ(C.ClientPhase, cpOffline);
  EXPECT_TRUE(C.RejoinArmed);
  EXPECT_TRUE(C.ErrorMessage.empty());
  // The wait in milliseconds before each attempt. After the eighth failure there is no further
  // delay and the client gives up.
  const int delays[] = {800, 1500, 2500, 4000, 6000, 8000, 12000, 15000};
  for (int k = 0; k < 8; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(C.RetryDelay, delays[k]);
    const int opens = S.Opens;
    // Stops one step short: for 800 this makes 15 steps, 750 ms in all, and the single tick below
    // completes the 800.
    for (int t = 0; t + 50 < delays[k]; t += 50) C.TickRejoin(50);
    EXPECT_EQ(S.Opens, opens) << "not before its time";
    C.TickRejoin(50);
    EXPECT_EQ(S.Opens, opens + 1);
    EXPECT_EQ(C.ClientPhase, cpConnecting);
    // Each attempt needs the join line anew, so code, token and seat must survive every failure.
    EXPECT_EQ(C.PendingLine, "join ABCD tok123");
    EXPECT_EQ(C.RoomCode, "ABCD");
    EXPECT_EQ(C.SeatToken, "tok123");
    EXPECT_EQ(C.Seat, 1);
    Drop("Cannot reach gamehost:8766 [?] (refused)");  // the attempt fails
  }
  EXPECT_EQ(C.ClientPhase, cpOffline);
  EXPECT_FALSE(C.RejoinArmed);
  EXPECT_EQ(C.ErrorMessage, "The connection to the server was lost.");
  EXPECT_EQ(C.RoomCode, "ABCD") << "kept until Disconnect";
  C.Disconnect();
  EXPECT_TRUE(C.RoomCode.empty());
}

TEST_F(ClientTest, ASuccessfulRejoinStartsTheScheduleAfresh) {
  Seated(1);
  Drop();
  C.TickRejoin(800);
  // The attempt is still connecting when it fails, so the schedule moves on from 800 to 1500.
  Drop();
  EXPECT_EQ(C.RetryDelay, 1500);
  C.TickRejoin(1500);
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join ABCD tok123");
  // Being back in the room sets the schedule to its start. Otherwise the next drop would wait
  // 2500.
  Server("room ABCD 1 0 tok123");
  EXPECT_EQ(C.RetryIndex, 0);
  Drop();
  EXPECT_EQ(C.RetryDelay, 800);
}

TEST_F(ClientTest, ARefusedRejoinForgetsTheRoom) {
  Seated(1);
  Drop();
  C.TickRejoin(800);
  Accept();
  Server("ok");
  // The same word that leaves the room alone while seated clears code and token here, because it
  // answers the rejoin.
  Server("err Your seat in room ABCD is gone: join the room again.");
  EXPECT_FALSE(C.RejoinArmed);
  EXPECT_TRUE(C.RoomCode.empty());
  EXPECT_TRUE(C.SeatToken.empty());
  EXPECT_EQ(C.ErrorMessage, "Your seat in room ABCD is gone: join the room again.");
}

TEST_F(ClientTest, BeginRejoinReconnectsAfter200msAsPlayerOrWatcher) {
  C.BeginRejoin();
  EXPECT_EQ(S.Opens, 0) << "without a room there is nothing to rejoin";
  Seated(2);
  // A replayed move, a "live" notice and a live move are all left untaken, so that BeginRejoin has
  // each of them to discard.
  Server("mv 0 1 k");
  Server("live 1");
  Server("mv 1 1 k");
  C.BeginRejoin();
  EXPECT_FALSE(C.HasMove()) << "the replay after the rejoin replaces them";
  int check = 0;
  EXPECT_FALSE(C.TakeLive(check));
  EXPECT_EQ(C.ClientPhase, cpOffline);
  EXPECT_FALSE(C.Live);
  EXPECT_EQ(S.Transport, lsClosed);
  const int opens = S.Opens;
  // 150 ms is too early, and the 50 after it reach the 200 exactly.
  C.TickRejoin(150);
  EXPECT_EQ(S.Opens, opens);
  C.TickRejoin(50);
  EXPECT_EQ(S.Opens, opens + 1);
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "join ABCD tok123");

  // Now a watcher, who has no token, so the rejoin asks with "watch" and the code alone.
  Server("room ABCD -1 0 -");
  C.BeginRejoin();
  C.TickRejoin(200);
  Accept();
  Server("ok");
  EXPECT_EQ(S.Sent.back(), "watch ABCD");
}

TEST(MoveText, WireFormsBothWays) {
  const struct {
    TCribMove Move;
    const char* Text;
  } cases[] = {
      {{mkDiscard, 3, -1}, "d 3 -1"}, {{mkDiscard, 0, 5}, "d 0 5"}, {{mkCut, 17, -1}, "c 17"},
      {{mkPlay, 2, -1}, "p 2"},       {{mkContinue, 0, -1}, "k"},   {{mkClaim, 29, -1}, "m 29"},
      {{mkMuggins, 0, -1}, "g"},
  };
  for (const auto& k : cases) {
    EXPECT_EQ(MoveToText(k.Move), k.Text);
    // Reading the text back and writing it again must give the same words, which checks both
    // directions without comparing fields.
    TCribMove back;
    ASSERT_TRUE(WordsToMove(SplitWords(k.Text), back)) << k.Text;
    EXPECT_EQ(MoveToText(back), k.Text);
  }
  // Kinds below and above the known ones are written as "k", so the line sent is always one that
  // can be read.
  EXPECT_EQ(MoveToText({-1, 0, 0}), "k");
  EXPECT_EQ(MoveToText({6, 0, 0}), "k");
  TCribMove m;
  // These words are the move alone, so a spare one as in "g 1" is refused, though in an "mv" line
  // it would be the check. The others are out of range (B may be -1 but not -2, a cut ends at 51),
  // incomplete or unknown.
  for (const char* bad : {"", "g 1", "k k", "d 1 -2", "c 52", "c -1", "p", "x"})
    EXPECT_FALSE(WordsToMove(SplitWords(bad), m)) << bad;
  EXPECT_EQ(SplitWords("  a  b c ").size(), 3u);
  // The replace leaves an x at each end with 98 blanks between them, which makes two words.
  EXPECT_EQ(SplitWords(std::string(100, 'x').replace(1, 98, std::string(98, ' '))).size(), 2u);
  std::string many;
  for (int i = 0; i < 30; ++i) many += "w ";
  // Words after the twentieth are dropped, however many the line has.
  EXPECT_EQ(SplitWords(many).size(), 20u);
  // The smallest int still parses, while one above the largest gives the default 7. A plus sign is
  // refused too, but a leading zero is not.
  EXPECT_EQ(WordToInt("-2147483648", 0), -2147483648);
  EXPECT_EQ(WordToInt("2147483648", 7), 7);
  EXPECT_EQ(WordToInt("+5", 7), 7);
  EXPECT_EQ(WordToInt("05", 7), 5);
}

}  // namespace
}  // namespace pegloft::test
