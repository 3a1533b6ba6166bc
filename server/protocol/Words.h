// The words of a protocol line, as the game's client splits them: runs of
// characters other than the space, runs of spaces counting as one
// separator, no empty words at either end.
#pragma once

#include <string_view>
#include <vector>

namespace pegloft::server {

// Calls take(word) for each word in order until take returns false.
template <class TTake>
void ForEachWord(std::string_view line, TTake take) {
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start && !take(line.substr(start, i - start))) return;
  }
}

// Every word of the line; the views point into it.
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace pegloft::server
