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
