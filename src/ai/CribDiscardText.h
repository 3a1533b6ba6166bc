// Cards as people type them ("5H 10s jd") and the discard analysis as text:
// the table and JSON of pegloft-analyse.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "ai/CribDiscard.h"

namespace pegloft {

// Longer input is refused before it is read: six cards need far less.
constexpr size_t MaxCardText = 256;
constexpr int MaxCardList = 6;

struct TCardList {
  std::array<int, MaxCardList> Cards{};
  int Count = 0;
};

// Cards separated by spaces or commas: rank A, 2-10 (or T), J, Q, K and suit
// C, D, H, S, in any case. False with a sentence in error for text that is
// too long, a word that is no card, a card given twice or more than six
// cards; one pass over the text.
bool ParseCardList(std::string_view text, TCardList& list, std::string& error);
// "5H", "10S", "AC": the form ParseCardList reads.
std::string ShortCardName(int card);

// Every option in aligned columns (discard, hand, crib, net, min, max),
// after a line that says whose crib it is.
std::string DiscardTableText(const TDiscardAnalysis& analysis);
// The same as one JSON object, for scripts.
std::string DiscardJson(const TDiscardAnalysis& analysis);

}  // namespace pegloft
