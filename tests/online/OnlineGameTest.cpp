// Online play end to end: headless controllers, each with a real WebSocket
// link, against the real pegloft-server on 127.0.0.1. Rooms, seats and
// settings, whole games with every move echoed and checked, chat with mute
// and blocking, a spectator, a connection cut by the server and rejoined, a
// refused move sent again, a mirror that falls out of step and catches up,
// leaving, and a 29 entered in the Hall of Fame.
#include <random>

#include "OnlineGameFixture.h"

namespace pegloft::test {
namespace {

TEST_F(OnlineGameTest, AWholeGameWithSeatsChatAndASpectator) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  TPlayer& cy = Add("Cy");
  ASSERT_TRUE(ann.Click("Play online") && ann.Click("Create a room"));
  ASSERT_TRUE(Until([&] { return ann.Seated(); })) << ann.C->ClientError();
  const std::string code = ann.C->Client->RoomCode;
  EXPECT_TRUE(ann.C->Client->IsHost);
  EXPECT_NE(ann.OnlineIni().find("token=" + ann.C->Client->SeatToken), std::string::npos);
  ASSERT_TRUE(ann.Click("Copy invite link"));
  EXPECT_EQ(ann.Copied, "Pegloft: join room " + code + " on server " + Server.Address());

  // Bob joins by the code as typed; seats are taken and given back.
  ASSERT_TRUE(bob.Click("Play online") && bob.Click("Join by code..."));
  bob.Answer(3, " " + code + " ");
  ASSERT_TRUE(Until([&] { return bob.Seated() && ann.Find("Seat 2: Bob"); }));
  EXPECT_FALSE(bob.Find("2p")) << "only the host changes the settings";
  ASSERT_TRUE(ann.Click("3p"));
  // Until its first "lobby" line a client assumes four seats, so both wait
  // for the news.
  ASSERT_TRUE(
      Until([&] { return ann.C->Client->RoomPlayers == 3 && bob.C->Client->RoomPlayers == 3; }));
  ASSERT_TRUE(bob.Find("Seat 3: (empty)") && bob.Find("Seat 3: (empty)")->Enabled);
  ASSERT_TRUE(bob.Click("Seat 3: (empty)"));
  ASSERT_TRUE(Until([&] { return ann.Find("Seat 3: Bob") && bob.C->Client->Seat == 2; }))
      << bob.C->ClientError() << "\n"
      << Server.Log();
  ASSERT_TRUE(Until([&] { return bob.Find("Seat 2: (empty)") != nullptr; }));
  ASSERT_TRUE(bob.Click("Seat 2: (empty)"));
  ASSERT_TRUE(Until([&] { return ann.Find("Seat 2: Bob") && bob.C->Client->Seat == 1; }));
  ASSERT_TRUE(ann.Click("2p") || Until([&] { return ann.Click("2p"); }));
  // Each settings button sends them all, so the host waits for the news.
  ASSERT_TRUE(
      Until([&] { return ann.C->Client->RoomPlayers == 2 && bob.C->Client->RoomPlayers == 2; }));
  ASSERT_TRUE(ann.Click("To 61"));
  ASSERT_TRUE(Until([&] { return (bob.C->Client->RoomFlags & 1) == 1; }));

  // Cy watches.
  ASSERT_TRUE(cy.Click("Play online") && cy.Click("Watch by code..."));
  cy.Answer(5, code);
  ASSERT_TRUE(Until([&] { return cy.Seated(); }));
  EXPECT_TRUE(cy.C->Client->Watching);
  EXPECT_TRUE(cy.OnlineIni().empty()) << "a watcher holds no seat";

  ASSERT_TRUE(ann.Click("Start the game"));
  ASSERT_TRUE(Until([&] {
    return ann.C->OnlineGame && bob.C->OnlineGame && cy.C->OnlineGame && ann.Settled() &&
           bob.Settled() && cy.Settled();
  }));
  EXPECT_EQ(ann.C->Mode, mdPlaying);
  EXPECT_EQ(ann.C->SeatName(1), "Bob");
  EXPECT_EQ(bob.C->SeatName(0), "Ann");
  EXPECT_EQ(cy.C->LocalSeat(), -1);

