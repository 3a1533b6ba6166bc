/*
 * Replays the server's lines on a local engine. A start line resets the mirror, each mv is applied
 * and its hash compared, and live and over are checked against the resulting state. Lines must
 * therefore be taken in arrival order; other kinds pass without changing anything.
 */
#include "GameMirror.h"

#include "ai/CribAI.h"
#include "server/protocol/ServerLine.h"

namespace pegloft::server::testing {

bool TGameMirror::Take(const std::string& line) {
  const auto w = Words(line);
  if (w.empty()) return true;
  int v[8] = {};
  // A missing word makes this false, so short lines are rejected without reading past w.
  const auto num = [&](std::size_t i) { return i < w.size() && ParseInt(w[i], v[i]); };
  if (w[0] == "start") {
    if (!(num(1) && num(2) && num(3) && num(4))) return Error = "bad start: " + line, false;
    // The fourth number holds flags: 3 means a target of 61 with muggins, 0 means 121 without.
    Game.NewGame(v[2], v[3] == 1, (v[4] & 1) ? 61 : 121, v[1]);
    Game.Muggins = (v[4] & 2) != 0;
    SetSeed(rng_, v[1]);
    NextSeq = 0;
    Started = true;
    Over = false;
    Moves.clear();
  } else if (w[0] == "live") {
    if (!num(1) || v[1] != Game.StateHash()) return Error = "live does not match: " + line, false;
    ++LiveChecks;
  } else if (w[0] == "over") {
    Over = true;
    Winner = num(1) ? v[1] : -99;
    if (!Game.IsOver() || Winner != Game.Winner) return Error = "over too soon: " + line, false;
  } else if (w[0] == "mv") {
    // mv SEQ SEAT MOVE... HASH: the move's words lie between seat and hash.
    std::string text = "mv " + (w.size() > 1 ? w[1] : std::string());
    // Stops before the hash: "mv 4 1 d 0 1 777" becomes "mv 4 d 0 1".
    for (std::size_t i = 3; i + 1 < w.size(); ++i) text += " " + w[i];
    const TCommand c = ParseCommand(text);
    if (!(num(1) && num(2)) || c.Kind != ckMove) return Error = "bad mv: " + line, false;
    if (v[1] != NextSeq) return Error = "out of sequence: " + line, false;
    if (!Game.ApplyMove(v[2], c.Move)) return Error = "the engine refuses: " + line, false;
    int hash = 0;
    if (!ParseInt(w.back(), hash) || hash != Game.StateHash()) {
      return Error = "state value differs: " + line, false;
    }
    // Advances only after the hash matches, so a repeated or skipped move fails the sequence
    // check.
    ++NextSeq;
    Moves.push_back(line);
  }
  return true;
}

bool TGameMirror::MyMove(int seat, TCribMove& move) {
  if (!Started || Game.IsOver()) return false;
  int due = -1;
  return ChooseMove(Game, rng_, skEasy, due, move) && due == seat;
}

}  // namespace pegloft::server::testing
