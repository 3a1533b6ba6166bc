/*
 * Reads typed cards into card numbers and writes a discard analysis out as an aligned table or as
 * JSON. Parsing goes word by word and stops at the first one it cannot accept, leaving a message
 * in error. Both writers take the options in the order the analysis holds them, so a caller who
 * wants the best first sorts beforehand. Card names come from one function in either format, and
 * the parser can read them back.
 */
#include "ai/CribDiscardText.h"

#include <cstdio>

namespace pegloft {

namespace {

constexpr std::string_view RankLetters = "A23456789TJQK";
constexpr std::string_view SuitLetters = "CDHS";

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// One word: a rank (A, 2-10, T, J, Q, K) then a suit letter; NoCard otherwise.
int ReadCard(std::string_view word) {
  // Three characters leave room only for "10" and its suit; another two-character rank fails
  // below, as does a lone "1".
  if (word.size() < 2 || word.size() > 3) return NoCard;
  const size_t suit = SuitLetters.find(Upper(word.back()));
  if (suit == std::string_view::npos) return NoCard;
  const std::string_view rank = word.substr(0, word.size() - 1);
  size_t r = std::string_view::npos;
  if (rank == "10")
    r = 9;
  else if (rank.size() == 1)
    r = RankLetters.find(Upper(rank[0]));
  if (r == std::string_view::npos) return NoCard;
  return MakeCard(static_cast<int>(r), static_cast<int>(suit));
}

bool Separator(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\n' || c == '\r'; }

// Printable for an error message: control and non-ASCII bytes become '?',
// and a long word is cut.
std::string Quoted(std::string_view word) {
  std::string s = "\"";
  for (size_t i = 0; i < word.size() && i < 12; ++i) {
    // Unsigned, so that bytes from 0x80 up compare above 0x7F even where plain char is signed.
    const unsigned char c = static_cast<unsigned char>(word[i]);
    s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
  }
  return s + (word.size() > 12 ? "...\"" : "\"");
}

// The format must consume exactly one double; snprintf cuts longer text to fit the buffer.
std::string Format(const char* format, double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

std::string GivenText(const TDiscardValue& v) {
  std::string s = ShortCardName(v.Given[0]);
  if (v.Given[1] != NoCard) s += " " + ShortCardName(v.Given[1]);
  return s;
}

// Text already at or past the width is returned whole, never cut, so an overlong entry shifts its
// row.
std::string PadRight(std::string s, size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

std::string PadLeft(const std::string& s, size_t width) {
  return s.size() < width ? std::string(width - s.size(), ' ') + s : s;
}

std::string JsonCards(const int* cards, int n) {
  std::string s = "[";
  for (int k = 0; k < n; ++k) s += (k > 0 ? ",\"" : "\"") + ShortCardName(cards[k]) + "\"";
  return s + "]";
}

}  // namespace

bool ParseCardList(std::string_view text, TCardList& list, std::string& error) {
  // Cleared first, so nothing survives from an earlier call; after a failure the list still holds
  // the cards read before the bad word.
  list = TCardList{};
  error.clear();
  if (text.size() > MaxCardText) {
    error = "the card list is too long";
    return false;
  }
  std::array<bool, 52> seen{};
  size_t i = 0;
  while (i < text.size()) {
    // Runs of separators are skipped one character at a time, so a word is never empty, and "5H,,
    // 10S" gives two cards.
    if (Separator(text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && !Separator(text[end])) ++end;
    const std::string_view word = text.substr(i, end - i);
    i = end;
    const int card = ReadCard(word);
    if (card == NoCard) {
      error = "unknown card " + Quoted(word) +
              " (write cards like 5H, 10S, JD: rank A, 2-10, J, Q, K and suit C, D, H, S)";
      return false;
    }
    // Compared by card number, so "10H" and "th" count as the same card. This comes before the
    // limit check, so a repeat in a full list is reported as a repeat.
    if (seen[card]) {
      error = "the " + CardName(card) + " is given twice";
      return false;
    }
    // Guards the write below, which would otherwise run past the end of Cards.
    if (list.Count == MaxCardList) {
      error = "more than " + std::to_string(MaxCardList) + " cards";
      return false;
    }
    seen[card] = true;
    list.Cards[list.Count++] = card;
  }
  // Empty or all-separator text also succeeds, with Count 0; callers that need a certain number of
  // cards must check it.
  return true;
}

std::string ShortCardName(int card) {
  if (!ValidCard(card)) return "";
  const int rank = CardRank(card);
  // Rank 9 is written "10" although the parser also takes T, so a name has two or three
  // characters.
  return (rank == 9 ? std::string("10") : std::string(1, RankLetters[rank])) +
         SuitLetters[CardSuit(card)];
}

std::string DiscardTableText(const TDiscardAnalysis& a) {
  std::string out = std::to_string(a.Players) + " players, " +
                    (a.OwnCrib ? "your crib: it counts for you.\n"
                               : "an opponent's crib: it counts against you.\n");
  // Six held cards mean two are given, at most "10H 10S" or 7 characters; with one given, the
  // heading "Discard" is the widest entry. The number columns of 7 and 5 match the spacing in the
  // heading, so change them together.
  const size_t width = a.Held == 6 ? 9 : 7;
  out += PadRight("Discard", width) + "   Hand   Crib    Net  Min  Max\n";
  for (int k = 0; k < a.Count; ++k) {
    const TDiscardValue& v = a.Options[k];
    out += PadRight(GivenText(v), width) + PadLeft(Format("%.2f", v.Hand), 7) +
           PadLeft(Format("%.2f", v.Crib), 7) + PadLeft(Format("%.2f", v.Net), 7) +
           PadLeft(std::to_string(v.HandMin), 5) + PadLeft(std::to_string(v.HandMax), 5) + "\n";
  }
  return out;
}

std::string DiscardJson(const TDiscardAnalysis& a) {
  // Strings go in without escaping, which holds because card names contain only letters and
  // digits.
  std::string out = "{\"players\":" + std::to_string(a.Players) +
                    ",\"own_crib\":" + (a.OwnCrib ? "true" : "false") +
                    ",\"cards\":" + JsonCards(a.Cards.data(), a.Held) + ",\"discards\":[";
  for (int k = 0; k < a.Count; ++k) {
    const TDiscardValue& v = a.Options[k];
    // Leaves out the NoCard slot, which would otherwise appear as an empty string in the list.
    const int given = v.Given[1] == NoCard ? 1 : 2;
    out += std::string(k > 0 ? "," : "") + "{\"discard\":" + JsonCards(v.Given.data(), given) +
           ",\"keep\":" + JsonCards(v.Kept.data(), 4) + ",\"hand\":" + Format("%.6f", v.Hand) +
           ",\"crib\":" + Format("%.6f", v.Crib) + ",\"net\":" + Format("%.6f", v.Net) +
           ",\"min\":" + std::to_string(v.HandMin) + ",\"max\":" + std::to_string(v.HandMax) + "}";
  }
  return out + "]}\n";
}

}  // namespace pegloft
