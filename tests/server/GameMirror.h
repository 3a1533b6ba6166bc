// Follows a game from the server's lines with an engine of its own, as the
// game's client does, and plays one seat: the independent check that every
// relayed move applies, in order, with the state value the server sent.
#pragma once

#include <string>
#include <vector>

#include "WsTestClient.h"
#include "rules/Crib.h"
#include "server/protocol/ServerLine.h"

namespace pegloft::server::testing {

class TGameMirror {
 public:
  // Takes "start", "mv" and "live" lines; false (with Error) when a line
  // does not fit the game so far.
  bool Take(const std::string& line);
  // The move this seat should send now, if it is its turn.
  bool MyMove(int seat, TCribMove& move);

  TCribGame Game;
  int NextSeq = 0;
  bool Started = false;
  bool Over = false;
  int Winner = -1;
  int LiveChecks = 0;
  std::string Error;
  std::vector<std::string> Moves;  // the "mv" lines, in order

 private:
  TRng rng_{};
};

struct TPlayResult {
  std::string Error;
  int Sent = 0;
  int Rejected = 0;
  int Timeouts = 0;
};

// A stop condition for PlaySeat: play on to the end.
inline constexpr auto Never = [](const TGameMirror&) { return false; };

// Answers each turn at once with the move choose(mirror, move) gives,
// until the game is over (or stop says so after a move).
template <class TChoose, class TStop>
TPlayResult PlayWith(TWsTestClient& client, TGameMirror& mirror, TChoose choose, TStop stop,
                     int maxLines = 20000) {
  TPlayResult result;
  int sentFor = -1;
  for (int i = 0; i < maxLines && !mirror.Over; ++i) {
    TCribMove move;
    if (mirror.Started && sentFor != mirror.NextSeq && choose(mirror, move)) {
      client.Send("mv " + std::to_string(mirror.NextSeq) + " " + MoveText(move));
      sentFor = mirror.NextSeq;
      ++result.Sent;
    }
    const auto line = client.Read();
    if (!line) {
      result.Error = "no line from the server";
      return result;
    }
    if (*line == "rej") ++result.Rejected;
    if (line->rfind("timeout ", 0) == 0) ++result.Timeouts;
    if (!mirror.Take(*line)) {
      result.Error = mirror.Error;
      return result;
    }
    if (line->rfind("mv ", 0) == 0 && stop(mirror)) return result;
  }
  if (!mirror.Over) result.Error = "the game did not end";
  return result;
}

// Plays seat as the easy computer would, answering each of its turns at once.
template <class TStop>
TPlayResult PlaySeat(TWsTestClient& client, TGameMirror& mirror, int seat, TStop stop,
                     int maxLines = 20000) {
  const auto mine = [seat](TGameMirror& m, TCribMove& move) { return m.MyMove(seat, move); };
  return PlayWith(client, mirror, mine, stop, maxLines);
}

}  // namespace pegloft::server::testing
