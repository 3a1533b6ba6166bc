// Game records: reading moves back and replaying a whole record through a
// fresh engine, which is how a perfect hand of 29 is proved.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "rules/Crib.h"

namespace pegloft {

// A 29 found while replaying a record.
struct TPerfectFind {
  int Seed = 0;
  int Players = 0;
  int HandNo = 0;
  int ShowIndex = 0;  // Players means the crib
  int ShowSeat = 0;
  bool IsCrib = false;
  std::array<int, 5> Hand{};  // the four cards as the engine held them, then the starter
};

// The settings a record starts with.
struct TRecordHeader {
  int Seed = 0;
  int Players = 0;
  bool Teams = false;
  int Target = 0;
  bool Muggins = false;
};

// Longest record accepted, and most comma-separated pieces after the colon.
constexpr std::size_t MaxRecordLength = 60000;
constexpr int MaxRecordPieces = 4000;

// Cuts text at every separator; empty stretches count. Keeps at most maximum
// pieces and returns how many were kept.
int SplitText(std::string_view text, char separator, std::vector<std::string_view>& pieces,
              int maximum);
// An optionally signed decimal integer that fits 32 bits, at most 11
// characters, and not the conversion's failure marker -999999.
bool ParseNumber(std::string_view text, int& value);
bool ParseMove(std::string_view text, int& seat, TCribMove& move);

// Checks the envelope of a record (length, header, number of pieces) and
// hands back the header and the move pieces (empty pieces included).
bool ParseRecord(std::string_view record, TRecordHeader& header,
                 std::vector<std::string_view>& pieces);
// Starts the engine a record describes.
void StartRecordGame(const TRecordHeader& header, TCribGame& game);
// Applies one non-empty move piece of a record with that header: false when
// it does not parse, names a seat beyond the players, comes after the end or
// the engine refuses it.
bool ApplyRecordMove(std::string_view piece, const TRecordHeader& header, TCribGame& game);

// Follows a game move by move and notes a hand or crib of 29 when one is
// shown; a later 29 replaces an earlier one.
class TPerfectWatch {
 public:
  // Call after every accepted move.
  void AfterMove(const TCribGame& game);
  bool Found = false;
  TPerfectFind Find;

 private:
  int LastHandNo = -1;
  int LastShowIndex = -1;
};

// Starts game from the record's header and applies its moves in order,
// skipping empty pieces. Stops at the first piece that does not parse or
// apply (false). moveCount counts the moves applied; watch, when given, sees
// the game after each of them.
bool ReplayRecord(std::string_view record, TCribGame& game, int& moveCount,
                  TPerfectWatch* watch = nullptr);

// Replays a record; true when every move applies. found tells whether a hand
// or crib of 29 was shown (the last one is described in find).
bool CheckRecord(std::string_view record, bool& found, TPerfectFind& find, int& moveCount);

}  // namespace pegloft
