// Feeds arbitrary bytes to the card-list reader of pegloft-analyse. Besides
// "no crash, no hang, no bad read" it checks that a list it accepts holds
// distinct real cards, reads back the same from its own short names, and,
// when it is a hand before the discard, analyses into sound figures.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "ai/CribDiscardText.h"

namespace {

using namespace pegloft;

void CheckAnalysis(const TCardList& list) {
  const int players = list.Count == 6 ? 2 : 3;
  for (const bool own : {false, true}) {
    TDiscardAnalysis a;
    if (!AnalyseDiscard(list.Cards.data(), list.Count, players, own, a)) std::abort();
    if (a.Count != (players == 2 ? 15 : 5)) std::abort();
    SortByNet(a);
    for (int k = 0; k < a.Count; ++k) {
      const TDiscardValue& v = a.Options[k];
      if (k > 0 && v.NetSum > a.Options[k - 1].NetSum) std::abort();
      if (v.HandMin < 0 || v.HandMin > v.HandMax || v.HandMax > 29) std::abort();
      if (v.Hand < v.HandMin || v.Hand > v.HandMax || v.Crib < 0 || v.Crib > 29) std::abort();
    }
    if (DiscardTableText(a).empty() || DiscardJson(a).empty()) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  TCardList list;
  std::string error;
  if (!ParseCardList(text, list, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (size > MaxCardText || list.Count > MaxCardList) std::abort();
  std::string again;
  bool seen[52] = {};
  for (int k = 0; k < list.Count; ++k) {
    const int card = list.Cards[k];
    if (!ValidCard(card) || seen[card]) std::abort();
    seen[card] = true;
    again += ShortCardName(card) + " ";
  }
  TCardList reread;
  if (!ParseCardList(again, reread, error) || reread.Count != list.Count) std::abort();
  for (int k = 0; k < list.Count; ++k)
    if (reread.Cards[k] != list.Cards[k]) std::abort();
  if (list.Count >= 5) CheckAnalysis(list);
  return 0;
}
