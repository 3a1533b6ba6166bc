// Template part of GameMirror.h.
#pragma once

#include "server/protocol/ServerLine.h"

namespace pegloft::server::testing {

template <class TStop>
TPlayResult PlaySeat(TWsTestClient& client, TGameMirror& mirror, int seat, TStop stop,
                     int maxLines) {
  TPlayResult result;
  int sentFor = -1;
  for (int i = 0; i < maxLines && !mirror.Over; ++i) {
    TCribMove move;
    if (mirror.Started && sentFor != mirror.NextSeq && mirror.MyMove(seat, move)) {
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

}  // namespace pegloft::server::testing
