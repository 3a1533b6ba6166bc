/*
 * Turns a list of Hall of Fame entries into a complete HTML page or a JSON object, in the order
 * the caller passes them. Both builders clean the name through ShownName before escaping it for
 * their own format, and both take card names from CardText. Each call builds a new string by
 * appending, with no state kept between calls.
 */
#include "server/fame/FamePage.h"

#include "rules/CribCard.h"
#include "server/protocol/ServerText.h"

namespace pegloft::server {

namespace {

// A team game leaves out the player count: "two teams, to 121" against "3 players, to 121,
// muggins".
std::string GameText(const TFameEntry& e) {
  std::string text = e.Header.Teams ? "two teams" : std::to_string(e.Header.Players) + " players";
  text += ", to " + std::to_string(e.Header.Target);
  if (e.Header.Muggins) text += ", muggins";
  return text;
}

// The intro in PageHead quotes "dealt here", so the two wordings must change together.
std::string ProofText(const TFameEntry& e) {
  return e.DealtHere ? "dealt here" : "checked by replay only";
}

constexpr const char* PageHead = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Pegloft Hall of Fame</title>
<style>
body { font-family: sans-serif; margin: 0; padding: 1em; background: #1f4d2b; color: #f4efe1; }
h1 { font-size: 1.6em; margin: 0 0 0.3em; }
p.intro { margin: 0 0 1em; max-width: 40em; }
ol { list-style: none; padding: 0; margin: 0; max-width: 40em; }
li { background: #f4efe1; color: #222; border-radius: 0.5em; padding: 0.7em 0.9em; margin: 0 0 0.7em; }
.who { font-weight: bold; font-size: 1.15em; overflow-wrap: anywhere; }
.cards { font-size: 1.3em; margin: 0.2em 0; }
.red { color: #b3121b; }
.facts { color: #555; font-size: 0.9em; }
</style>
</head>
<body>
<h1>Pegloft Hall of Fame</h1>
<p class="intro">Every hand here is a perfect 29, proved by replaying the whole game it came from.
A game marked "dealt here" was shuffled and dealt by this server.</p>
)";

// Names filed before the cleaning took out bidi overrides and invisible
// characters are cleaned again on the way out.
std::string ShownName(const TFameEntry& e) { return CleanName(e.Name); }

}  // namespace

// Works in one pass, so the ampersands it writes are not escaped again. Both kinds of quote are
// replaced, which lets the result stand in a quoted attribute as well as in text. Other bytes,
// UTF-8 sequences included, pass unchanged.
std::string HtmlEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Adds no surrounding quotes; the caller writes them.
std::string JsonEscape(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char Hex[] = "0123456789abcdef";
      out += "\\u00";
      out += Hex[u >> 4];
      out += Hex[u & 15];
    } else {
      out += c;
    }
  }
  return out;
}

std::string CardText(int card) {
  // Must come first, because the rank and suit of the card index the tables below.
  if (!ValidCard(card)) return "?";
  static constexpr const char* Ranks[] = {"A", "2", "3",  "4", "5", "6", "7",
                                          "8", "9", "10", "J", "Q", "K"};
  static constexpr const char* Suits[] = {"\u2663", "\u2666", "\u2665", "\u2660"};
  return std::string(Ranks[CardRank(card)]) + Suits[CardSuit(card)];
}

std::string HandText(const TFameEntry& e) {
  std::string text;
  for (int i = 0; i < 4; ++i) text += (i ? " " : "") + CardText(e.Cards[i]);
  return text + ", starter " + CardText(e.Cards[4]);
}

std::string FamePageHtml(const std::vector<TFameEntry>& entries) {
  std::string page = PageHead;
  if (entries.empty()) page += "<p>No perfect hand has been entered yet.</p>\n";
  page += "<ol>\n";
  for (const TFameEntry& e : entries) {
    page += "<li><div class=\"who\">" + std::to_string(e.Rank) + ". " + HtmlEscape(ShownName(e)) +
            "</div>\n<div class=\"cards\">";
    // Card 0 gets no separator, cards 1 to 3 a space, and card 4 ", starter" and then a space: "5♣
    // 5♦ 5♥ J♠, starter 5♠".
    for (int i = 0; i < 5; ++i) {
      if (i == 4) page += ", starter";
      if (i > 0) page += " ";
      // Suits 1 and 2 are the diamonds and hearts of CardText's table; an invalid card stays
      // uncoloured and shows as "?".
      const bool red =
          ValidCard(e.Cards[i]) && (CardSuit(e.Cards[i]) == 1 || CardSuit(e.Cards[i]) == 2);
      page +=
          red ? "<span class=\"red\">" + CardText(e.Cards[i]) + "</span>" : CardText(e.Cards[i]);
    }
    page += "</div>\n<div class=\"facts\">" + HtmlEscape(e.Day) + " &middot; " +
            (e.IsCrib ? "crib" : "hand") + " &middot; " + GameText(e) + " &middot; " +
            ProofText(e) + "</div></li>\n";
  }
  return page + "</ol>\n</body>\n</html>\n";
}

std::string FameJson(const std::vector<TFameEntry>& entries) {
  std::string out = "{\"entries\":[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const TFameEntry& e = entries[i];
    out += i ? "," : "";
    // HandText and CardText go in unescaped: they yield only fixed card names, "?" and plain
    // separators, with no quote or backslash.
    out += "{\"rank\":" + std::to_string(e.Rank) + ",\"name\":\"" + JsonEscape(ShownName(e)) +
           "\",\"date\":\"" + JsonEscape(e.Day) + "\",\"hand\":\"" + HandText(e) + "\",\"cards\":[";
    for (int c = 0; c < 4; ++c) out += (c ? ",\"" : "\"") + CardText(e.Cards[c]) + "\"";
    out += "],\"starter\":\"" + CardText(e.Cards[4]) +
           "\",\"crib\":" + (e.IsCrib ? "true" : "false") +
           ",\"players\":" + std::to_string(e.Header.Players) +
           ",\"teams\":" + (e.Header.Teams ? "true" : "false") +
           ",\"target\":" + std::to_string(e.Header.Target) +
           ",\"muggins\":" + (e.Header.Muggins ? "true" : "false") +
           ",\"dealtHere\":" + (e.DealtHere ? "true" : "false") + "}";
  }
  return out + "]}\n";
}

}  // namespace pegloft::server
