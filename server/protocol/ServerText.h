// Text that arrives from players and goes back out to others: names and chat
// lines are made safe here (valid UTF-8, no control characters and no
// invisible ones that change how text reads, bounded).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pegloft::server {

constexpr std::size_t MaxNameBytes = 20;
constexpr std::size_t MaxChatBytes = 200;

// The longest prefix of text, at most maxBytes long, that ends on a UTF-8
// character boundary. text must be valid UTF-8.
std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes);

// Whether text is valid UTF-8 (no overlong forms, surrogates or values past
// U+10FFFF).
bool ValidUtf8(std::string_view text);

// Valid UTF-8 with every control character (C0, DEL, C1) and every
// invisible formatting character dropped: bidi embeddings, overrides and
// isolates (U+202A-U+202E, U+2066-U+2069), zero-width characters and marks
// (U+200B-U+200F, U+2060-U+2064, U+FEFF) and the like. Invalid byte
// sequences are dropped as well.
std::string PrintableUtf8(std::string_view text);

// A player name as one protocol word: printable, blanks trimmed, inner
// spaces turned into U+00A0, at most 20 bytes cut at a character boundary;
// "Player" when nothing is left.
std::string CleanName(std::string_view text);

// A chat line: printable, trimmed, at most 200 bytes cut at a character
// boundary. Empty when nothing is left to say.
std::string CleanChat(std::string_view text);

}  // namespace pegloft::server