  // Chat both ways; muting and blocking hide Bob from Ann, not from Cy.
  ASSERT_TRUE(ann.Click("Chat") && ann.Click("Good luck!"));
  ASSERT_TRUE(Until([&] { return bob.Said("Good luck!") && cy.Said("Good luck!"); }));
  EXPECT_GT(bob.C->UnreadChat, 0);
  ASSERT_TRUE(bob.Click("Chat") && bob.Click("Type a message..."));
  EXPECT_EQ(bob.Asks.back().Tag, 6);
  bob.Answer(6, "hello Ann");
  ASSERT_TRUE(Until([&] { return ann.Said("hello Ann"); }));
  ASSERT_TRUE(ann.Click("Chat") && ann.Click("Mute chat"));
  bob.Answer(6, "are you there");
  ASSERT_TRUE(Until([&] { return cy.Said("are you there"); }));
  Settle();
  EXPECT_FALSE(ann.Said("are you there"));
  ASSERT_TRUE(ann.Click("Unmute chat"));
  ann.Answer(6, "/block bob");
  EXPECT_TRUE(ann.C->IsBlocked("Bob"));
  bob.Answer(6, "can you see me");
  ASSERT_TRUE(Until([&] { return cy.Said("can you see me"); }));
  Settle();
  EXPECT_FALSE(ann.Said("can you see me"));
  ann.Answer(6, "/unblock Bob");
  EXPECT_FALSE(ann.C->IsBlocked("Bob"));
  if (ann.C->ChatOpen) {
    ASSERT_TRUE(ann.Click("Close"));
  }
  if (bob.C->ChatOpen) {
    ASSERT_TRUE(bob.Click("Close"));
  }

  // The whole game, through clicks.
  ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }))
      << ann.C->Game->Moves;
  ASSERT_TRUE(Until([&] { return cy.C->Mode == mdOver; }));
  ExpectSameGame(ann, bob);
  ExpectSameGame(ann, cy);
  ExpectEveryMoveEchoed(ann);
  ExpectEveryMoveEchoed(bob);
  EXPECT_EQ(cy.MovesSent(), 0);
  for (const TPlayer* p : {&ann, &bob, &cy}) {
    EXPECT_EQ(p->C->ResyncCount, 0) << p->Name << ": every check value matched";
    EXPECT_TRUE(p->C->Notice.empty()) << p->Name << ": " << p->C->Notice;
    EXPECT_EQ(p->C->Game->Target, 61);
  }
  EXPECT_GT(ann.Moves(), 30);
  EXPECT_FALSE(ann.C->WinnerText().empty());
}

TEST_F(OnlineGameTest, ACutConnectionRejoinsARefusedMoveGoesAgainAndAFaultCatchesUp) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  const std::string code = StartTwo(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= 8; }));

  // A move the server refuses: Bob may send it again, and it counts once.
  // (Two seats acting at once in the show also get one of them refused, so
  // the refusals are counted from here.)
  const int rejects = bob.C->Client->RejectCount;
  const size_t sent = bob.Sent.size();
  bob.Spoil = 1;
  const auto moveLines = [&] {
    std::vector<std::string> out;
    for (size_t i = sent; i < bob.Sent.size(); ++i)
      if (bob.Sent[i].starts_with("mv ")) out.push_back(bob.Sent[i]);
    return out;
  };
  ASSERT_TRUE(PlayUntil([&] { return moveLines().size() >= 2; }));
  EXPECT_GT(bob.C->Client->RejectCount, rejects);
  const std::vector<std::string> lines = moveLines();
  const auto seqOf = [](const std::string& l) { return std::stoi(l.substr(3)); };
  EXPECT_GE(seqOf(lines[0]), 100) << lines[0];
  EXPECT_LT(seqOf(lines[1]), 100) << lines[1];
  EXPECT_GE(seqOf(lines[1]), seqOf(lines[0]) - 100) << "sent again, not an older move";
  const int before = bob.Moves();
  ASSERT_TRUE(PlayUntil([&] { return bob.Moves() > before + 3; }));
  ASSERT_TRUE(Until([&] { return bob.Settled() && !bob.C->AwaitingEcho; }));
  ExpectEveryMoveEchoed(bob);

  // The server cuts both connections: each rejoins with its token, the
  // history comes back quietly and the game goes on.
  const std::string annToken = ann.C->Client->SeatToken;
  const std::string bobToken = bob.C->Client->SeatToken;
  // Bob's last move may have reached him and not yet Ann: the record is
  // taken once both have every move.
  ASSERT_TRUE(Until([&] {
    return ann.Settled() && bob.Settled() && !ann.C->AwaitingEcho && !bob.C->AwaitingEcho &&
           ann.C->Game->RecordText() == bob.C->Game->RecordText();
  }));
  const std::string record = ann.C->Game->RecordText();
  const std::vector<std::string> told(ann.C->Log.begin(), ann.C->Log.begin() + ann.C->LogCount);
  const long long heard = ann.C->LogSerial;
  Server.DropConnections();
  const auto sentJoin = [](const TPlayer& p, const std::string& line) {
    return std::find(p.Sent.begin(), p.Sent.end(), line) != p.Sent.end();
  };
  ASSERT_TRUE(Until([&] {
    return sentJoin(ann, "join " + code + " " + annToken) &&
           sentJoin(bob, "join " + code + " " + bobToken) && ann.Settled() && bob.Settled();
  })) << Server.Log();
  EXPECT_EQ(ann.C->Game->RecordText(), record);
  // The story of the game is rebuilt from the history, line for line, and
  // none of it is news again.
  EXPECT_EQ(std::vector<std::string>(ann.C->Log.begin(), ann.C->Log.begin() + ann.C->LogCount),
            told);
  EXPECT_EQ(ann.C->LogSerial, heard);
  EXPECT_TRUE(ann.C->Notice.empty());
  EXPECT_EQ(ann.C->Client->SeatToken, annToken);
  EXPECT_NE(ann.OnlineIni().find("token=" + annToken), std::string::npos);
  ExpectSameGame(ann, bob);

  // Ann's mirror falls out of step (a point too many for Bob): the next
  // move's check value shows it, she catches up from the server and the
  // "live" check clears the notice.
  ann.Use();
  ann.C->NetGame->Scores[1] += 1;
  ASSERT_TRUE(PlayUntil([&] { return ann.C->Notice == CatchingUp; }));
  ASSERT_TRUE(Until([&] { return ann.Settled() && ann.C->Notice.empty(); })) << ann.C->Notice;
  EXPECT_EQ(ann.C->ResyncCount, 1);
  ASSERT_TRUE(Until([&] { return CaughtUp(ann, bob); }));
  ExpectSameGame(ann, bob);

  ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }));
  ExpectSameGame(ann, bob);
  EXPECT_TRUE(ann.C->Notice.empty());
  EXPECT_TRUE(bob.C->Notice.empty());
}

