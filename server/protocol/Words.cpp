/*
 * Gathers every word ForEachWord finds into a vector; an empty or all-space line gives none.
 */
#include "server/protocol/Words.h"

namespace pegloft::server {

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  ForEachWord(line, [&](std::string_view w) {
    words.push_back(w);
    return true;
  });
  return words;
}

}  // namespace pegloft::server
