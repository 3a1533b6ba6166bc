// Feeds arbitrary bytes to the move reader and the record check. Besides
// "no crash, no hang, no bad read" it checks two round trips: a move that
// parses reads back the same from its canonical text, and a valid record
// rewritten by the engine that replayed it is valid with the same moves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "rules/CribProof.h"

namespace {

using namespace pegloft;

std::string Canonical(int seat, const TCribMove& m) {
  static const char Letters[] = "dcpkmg";
  std::string t = std::to_string(seat) + Letters[m.Kind];
  if (m.Kind == mkDiscard) t += std::to_string(m.A) + "." + std::to_string(m.B);
  if (m.Kind == mkCut || m.Kind == mkPlay || m.Kind == mkClaim) t += std::to_string(m.A);
  return t;
}

void CheckMove(std::string_view text) {
  int seat = -1;
  TCribMove move;
  if (!ParseMove(text, seat, move)) return;
  if (seat < 0 || seat > 3 || move.Kind < 0 || move.Kind > 5) std::abort();
  int seat2 = -1;
  TCribMove again;
  if (!ParseMove(Canonical(seat, move), seat2, again)) std::abort();
  if (seat2 != seat || again.Kind != move.Kind || again.A != move.A || again.B != move.B)
    std::abort();
}

void CheckWholeRecord(std::string_view record) {
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  if (!CheckRecord(record, found, find, moves)) return;
  TCribGame game;
  int replayed = 0;
  if (!ReplayRecord(record, game, replayed) || replayed != moves) std::abort();
  const std::string rewritten = game.RecordText();
  bool found2 = false;
  TPerfectFind find2;
  int moves2 = 0;
  if (!CheckRecord(rewritten, found2, find2, moves2) || moves2 != moves || found2 != found)
    std::abort();
  if (found && (find2.HandNo != find.HandNo || find2.ShowIndex != find.ShowIndex)) std::abort();
  TCribGame again;
  if (!ReplayRecord(rewritten, again, moves2) || again.StateHash() != game.StateHash())
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckMove(text);
  CheckWholeRecord(text);
  return 0;
}