// The server stops (as an upgrade stops it) and is killed in the middle of
// a game; each time it starts again and the players' own rejoins bring the
// game back, with every move either of them had seen and every check value
// matching.
TEST_F(OnlineGameTest, AGameSurvivesAStopAndAKillOfTheServer) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  StartTwo(ann, bob);
  int moves = 0;
  for (const bool kill : {false, true}) {
    moves += 12;
    ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= moves; }));
    const std::string annSaw = ann.C->Game->Moves;
    const std::string bobSaw = bob.C->Game->Moves;
    EXPECT_EQ(Server.Stop(kill), kill ? -1 : 0);
    ASSERT_TRUE(Server.Restart()) << Server.Log();
    ASSERT_TRUE(PlayUntil([&] {
      return ann.Settled() && bob.Settled() && ann.Moves() > moves + 2 && bob.Moves() > moves + 2;
    })) << Server.Log();
    EXPECT_EQ(ann.C->Game->Moves.substr(0, annSaw.size()), annSaw);
    EXPECT_EQ(bob.C->Game->Moves.substr(0, bobSaw.size()), bobSaw);
    moves = ann.Moves();
  }
  ASSERT_TRUE(PlayUntil([&] { return ann.C->Mode == mdOver && bob.C->Mode == mdOver; }));
  ExpectSameGame(ann, bob);
  for (const TPlayer* p : {&ann, &bob}) {
    EXPECT_EQ(p->C->ResyncCount, 0) << p->Name << ": every check value matched";
    EXPECT_TRUE(p->C->Notice.empty()) << p->Name << ": " << p->C->Notice;
  }
  EXPECT_NE(Server.Log().find("restored 1 rooms"), std::string::npos);
}

TEST_F(OnlineGameTest, LeavingGoesBackToTheMenuOrToTheLocalMatch) {
  TPlayer& ann = Add("Ann");
  TPlayer& bob = Add("Bob");
  StartTwo(ann, bob);
  ASSERT_TRUE(PlayUntil([&] { return ann.Moves() >= 4; }));
  ASSERT_TRUE(ann.Click("Leave"));
  EXPECT_EQ(ann.C->Mode, mdMenu);
  EXPECT_TRUE(ann.OnlineIni().empty());
  EXPECT_FALSE(ann.C->IsOnline());
  // The server's computer takes Ann's seat and Bob plays on.
  ASSERT_TRUE(Until([&] { return bob.C->SeatName(0) == "Computer"; }));
  const int moves = bob.Moves();
  ASSERT_TRUE(PlayUntil([&] { return bob.Moves() >= moves + 6; }));
  ASSERT_TRUE(bob.Click("Leave"));

  // With a local match on, leaving the online game goes back to it.
  ASSERT_TRUE(ann.Click("Play"));
  ann.Use();
  int i = -1, j = -1;
  ChooseDiscard(*ann.C->Game, 0, ann.Rng, skNormal, i, j);
  ASSERT_TRUE(ann.Click(acCard, i) && ann.Click(acCard, j) && ann.Click(acDiscardConfirm));
  const std::string local = ann.C->LocalGame->Moves;
  ann.C->KeyPress("Escape");
  ASSERT_EQ(ann.C->Mode, mdMenu);
  StartTwo(ann, bob);
  EXPECT_EQ(ann.C->Game, ann.C->NetGame.get());
  ASSERT_TRUE(ann.Click("Leave"));
  EXPECT_EQ(ann.C->Mode, mdPlaying);
  EXPECT_EQ(ann.C->Game, ann.C->LocalGame.get());
  EXPECT_EQ(ann.C->Game->Moves, local);
}

