// Whole online games: players with real links against the real server, and
// the helpers that run their timers until something holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "OnlinePlayer.h"
#include "ServerProcess.h"

namespace pegloft::test {

using TSteady = std::chrono::steady_clock;

// Deadlines for a busy two-core machine running the sanitizer build; the
// tests assert what arrived, never how fast.
constexpr int StepSeconds = 60;
constexpr int GameSeconds = 300;

class OnlineGameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_GT(Server.Port(), 0) << Server.Log(); }
  void TearDown() override { Players.clear(); }

  TPlayer& Add(const std::string& name, uint32_t seed = 0) {
    Players.push_back(std::make_unique<TPlayer>(name, Server.Address(), seed ? seed : NextSeed++));
    return *Players.back();
  }

  // Runs every player's timers until done holds; false when time runs out.
  bool Until(const std::function<bool()>& done, int seconds = StepSeconds) {
    const auto deadline = TSteady::now() + std::chrono::seconds(seconds);
    while (!done()) {
      if (TSteady::now() > deadline) return false;
      for (auto& p : Players) p->Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // As Until, with every seated player making its decisions as they fall due.
  bool PlayUntil(const std::function<bool()>& done, int seconds = GameSeconds) {
    return Until(
        [&] {
          for (auto& p : Players) p->Act();
          return done();
        },
        seconds);
  }
  // Pumps a little longer, for news that should not come.
  void Settle() {
    int rounds = 0;
    Until([&] { return ++rounds > 40; });
  }

  // Ann creates a room and Bob joins it by its code; both sit, and the
  // game to 61 starts.
  std::string StartTwo(TPlayer& ann, TPlayer& bob) {
    EXPECT_TRUE(ann.Click("Play online") && ann.Click("Create a room"));
    EXPECT_TRUE(Until([&] { return ann.Seated(); })) << ann.C->ClientError();
    const std::string code = ann.C->Client->RoomCode;
    EXPECT_TRUE(bob.Click("Play online") && bob.Click("Join by code..."));
    bob.Answer(3, code);
    EXPECT_TRUE(Until([&] { return bob.Seated() && ann.Find("Seat 2: Bob"); }));
    EXPECT_TRUE(ann.Click("To 61"));
    EXPECT_TRUE(Until([&] { return (bob.C->Client->RoomFlags & 1) == 1; }));
    EXPECT_TRUE(ann.Click("Start the game"));
    EXPECT_TRUE(Until(
        [&] { return ann.C->OnlineGame && bob.C->OnlineGame && ann.Settled() && bob.Settled(); }));
    return code;
  }

  // Every move sent and not refused is in the record once, by its seat.
  void ExpectEveryMoveEchoed(const TPlayer& p) {
    const std::string& moves = p.C->Game->Moves;
    int mine = 0;
    for (size_t i = 0; i < moves.size(); ++i) {
      if ((i == 0 || moves[i - 1] == ',') && moves[i] - '0' == p.C->MySeat) ++mine;
    }
    EXPECT_EQ(p.MovesSent() - p.C->Client->RejectCount, mine) << p.Name;
  }
  // Neither waits for news or for the echo of its own move: a move just
  // made may have reached the other player and not yet its maker.
  static bool CaughtUp(const TPlayer& a, const TPlayer& b) {
    return a.Settled() && b.Settled() && !a.C->AwaitingEcho && !b.C->AwaitingEcho &&
           a.C->NextSeq == b.C->NextSeq;
  }
  void ExpectSameGame(const TPlayer& a, const TPlayer& b) {
    EXPECT_EQ(a.C->Game->RecordText(), b.C->Game->RecordText());
    EXPECT_EQ(a.C->NextSeq, b.C->NextSeq);
    EXPECT_EQ(a.C->Game->StateHash(), b.C->Game->StateHash());
  }

  TServerProcess Server;
  std::vector<std::unique_ptr<TPlayer>> Players;
  uint32_t NextSeed = 11;
};

}  // namespace pegloft::test
