// Names, chat text and the command reader: the pieces that turn outside
// text into something safe to relay.
#include <gtest/gtest.h>

#include "server/protocol/ServerLine.h"
#include "server/protocol/ServerText.h"

namespace pegloft::server {
namespace {

TEST(ServerText, CleansNames) {
  const struct {
    const char* In;
    const char* Out;
  } cases[] = {
      {"Ann", "Ann"},
      {"  Ann Lee  ", "Ann\u00a0Lee"},  // one word on the wire
      {"A\tn\x01n\x7f", "Ann"},         // control characters go
      {"Bo\xc2\x85"
       "b",
       "Bob"},  // so does a C1 control (U+0085)
      {"", "Player"},
      {" \t ", "Player"},
      {"abcdefghijklmnopqrstuvwxyz", "abcdefghijklmnopqrst"},
      {"aaaaaaaaaaaaaaaaaaa\u00e9", "aaaaaaaaaaaaaaaaaaa"},  // no half character
      {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9",
       "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"},
      {"abcdefghijklmnopqr st", "abcdefghijklmnopqr"},   // cut after a blank: none left
      {"abcdefghijklmnopqrs t", "abcdefghijklmnopqrs"},  // cut inside the no-break space
      {"Zo\xff\xfe"
       "e",
       "Zoe"},                 // invalid UTF-8 dropped
      {"\xed\xa0\x80x", "x"},  // a surrogate is invalid
      {"\xc0\xafy", "y"},      // an overlong form too
  };
  for (const auto& c : cases) {
    const std::string name = CleanName(c.In);
    EXPECT_EQ(name, c.Out) << c.In;
    EXPECT_LE(name.size(), MaxNameBytes);
    EXPECT_EQ(name.find(' '), std::string::npos);
  }
}

TEST(ServerText, CleansChat) {
  EXPECT_EQ(CleanChat("  hello  there "), "hello  there");
  EXPECT_EQ(CleanChat("a\nb\rc\x1b[31m"), "abc[31m");
  EXPECT_EQ(CleanChat("   "), "");
  const std::string lots(250, 'x');
  EXPECT_EQ(CleanChat(lots), std::string(200, 'x'));
  // 199 bytes, then a two-byte character that would cross the limit.
  EXPECT_EQ(CleanChat(std::string(199, 'y') + "\u00e9z"), std::string(199, 'y'));
}

// One name must not pose as another: characters that reverse or hide
// text go, their neighbours in the tables stay.
TEST(ServerText, RemovesCharactersThatHideOrReverseText) {
  const struct {
    uint32_t CodePoint;
    bool Removed;
  } cases[] = {
      {0x200B, true},  {0x200C, true},  {0x200D, true},  {0x200E, true},   {0x200F, true},
      {0x2028, true},  {0x2029, true},  {0x202A, true},  {0x202B, true},   {0x202C, true},
      {0x202D, true},  {0x202E, true},  {0x2060, true},  {0x2064, true},   {0x2066, true},
      {0x2067, true},  {0x2068, true},  {0x2069, true},  {0x206F, true},   {0xFEFF, true},
      {0x00AD, true},  {0x061C, true},  {0x3164, true},  {0xE0041, true},  {0x200A, false},
      {0x2010, false}, {0x2027, false}, {0x202F, false}, {0x2065, false},  {0x2070, false},
      {0x00AE, false}, {0xFEFE, false}, {0xFF21, false}, {0xE0080, false},
  };
  const auto utf8 = [](uint32_t cp) {
    std::string out;
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
  };
  for (const auto& c : cases) {
    const std::string in = "Ann" + utf8(c.CodePoint) + "Lee";
    const std::string out = c.Removed ? "AnnLee" : in;
    EXPECT_EQ(CleanName(in), out) << std::hex << c.CodePoint;
    EXPECT_EQ(CleanChat("hi " + in), "hi " + out) << std::hex << c.CodePoint;
  }
  // A name made of nothing but hidden characters is no name.
  EXPECT_EQ(CleanName("\u202e\u200b\u2066"), "Player");
}

TEST(ServerLine, ReadsCommands) {
  EXPECT_EQ(ParseCommand("hello 101 0.1.0 Ann Lee").Kind, ckHello);
  EXPECT_EQ(ParseCommand("hello 101 0.1.0 Ann Lee").Rest, "Ann Lee");
  EXPECT_EQ(ParseCommand("hello 99").Number, 99);
  EXPECT_EQ(ParseCommand("join abcde tok").Token, "tok");
  EXPECT_EQ(ParseCommand("say  two  spaces ").Rest, " two  spaces ");
  const TCommand config = ParseCommand("config 4 1 3 1 60 1");
  ASSERT_EQ(config.Kind, ckConfig);
  EXPECT_EQ(config.Config.Players, 4);
  EXPECT_TRUE(config.Config.Teams);
  EXPECT_EQ(config.Config.Timer, 60);
  EXPECT_TRUE(config.Config.Public);
  const TCommand mv = ParseCommand("mv 12 d 3 -1");
  ASSERT_EQ(mv.Kind, ckMove);
  EXPECT_EQ(mv.Number, 12);
  EXPECT_EQ(mv.Move.Kind, mkDiscard);
  EXPECT_EQ(mv.Move.B, -1);

  // Lines that fit no command, and moves the client itself would not send.
  const struct {
    const char* Line;
    TCommandKind Kind;
  } others[] = {
      {"", ckNone},
      {"   ", ckNone},
      {"HELLO 101", ckNone},
      {"hello x", ckNone},
      {"config 4 1 3 1 60", ckNone},
      {"config 4 2 3 1 60 1", ckNone},
      {"seat 99999999999", ckNone},
      {"mv 1 d 3", ckBadMove},
      {"mv 1 p 6", ckBadMove},
      {"mv -1 k", ckBadMove},
      {"mv 1 k 5", ckBadMove},
      {"mv 1 m 30", ckBadMove},
      {"mv 1 x", ckBadMove},
      {"mv 1 c +3", ckBadMove},
  };
  for (const auto& o : others) EXPECT_EQ(ParseCommand(o.Line).Kind, o.Kind) << o.Line;
}

TEST(ServerLine, WritesMovesAsTheClientReadsThem) {
  const struct {
    TCribMove Move;
    const char* Text;
  } cases[] = {
      {{mkDiscard, 3, -1}, "d 3 -1"}, {{mkCut, 17, -1}, "c 17"},   {{mkPlay, 2, -1}, "p 2"},
      {{mkContinue, 0, -1}, "k"},     {{mkClaim, 29, -1}, "m 29"}, {{mkMuggins, 0, -1}, "g"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MoveText(c.Move), c.Text);
    const TCommand back = ParseCommand(std::string("mv 0 ") + c.Text);
    ASSERT_EQ(back.Kind, ckMove) << c.Text;
    EXPECT_EQ(back.Move.Kind, c.Move.Kind);
    EXPECT_EQ(back.Move.A, c.Move.Kind == mkContinue || c.Move.Kind == mkMuggins ? 0 : c.Move.A);
  }
}

}  // namespace
}  // namespace pegloft::server
