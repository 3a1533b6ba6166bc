#include "server/protocol/ServerText.h"

#include <cstdint>

namespace pegloft::server {

namespace {

constexpr std::string_view NoBreakSpace = "\xC2\xA0";

// Length of the valid UTF-8 sequence at the start of text and its code
// point, or 0 when the bytes there are not one (overlong forms, surrogates
// and values past U+10FFFF included).
std::size_t DecodeOne(std::string_view text, uint32_t& cp) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char b0 = byte(0);
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len = 0;
  uint32_t min = 0;
  if ((b0 & 0xE0) == 0xC0) {
    len = 2, cp = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    len = 3, cp = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    len = 4, cp = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (text.size() < len) return 0;
  for (std::size_t i = 1; i < len; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// Characters that are never shown as themselves: controls, and the
// invisible ones that change how the text around them reads, with which
// one name could pose as another.
struct TRange {
  uint32_t First;
  uint32_t Last;
};

constexpr TRange Hidden[] = {
    {0x0000, 0x001F},    // C0 controls
    {0x007F, 0x009F},    // DEL and C1 controls
    {0x00AD, 0x00AD},    // soft hyphen
    {0x061C, 0x061C},    // Arabic letter mark
    {0x115F, 0x1160},    // Hangul fillers
    {0x180E, 0x180E},    // Mongolian vowel separator
    {0x200B, 0x200F},    // zero-width space, non-joiner, joiner; LTR and RTL marks
    {0x2028, 0x202E},    // line and paragraph separators; bidi embeddings and overrides
    {0x2060, 0x2064},    // word joiner and invisible operators
    {0x2066, 0x206F},    // bidi isolates and the old shaping controls
    {0x3164, 0x3164},    // Hangul filler
    {0xFEFF, 0xFEFF},    // zero-width no-break space
    {0xFFA0, 0xFFA0},    // halfwidth Hangul filler
    {0xE0000, 0xE007F},  // tags
};

bool IsHidden(uint32_t cp) {
  for (const TRange& r : Hidden)
    if (cp >= r.First && cp <= r.Last) return true;
  return false;
}

// Drops blanks (space, no-break space) from both ends of valid UTF-8.
std::string_view TrimBlanks(std::string_view text) {
  for (;;) {
    if (text.starts_with(' ')) {
      text.remove_prefix(1);
    } else if (text.starts_with(NoBreakSpace)) {
      text.remove_prefix(2);
    } else {
      break;
    }
  }
  for (;;) {
    if (text.ends_with(' ')) {
      text.remove_suffix(1);
    } else if (text.ends_with(NoBreakSpace)) {
      text.remove_suffix(2);
    } else {
      break;
    }
  }
  return text;
}

}  // namespace

std::string_view Utf8Prefix(std::string_view text, std::size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  std::size_t end = maxBytes;
  // Step back over continuation bytes to the start of the cut character.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

bool ValidUtf8(std::string_view text) {
  while (!text.empty()) {
    if (static_cast<unsigned char>(text[0]) < 0x80) {
      text.remove_prefix(1);
      continue;
    }
    uint32_t cp = 0;
    const std::size_t len = DecodeOne(text, cp);
    if (len == 0) return false;
    text.remove_prefix(len);
  }
  return true;
}

std::string PrintableUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    uint32_t cp = 0;
    const std::size_t len = DecodeOne(text, cp);
    if (len == 0) {
      text.remove_prefix(1);
      continue;
    }
    if (!IsHidden(cp)) out.append(text.substr(0, len));
    text.remove_prefix(len);
  }
  return out;
}

std::string CleanName(std::string_view text) {
  const std::string printable = PrintableUtf8(text);
  std::string spaced;
  for (const char c : TrimBlanks(printable)) {
    if (c == ' ') {
      spaced += NoBreakSpace;
    } else {
      spaced += c;
    }
  }
  std::string name(TrimBlanks(Utf8Prefix(spaced, MaxNameBytes)));
  if (name.empty()) return "Player";
  return name;
}

std::string CleanChat(std::string_view text) {
  const std::string printable = PrintableUtf8(text);
  return std::string(TrimBlanks(Utf8Prefix(TrimBlanks(printable), MaxChatBytes)));
}

}  // namespace pegloft::server
