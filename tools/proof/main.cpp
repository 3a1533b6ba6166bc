// pegloft-proof: checks a game record (and finds a hand of 29 in it) or
// traces it move by move.
//   pegloft-proof check [FILE]   valid moves=N | invalid   (exit 0 | 1)
//   pegloft-proof trace [FILE]   one line per accepted move
//   pegloft-proof --help | --version
// Without FILE the record is read from standard input. Exit 2: usage or I/O.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "PegloftVersion.h"
#include "rules/CribProof.h"

namespace {

using namespace pegloft;

// No valid record is this long even with generous whitespace around it;
// reading stops here so a runaway input cannot exhaust memory.
constexpr std::size_t MaxInput = 16u << 20;

// Reads the whole stream; false on a read error (a directory, a failing
// device). Stops early past MaxInput: such a text is invalid anyway.
bool ReadAll(std::FILE* in, std::string& text) {
  text.clear();
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, in)) > 0) {
    text.append(buffer, got);
    if (text.size() > MaxInput) return true;
  }
  return std::ferror(in) == 0;
}

std::string_view Trim(std::string_view s) {
  const auto space = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
  };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

int Check(std::string_view record) {
  bool found = false;
  TPerfectFind find;
  int moves = 0;
  if (!CheckRecord(record, found, find, moves)) {
    std::printf("invalid\n");
    return 1;
  }
  std::printf("valid moves=%d\n", moves);
  if (found)
    std::printf(
        "perfect hand=%d show=%d seat=%d crib=%d cards=%d,%d,%d,%d starter=%d seed=%d "
        "players=%d\n",
        find.HandNo, find.ShowIndex, find.ShowSeat, find.IsCrib ? 1 : 0, find.Hand[0], find.Hand[1],
        find.Hand[2], find.Hand[3], find.Hand[4], find.Seed, find.Players);
  return 0;
}

int Trace(std::string_view record) {
  TRecordHeader header;
  std::vector<std::string_view> pieces;
  if (!ParseRecord(record, header, pieces)) {
    std::printf("invalid header\n");
    return 1;
  }
  TCribGame game;
  StartRecordGame(header, game);
  int number = 0;
  for (const std::string_view piece : pieces) {
    if (piece.empty()) continue;
    ++number;
    if (!ApplyRecordMove(piece, header, game)) {
      std::printf("refused %d %.*s\n", number, static_cast<int>(piece.size()), piece.data());
      return 1;
    }
    std::printf("%d %.*s phase=%d hash=%d scores=%d,%d,%d,%d winner=%d\n", number,
                static_cast<int>(piece.size()), piece.data(), static_cast<int>(game.Phase),
                game.StateHash(), game.Scores[0], game.Scores[1], game.Scores[2], game.Scores[3],
                game.Winner);
  }
  return 0;
}

int Usage() {
  std::fprintf(stderr, "usage: pegloft-proof check|trace [FILE]\n");
  return 2;
}

constexpr const char* Help =
    "Usage: pegloft-proof check [FILE]\n"
    "       pegloft-proof trace [FILE]\n"
    "Replays a Pegloft game record, read from FILE or standard input.\n"
    "  check      print \"valid moves=N\" and any hand or crib of 29, or \"invalid\"\n"
    "  trace      print the phase, state hash and scores after every move\n"
    "  --help     print this and leave\n"
    "  --version  print the version and leave\n"
    "Exit status: 0 valid, 1 invalid or refused, 2 usage or unreadable input.\n";

// A result that never reached its reader is no result.
int Flushed(int code) {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return code;
  std::fprintf(stderr, "pegloft-proof: cannot write to standard output\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) return Usage();
  const std::string command = argv[1];
  if (argc == 2 && (command == "--help" || command == "-h")) {
    std::fputs(Help, stdout);
    return Flushed(0);
  }
  if (argc == 2 && command == "--version") {
    std::printf("pegloft-proof %s\n", PEGLOFT_VERSION);
    return Flushed(0);
  }
  if (command != "check" && command != "trace") return Usage();

  std::string text;
  if (argc == 3) {
    std::FILE* file = std::fopen(argv[2], "rb");
    const bool ok = file != nullptr && ReadAll(file, text);
    if (file != nullptr) std::fclose(file);
    if (!ok) {
      std::fprintf(stderr, "pegloft-proof: cannot read %s\n", argv[2]);
      return 2;
    }
  } else if (!ReadAll(stdin, text)) {
    std::fprintf(stderr, "pegloft-proof: cannot read standard input\n");
    return 2;
  }
  const std::string_view record = Trim(text);
  return Flushed(command == "check" ? Check(record) : Trace(record));
}
