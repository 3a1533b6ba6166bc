// Whole games over real sockets: two people, computers alone, refused
// moves, the turn timer, and a dropped player rejoining with the token.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "GameMirror.h"
#include "ServerFixture.h"
#include "TwoPlayers.h"
#include "WsTestClient.h"

namespace pegloft::server::testing {
namespace {

// Ann opens a room, sets it up and starts it with computers in the other
// seats.
void PlayAlone(TWsTestClient& ann, const std::string& config) {
  ASSERT_TRUE(ann.Hello("Ann"));
  ann.Send("create");
  ExpectSeat(ann);
  ann.Send(config);
  ann.Send("start");
}

TEST(ServerGame, TwoPeoplePlayAWholeGame) {
  TTestServer server;
  TTwoPlayers t(server.Port(), "config 2 0 1 0 0 0");
  TGameMirror annView, bobView;
  auto bob = std::async(std::launch::async, [&] { return PlaySeat(t.bob, bobView, 1, Never); });
  const TPlayResult ann = PlaySeat(t.ann, annView, 0, Never);
  const TPlayResult bobResult = bob.get();
  EXPECT_EQ(ann.Error, "");
  EXPECT_EQ(bobResult.Error, "");
  EXPECT_EQ(ann.Rejected + bobResult.Rejected, 0);
  ASSERT_TRUE(annView.Over && bobView.Over);
  // Everybody saw every move, in the same order, each exactly once.
  EXPECT_EQ(annView.Moves, bobView.Moves);
  EXPECT_EQ(static_cast<int>(annView.Moves.size()), ann.Sent + bobResult.Sent);
  EXPECT_EQ(annView.LiveChecks, 1);
  EXPECT_EQ(annView.Game.Target, 61);
  ExpectReplayMatches(annView);
  EXPECT_EQ(t.ann.Violations() + t.bob.Violations(), "");

  // The host may ask for a rematch; it deals a new game.
  t.ann.Send("rematch");
  const auto start = t.bob.Expect("start");
  ASSERT_TRUE(start);
  EXPECT_NE(Words(*start)[1], std::to_string(annView.Game.Seed));
  EXPECT_TRUE(t.bob.Expect("live"));
}

// The host configures the room, starts and leaves: computers play every
// seat to the end, which a watcher sees once the lobby shows the room so.
void ComputersFinishAlone(const std::string& config, const std::string& playingLobby) {
  TTestServer server;
  TWsTestClient host(server.Port()), watcher(server.Port());
  ASSERT_TRUE(host.Hello("Host") && watcher.Hello("Wat"));
  host.Send("create");
  const TSeated h = ExpectSeat(host);
  watcher.Send("watch " + h.Code);
  ExpectSeat(watcher);
  host.Send(config);
  host.Send("start");
  ASSERT_TRUE(host.Expect("live"));
  host.Send("leave");
  // The host's seat goes to the computer; the watcher sees it so.
  TGameMirror view;
  bool computerSeat = false;
  for (int i = 0; i < 100 && !computerSeat; ++i) {
    const auto line = watcher.Read();
    ASSERT_TRUE(line);
    ASSERT_TRUE(view.Take(*line)) << view.Error;
    computerSeat = *line == playingLobby;
  }
  EXPECT_TRUE(computerSeat);
  const TPlayResult r = PlaySeat(watcher, view, -1, Never);
  EXPECT_EQ(r.Error, "");
  EXPECT_TRUE(view.Over);
  // Played out to the target (a short game to 61 can take under 40 moves).
  const auto& scores = view.Game.Scores;
  EXPECT_GE(*std::max_element(scores.begin(), scores.end()), view.Game.Target);
  ExpectReplayMatches(view);
}

TEST(ServerGame, ComputersFinishAGameAlone) {
  ComputersFinishAlone("config 4 1 0 1 0 0", "lobby 4 1 0 1 0 0 playing _ _ _ _ 1");
}

// Expert bots (skill 6) play a two-player game to 61 between themselves.
TEST(ServerGame, ExpertComputersFinishAGameAlone) {
  ComputersFinishAlone("config 2 0 1 6 0 0", "lobby 2 0 1 6 0 0 playing _ _ # # 1");
}

TEST(ServerGame, RefusesMovesOutOfTurnOrSequence) {
  TTestServer server;
  TTwoPlayers t(server.Port(), "config 2 0 0 0 0 0");
  TWsTestClient eve(server.Port());
  ASSERT_TRUE(eve.Hello("Eve"));
  eve.Send("watch " + t.a.Code);
  TGameMirror view;
  while (const auto line = t.ann.Read()) {
    ASSERT_TRUE(view.Take(*line)) << view.Error;
    if (line->rfind("live", 0) == 0) break;
  }
  ASSERT_EQ(view.Game.Phase, phDiscard);
  const int due = view.Game.WhoseTurn();
  TWsTestClient& mover = due == 0 ? t.ann : t.bob;
  TWsTestClient& other = due == 0 ? t.bob : t.ann;
  const char* refused[] = {
      "mv 1 d 0 1",  // the wrong sequence number
      "mv 0 p 0",    // no play during the discard
      "mv 0 d 2 2",  // the same card twice
      "mv 0 d 9 1",  // no such card (the client would not send it)
      "mv 0 m 3",    // no claim now
      "mv 0 k x",
  };
  for (const char* line : refused) {
    mover.Send(line);
    EXPECT_EQ(mover.Expect("rej"), "rej") << line;
  }
  for (const auto& skipped : mover.Skipped()) EXPECT_NE(skipped.rfind("mv ", 0), 0u) << skipped;
  eve.Send("mv 0 d 0 1");
  EXPECT_EQ(eve.Expect("rej"), "rej");
  // Both may discard; once one has, the other's move with the old number
  // is refused and the new number is accepted.
  mover.Send("mv 0 d 0 1");
  const auto echo = mover.Expect("mv");
  ASSERT_TRUE(echo);
  EXPECT_EQ(Words(*echo)[1], "0");
  other.Send("mv 0 d 0 1");
  EXPECT_EQ(other.Expect("rej"), "rej");
  other.Send("mv 1 d 0 1");
  const auto second = other.Expect("mv");
  ASSERT_TRUE(second);
  EXPECT_EQ(Words(*second)[1], "1");
  EXPECT_EQ(Words(*second)[2], std::to_string(1 - due));
}

TEST(ServerGame, TheComputerMovesForAPersonWhoseTimeRunsOut) {
  TTestServer server;
  TWsTestClient ann(server.Port());
  PlayAlone(ann, "config 2 0 1 1 1 0");  // one second a turn; seat 1 is a computer
  // Ann never moves: every turn of hers ends in a timeout and a computer move.
  TGameMirror view;
  int timeouts = 0;
  int clocks = 0;
  int annMoves = 0;
  bool timedOutLast = false;
  while (annMoves < 3) {
    const auto line = ann.Read();
    ASSERT_TRUE(line);
    ASSERT_TRUE(view.Take(*line)) << view.Error;
    const auto w = Words(*line);
    if (w[0] == "clock") {
      ++clocks;
      EXPECT_EQ(w, (std::vector<std::string>{"clock", "0", "1"}));
    }
    if (w[0] == "timeout") {
      EXPECT_EQ(*line, "timeout 0");
      ++timeouts;
      timedOutLast = true;
    }
    if (w[0] == "mv" && w[2] == "0") {
      EXPECT_TRUE(timedOutLast) << *line;
      timedOutLast = false;
      ++annMoves;
    }
  }
  EXPECT_EQ(timeouts, 3);
  EXPECT_GE(clocks, 3);
}

TEST(ServerGame, ADroppedPlayerRejoinsWithTheToken) {
  TTestServer server;
  auto t = std::make_unique<TTwoPlayers>(server.Port(), "config 2 0 1 0 0 0");
  TGameMirror annView, bobView;
  const auto sixMoves = [](const TGameMirror& m) { return m.NextSeq >= 6; };
  auto bobPart =
      std::async(std::launch::async, [&] { return PlaySeat(t->bob, bobView, 1, sixMoves); });
  EXPECT_EQ(PlaySeat(t->ann, annView, 0, sixMoves).Error, "");
  ASSERT_EQ(bobPart.get().Error, "");
  ASSERT_EQ(annView.NextSeq, 6);

  // Ann's connection drops: her seat is kept, shown away.
  t->ann.Close();
  const auto away = t->bob.Expect("lobby");
  ASSERT_TRUE(away);
  EXPECT_NE(away->find(" ~Ann +Bob "), std::string::npos) << *away;

  // She comes back with her token: her seat, the room, the game so far and
  // a matching state value.
  TWsTestClient back(server.Port());
  ASSERT_TRUE(back.Hello("Ann"));
  back.Send("join " + t->a.Code + " " + t->a.Token);
  EXPECT_EQ(back.Read(), "room " + t->a.Code + " 0 1 " + t->a.Token);
  EXPECT_NE(back.Read().value_or("").find(" +Ann +Bob "), std::string::npos);
  TGameMirror rejoined;
  ReadWelcome(back, rejoined);
  EXPECT_EQ(rejoined.Moves, annView.Moves);
  EXPECT_EQ(rejoined.LiveChecks, 1);
  EXPECT_EQ(t->bob.Expect("lobby").value_or("").find(" +Ann +Bob ") != std::string::npos, true);

  // A second connection with the same token takes the seat over.
  TWsTestClient again(server.Port());
  ASSERT_TRUE(again.Hello("Ann"));
  again.Send("join " + t->a.Code + " " + t->a.Token);
  EXPECT_TRUE(again.Expect("room"));
  EXPECT_EQ(back.Expect("replaced"), "replaced");
  back.Send("mv 6 k");
  EXPECT_EQ(back.Expect("rej"), "rej");
  // A wrong token is refused with a reason.
  TWsTestClient thief(server.Port());
  ASSERT_TRUE(thief.Hello("Mallory"));
  thief.Send("join " + t->a.Code + " 0123456789abcdef0123456789abcdef");
  EXPECT_EQ(thief.Read(), "err Your seat in room " + t->a.Code + " is gone: join the room again.");

  // The game plays on to its end from where it was.
  TGameMirror finish;
  ReadWelcome(again, finish);
  auto bobEnd = std::async(std::launch::async, [&] { return PlaySeat(t->bob, bobView, 1, Never); });
  EXPECT_EQ(PlaySeat(again, finish, 0, Never).Error, "");
  EXPECT_EQ(bobEnd.get().Error, "");
  EXPECT_TRUE(finish.Over);
  EXPECT_EQ(finish.Moves, bobView.Moves);

  // Seat tokens never reach the log.
  for (const auto& line : server.Logs()) {
    EXPECT_EQ(line.find(t->a.Token), std::string::npos) << line;
    EXPECT_EQ(line.find(t->b.Token), std::string::npos) << line;
  }
}

// In the play only the seat on turn may move, even with a card that fits.
TEST(ServerGame, RefusesAPlayFromTheSeatNotOnTurn) {
  TTestServer server;
  TTwoPlayers t(server.Port(), "config 2 0 0 0 0 0");
  TGameMirror annView, bobView;
  const auto inPlay = [](const TGameMirror& m) { return m.Game.Phase == phPlay; };
  auto bob =
      std::async(std::launch::async, [&] { return PlaySeat(t.bob, bobView, 1, inPlay).Error; });
  ASSERT_EQ(PlaySeat(t.ann, annView, 0, inPlay).Error, "");
  ASSERT_EQ(bob.get(), "");
  ASSERT_EQ(annView.Game.Phase, phPlay);
  const int turn = annView.Game.Turn;
  TWsTestClient& mover = turn == 0 ? t.ann : t.bob;
  TWsTestClient& waiter = turn == 0 ? t.bob : t.ann;
  const std::string seq = std::to_string(annView.NextSeq);
  for (int card = 0; card < 4; ++card) {
    waiter.Send("mv " + seq + " p " + std::to_string(card));
    EXPECT_EQ(waiter.Expect("rej"), "rej") << card;
  }
  mover.Send("mv " + seq + " p 0");
  const auto played = waiter.Expect("mv");
  ASSERT_TRUE(played);
  EXPECT_EQ(Words(*played)[1], seq);
  EXPECT_EQ(Words(*played)[2], std::to_string(turn));
  for (const auto& line : waiter.Skipped()) EXPECT_NE(line.rfind("mv ", 0), 0u) << line;
}

// Ann claims less than her hand is worth whenever she can, in a team game
// with computers of the skill that calls muggins: a computer of the other
// side takes the points each time, never her partner.
TEST(ServerGame, AComputerCallsMugginsOnlyOnTheOtherSide) {
  TTestServer server;
  TWsTestClient ann(server.Port());
  PlayAlone(ann, "config 4 1 3 1 0 0");  // teams, to 61, muggins, normal skill
  int shortClaims = 0;
  std::vector<int> callers;
  const auto choose = [](TGameMirror& m, TCribMove& move) {
    const TCribGame& g = m.Game;
    if (g.Phase != phShow) return m.MyMove(0, move);
    if (g.Muggins && g.Claimed < 0) {
      move = TCribMove{mkClaim, std::max(0, g.ShowScore.Total - 1), -1};
      return g.ShowSeat == 0;
    }
    // Ann moves every counted hand on; a muggins call is the others'.
    move = TCribMove{mkContinue, 0, -1};
    return !g.MugginsOpen();
  };
  const auto note = [&](const TGameMirror& m) {
    const auto w = Words(m.Moves.back());
    shortClaims += w[3] == "m" && m.Game.MugginsOpen();
    if (w[3] == "g") callers.push_back(std::stoi(w[2]));
    return false;
  };
  TGameMirror view;
  // (Her discards race the computers', which are made at once, so some are
  // refused and sent again.)
  EXPECT_EQ(PlayWith(ann, view, choose, note).Error, "");
  ASSERT_TRUE(view.Over);
  ASSERT_GT(shortClaims, 0);
  EXPECT_EQ(static_cast<int>(callers.size()), shortClaims);
  for (const int seat : callers) EXPECT_EQ(seat % 2, 1) << "seat " << seat << " called muggins";
}

}  // namespace
}  // namespace pegloft::server::testing