// The first deal of a seed the menu's generator makes from `rngSeed`, as a
// local match starts: the dealer is seat 1 (so seat 0 cuts) and seat 0 holds
// a jack and the three fives of the other suits, with the jack's five left
// in the deck.
struct TPerfectDeal {
  uint32_t RngSeed = 0;
  int Keep[4] = {};
  int CutIndex = -1;
};

bool FindPerfectDeal(TPerfectDeal& out) {
  for (uint32_t s = 1; s < 3000000; ++s) {
    std::mt19937 rng(s);
    std::uniform_int_distribution<int> d(0, 1999999999);
    TCribGame g;
    g.NewGame(2, false, 121, d(rng) + 1);
    if (g.Dealer != 1) continue;
    for (int suit = 0; suit < 4; ++suit) {
      int keep = 0;
      for (int k = 0; k < 6; ++k) {
        const int c = g.Hands[0][k];
        if ((CardRank(c) == 10 && CardSuit(c) == suit) || (CardRank(c) == 4 && CardSuit(c) != suit))
          out.Keep[keep++] = k;
      }
      if (keep != 4) continue;
      for (int p = g.DeckPos; p < 52; ++p) {
        if (g.Deck[p] == MakeCard(4, suit)) {
          out.RngSeed = s;
          out.CutIndex = p - g.DeckPos;
          return true;
        }
      }
    }
  }
  return false;
}

TEST_F(OnlineGameTest, APerfect29GoesIntoTheHallOfFame) {
  TPerfectDeal deal;
  ASSERT_TRUE(FindPerfectDeal(deal));
  TPlayer& ann = Add("Ann", deal.RngSeed);
  ann.Use();
  ann.C->SeedRng.seed(deal.RngSeed);
  ASSERT_TRUE(ann.Click("Play"));
  const TCribGame& g = *ann.C->Game;
  ASSERT_EQ(g.Dealer, 1);
  // Throw the two cards that are not part of the 29.
  for (int k = 0, chosen = 0; k < 6 && chosen < 2; ++k) {
    if (std::find(std::begin(deal.Keep), std::end(deal.Keep), k) != std::end(deal.Keep)) continue;
    ASSERT_TRUE(ann.Click(acCard, k));
    ++chosen;
  }
  ASSERT_TRUE(ann.Click(acDiscardConfirm));
  for (int step = 0; step < 10 && g.Phase == phDiscard; ++step) ann.C->Tick(650);
  ASSERT_EQ(g.Phase, phCut);
  const TRectF d = ann.C->Layout.DeckRect;
  ann.C->Click(static_cast<int>(std::floor(d.X + (deal.CutIndex + 0.5) * d.W / g.CardsLeft())),
               static_cast<int>(d.Y + d.H / 2));
  ASSERT_EQ(CardRank(g.Starter), 4);
  for (int step = 0; step < 100 && g.Phase == phPlay; ++step) {
    if (ann.C->ComputerShouldAct()) {
      ann.C->Tick(650);
    } else {
      ASSERT_EQ(g.Turn, 0);
      ASSERT_TRUE(ann.Click(acCard, ChoosePlay(g, 0, ann.Rng, skNormal)));
    }
  }
  ASSERT_EQ(g.Phase, phShow);
  ASSERT_GE(ann.C->PerfectMs, 0);
  EXPECT_EQ(ann.C->PerfectText, "You hold the best hand in cribbage!");
  ann.C->Tick(1300);
  ann.C->Click(20, 20);
  ASSERT_FALSE(ann.Asks.empty());
  ASSERT_EQ(ann.Asks.back().Tag, 7);
  ann.Answer(7, "Ann");
  EXPECT_TRUE(ann.Logged("Sending your perfect hand to the Hall of Fame..."));
  const std::string page = "http://" + Server.Address() + "/pegloft/play/scores";
  ASSERT_TRUE(Until([&] { return ann.Logged("In the Hall of Fame"); })) << Server.Log();
  EXPECT_EQ(ann.C->Log[ann.C->LogCount - 1], "In the Hall of Fame, number 1: " + page);
  EXPECT_EQ(ann.C->StatusText, "Your perfect hand is in the Hall of Fame: " + page);
  EXPECT_FALSE(ann.C->IsOnline()) << "the connection was for the entry alone";
  EXPECT_EQ(ann.C->Mode, mdPlaying) << "the local game goes on";
}

}  // namespace
}  // namespace pegloft::test
