/*
 * Turns the text of a game record back into a played game and notes any show of 29 on the way. The
 * text before the colon becomes a checked header that sets up the engine; the comma-separated
 * pieces after it are then parsed and applied one at a time, and the engine has the last word on
 * each move. A watch looks at the game after each accepted move and remembers which show it
 * examined last. The pieces are views into the record's text, so that text must outlive them.
 */
#include "rules/CribProof.h"

#include <cstdint>

namespace pegloft {

namespace {
constexpr int FailureMarker = -999999;
constexpr std::size_t MaxNumberLength = 11;
}  // namespace

// Text beyond the last kept piece is dropped without a sign, so a caller that must detect excess
// asks for one piece more than it allows.
int SplitText(std::string_view text, char separator, std::vector<std::string_view>& pieces,
              int maximum) {
  pieces.clear();
  std::size_t from = 0;
  while (static_cast<int>(pieces.size()) < maximum) {
    const std::size_t at = text.find(separator, from);
    if (at == std::string_view::npos) {
      pieces.push_back(text.substr(from));
      break;
    }
    pieces.push_back(text.substr(from, at - from));
    // After a trailing separator this equals the text's size, and the next pass adds a final empty
    // piece: "a," gives "a" and "".
    from = at + 1;
  }
  return static_cast<int>(pieces.size());
}

bool ParseNumber(std::string_view text, int& value) {
  // Every failing return leaves the marker in value, which is why the marker itself is refused as
  // input below.
  value = FailureMarker;
  if (text.empty() || text.size() > MaxNumberLength) return false;
  std::size_t pos = 0;
  const bool negative = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') pos = 1;
  if (pos == text.size()) return false;
  // At most eleven characters: the magnitude fits 64 bits comfortably.
  int64_t magnitude = 0;
  for (; pos < text.size(); ++pos) {
    const char c = text[pos];
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  const int64_t v = negative ? -magnitude : magnitude;
  if (v < INT32_MIN || v > INT32_MAX || v == FailureMarker) return false;
  value = static_cast<int>(v);
  return true;
}

// The first character is the seat, the second the kind, the rest its numbers: "1d3.17" is seat 1
// discarding with A = 3 and B = 17. Only the form is checked here. On failure seat and move may
// already be overwritten.
bool ParseMove(std::string_view text, int& seat, TCribMove& move) {
  if (text.size() < 2 || text[0] < '0' || text[0] > '3') return false;
  seat = text[0] - '0';
  move = TCribMove{0, 0, -1};
  const std::string_view rest = text.substr(2);
  switch (text[1]) {
    case 'c':
    case 'p':
    case 'm':
      move.Kind = text[1] == 'c' ? mkCut : text[1] == 'p' ? mkPlay : mkClaim;
      return ParseNumber(rest, move.A);
    case 'd': {
      const std::size_t dot = rest.find('.');
      if (dot == std::string_view::npos || dot == 0) return false;
      move.Kind = mkDiscard;
      return ParseNumber(rest.substr(0, dot), move.A) && ParseNumber(rest.substr(dot + 1), move.B);
    }
    case 'k':
    case 'g':
      move.Kind = text[1] == 'k' ? mkContinue : mkMuggins;
      return rest.empty();
    default:
      return false;
  }
}

bool ParseRecord(std::string_view record, TRecordHeader& header,
                 std::vector<std::string_view>& pieces) {
  pieces.clear();
  const std::size_t colon = record.find(':');
  if (colon == std::string_view::npos || colon == 0 || record.size() > MaxRecordLength)
    return false;

  std::vector<std::string_view> fields;
  // Asking for six pieces makes a surplus field show up as a count of 6 instead of vanishing.
  if (SplitText(record.substr(0, colon), '.', fields, 6) != 5) return false;
  int v[5];
  for (int k = 0; k < 5; ++k)
    if (!ParseNumber(fields[k], v[k])) return false;
  // Partnerships exist only with four players; the writer never sets the
  // flag otherwise.
  const bool teamsOk = v[2] == 0 || (v[2] == 1 && v[1] == 4);
  const bool targetOk = v[3] == 61 || v[3] == 121;
  const bool mugginsOk = v[4] == 0 || v[4] == 1;
  if (v[1] < 2 || v[1] > 4 || !teamsOk || !targetOk || !mugginsOk) return false;
  // Written only once every field has passed: "-5.4.1.61.0" gives seed -5, four players in
  // partnerships, target 61 and no muggins.
  header = TRecordHeader{v[0], v[1], v[2] == 1, v[3], v[4] == 1};

  return SplitText(record.substr(colon + 1), ',', pieces, MaxRecordPieces + 1) <= MaxRecordPieces;
}

void StartRecordGame(const TRecordHeader& header, TCribGame& game) {
  game.NewGame(header.Players, header.Teams, header.Target, header.Seed);
  game.Muggins = header.Muggins;
}

bool ApplyRecordMove(std::string_view piece, const TRecordHeader& header, TCribGame& game) {
  int seat = 0;
  TCribMove move;
  // The order matters: seat holds the piece's seat only after ParseMove succeeds.
  return ParseMove(piece, seat, move) && !game.IsOver() && seat < header.Players &&
         game.ApplyMove(seat, move);
}

void TPerfectWatch::AfterMove(const TCribGame& game) {
  // A count that wins the game ends it at once, so a winning 29 is seen only
  // in the over phase with the show's reason as the last score.
  const bool shown = game.Phase == phShow ||
                     (game.Phase == phOver &&
                      (game.LastScoreReason == "the hand" || game.LastScoreReason == "the crib"));
  // Hand number and show index together identify a show, so further moves during the same one are
  // not examined again.
  if (!shown || (game.HandNo == LastHandNo && game.ShowIndex == LastShowIndex)) return;
  LastHandNo = game.HandNo;
  LastShowIndex = game.ShowIndex;
  if (game.ShowScore.Total != 29) return;
  Found = true;
  Find.Seed = game.Seed;
  Find.Players = game.Players;
  Find.HandNo = game.HandNo;
  Find.ShowIndex = game.ShowIndex;
  Find.ShowSeat = game.ShowSeat;
  Find.IsCrib = game.ShowIsCrib;
  for (int k = 0; k < 4; ++k)
    Find.Hand[k] = game.ShowIsCrib ? game.Crib[k] : game.Hands[game.ShowSeat][k];
  Find.Hand[4] = game.Starter;
}

bool ReplayRecord(std::string_view record, TCribGame& game, int& moveCount, TPerfectWatch* watch) {
  moveCount = 0;
  TRecordHeader header;
  std::vector<std::string_view> pieces;
  if (!ParseRecord(record, header, pieces)) return false;
  StartRecordGame(header, game);
  for (const std::string_view piece : pieces) {
    // Empty pieces, such as the single one after a bare colon, are neither applied nor counted.
    if (piece.empty()) continue;
    // The game keeps the state reached by the moves before the refused one.
    if (!ApplyRecordMove(piece, header, game)) return false;
    ++moveCount;
    if (watch != nullptr) watch->AfterMove(game);
  }
  return true;
}

bool CheckRecord(std::string_view record, bool& found, TPerfectFind& find, int& moveCount) {
  TCribGame game;
  TPerfectWatch watch;
  const bool valid = ReplayRecord(record, game, moveCount, &watch);
  // A 29 in a record that does not replay proves nothing.
  found = valid && watch.Found;
  // Without a proven 29 the caller's find stays untouched.
  if (found) find = watch.Find;
  return valid;
}

}  // namespace pegloft
