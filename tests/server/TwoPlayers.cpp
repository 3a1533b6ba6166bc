/*
 * Seats two clients in one room, starts their game, and checks mirrored games by replaying them.
 * The second client joins with the code read from the first one's "room" line, so that answer must
 * come before the join is sent. Fields are picked from the server's lines by word position.
 */
#include "TwoPlayers.h"

#include <gtest/gtest.h>

#include "rules/CribProof.h"

namespace pegloft::server::testing {

TSeated ExpectSeat(TWsTestClient& c) {
  const auto line = c.Expect("room");
  EXPECT_TRUE(line);
  if (!line) return {};
  const auto w = Words(*line);
  return TSeated{w.at(1), w.at(4), std::stoi(w.at(2))};
}

TTwoPlayers::TTwoPlayers(int annPort, int bobPort, const std::string& config)
    : ann(annPort), bob(bobPort) {
  EXPECT_TRUE(ann.Hello("Ann") && bob.Hello("Bob"));
  ann.Send("create");
  a = ExpectSeat(ann);
  bob.Send("join " + a.Code);
  b = ExpectSeat(bob);
  ann.Send(config);
  ann.Send("start");
}

void ExpectReplayMatches(const TGameMirror& m) {
  TCribGame g;
  g.NewGame(m.Game.Players, m.Game.Teams, m.Game.Target, m.Game.Seed);
  g.Muggins = m.Game.Muggins;
  for (const auto& line : m.Moves) {
    const auto w = Words(line);
    std::string text = "mv " + w[1];
    // Word 2 goes to ApplyMove and the last word is the expected hash, so both stay out of the
    // command: a line "X 3 0 p 1 99" becomes "mv 3 p 1".
    for (std::size_t i = 3; i + 1 < w.size(); ++i) text += " " + w[i];
    ASSERT_TRUE(g.ApplyMove(std::stoi(w[2]), ParseCommand(text).Move)) << line;
    ASSERT_EQ(std::to_string(g.StateHash()), w.back()) << line;
  }
  EXPECT_EQ(g.RecordText(), m.Game.RecordText());
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  EXPECT_TRUE(CheckRecord(g.RecordText(), found, find, moves));
  EXPECT_EQ(moves, static_cast<int>(m.Moves.size()));
}

void ReadWelcome(TWsTestClient& c, TGameMirror& mirror) {
  for (;;) {
    const auto line = c.Read();
    ASSERT_TRUE(line) << "the welcome ended early";
    ASSERT_TRUE(mirror.Take(*line)) << mirror.Error;
    if (line->rfind("live", 0) == 0) return;
  }
}

}  // namespace pegloft::server::testing
