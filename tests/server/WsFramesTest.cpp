// The server's WebSocket frames: client frames read however the bytes are
// cut into reads, every rule of RFC 6455 a client can break refused with
// the right close code, and server frames with the shortest length form.
#include <gtest/gtest.h>

#include <cstring>

#include "server/protocol/WsFrames.h"

namespace pegloft::server {
namespace {

// The message limit given to every reader here. It lies above 125, so a message of exactly this
// length needs the 16-bit length form.
constexpr std::size_t Max = 4096;

// A client frame with a chosen first byte; lengthForm 0 picks the shortest.
std::string Frame(unsigned char b0, std::string_view payload, bool masked = true,
                  int lengthForm = 0) {
  static constexpr unsigned char Mask[4] = {0x11, 0x8c, 0x3a, 0xf0};
  std::string f(1, static_cast<char>(b0));
  const uint64_t n = payload.size();
  // The length picks the form at the protocol's own borders: 125 still fits the 7-bit form, 126 to
  // 65535 take 16 bits, and 65536 is the first to take 64. A forced form lets a test send a length
  // that is longer than it needs to be.
  const int form = lengthForm != 0 ? lengthForm : n <= 125 ? 7 : n <= 0xffff ? 16 : 64;
  const char m = masked ? '\x80' : 0;
  if (form == 7) {
    f += static_cast<char>(m | static_cast<char>(n));
  } else if (form == 16) {
    f += static_cast<char>(m | 126);
    // Extended lengths go high byte first: 200 is sent as 0x00 0xC8.
    f += static_cast<char>(n >> 8);
    f += static_cast<char>(n & 255);
  } else {
    f += static_cast<char>(m | 127);
    for (int shift = 56; shift >= 0; shift -= 8) f += static_cast<char>((n >> shift) & 255);
  }
  if (masked) f.append(reinterpret_cast<const char*>(Mask), 4);
  for (uint64_t i = 0; i < n; ++i)
    f += masked ? static_cast<char>(payload[i] ^ Mask[i % 4]) : payload[i];
  return f;
}

// An event that owns its payload. The defaulted equality lets whole sequences of events be
// compared, so a missing, extra or reordered event fails a test too.
struct TSeen {
  TWsEventKind Kind;
  std::string Payload;
  TWsClose Code;
  bool operator==(const TSeen&) const = default;
};

// Feeds bytes in reads of at most chunk bytes, taking every event as it
// comes (payloads copied, since the next read may move them).
std::vector<TSeen> Feed(TWsReader& reader, std::string_view bytes, std::size_t chunk = 1 << 20) {
  std::vector<TSeen> seen;
  while (!bytes.empty()) {
    const std::span<char> space = reader.Space();
    const std::size_t n = std::min({space.size(), chunk, bytes.size()});
    // An empty space would mean no progress and an endless loop, so it is reported and the feeding
    // stops.
    EXPECT_GT(n, 0u);
    if (n == 0) break;
    std::memcpy(space.data(), bytes.data(), n);
    reader.Commit(n);
    bytes.remove_prefix(n);
    // One read can complete several frames or none, so events are drained until the reader asks
    // for more, and only then is new space requested.
    for (TWsEvent e = reader.Next(); e.Kind != weNeedMore; e = reader.Next()) {
      seen.push_back(TSeen{e.Kind, std::string(e.Payload), e.Code});
      // A failure ends the feeding at once, and whatever is left of the bytes is never handed to
      // the reader.
      if (e.Kind == weFail) return seen;
    }
  }
  return seen;
}

const TSeen Text(std::string s) { return {weText, std::move(s), wcNormal}; }
const TSeen Failed(TWsClose code) { return {weFail, "", code}; }

TEST(WsFrames, ReadsFramesHoweverTheReadsCutThem) {
  const std::string longLine(Max, 'x');
  const std::string bytes = Frame(0x81, "hello") + Frame(0x81, "") + Frame(0x81, longLine) +
                            Frame(0x89, "are you there") + Frame(0x81, "mv 3 p 1");
  const std::vector<TSeen> expected = {Text("hello"),
                                       Text(""),
                                       Text(longLine),
                                       {wePing, "are you there", wcNormal},
                                       Text("mv 3 p 1")};
  // Reads of one byte cut inside the header, the length, the mask and the payload. The long line
  // has an 8-byte header (2 bytes, 2 of length, 4 of mask), so reads of 7 split that as well.
  for (const std::size_t chunk :
       {std::size_t{1}, std::size_t{2}, std::size_t{7}, std::size_t{1000}, bytes.size()}) {
    TWsReader reader(Max);
    EXPECT_EQ(Feed(reader, bytes, chunk), expected) << "reads of " << chunk;
    EXPECT_EQ(reader.Buffered(), 0u);
  }
}

TEST(WsFrames, GathersAFragmentedMessageAroundControlFrames) {
  TWsReader reader(Max);
  // 0x01 opens a text message without the final bit, 0x00 continues it and 0x80 ends it. The ping
  // between them comes out first, since the text is only complete at the last fragment.
  EXPECT_EQ(Feed(reader, Frame(0x01, "hel") + Frame(0x89, "p") + Frame(0x00, "lo ") +
                             Frame(0x80, "there") + Frame(0x81, "next")),
            (std::vector<TSeen>{{wePing, "p", wcNormal}, Text("hello there"), Text("next")}));
  // Fragments count together against the limit: exactly at it, then one over.
  TWsReader atLimit(Max);
  EXPECT_EQ(Feed(atLimit, Frame(0x01, std::string(Max - 1, 'a')) + Frame(0x80, "b")),
            std::vector<TSeen>{Text(std::string(Max - 1, 'a') + "b")});
  TWsReader over(Max);
  // 4095 bytes and 2 more make 4097, one over the limit, though each frame alone is within it.
  EXPECT_EQ(Feed(over, Frame(0x01, std::string(Max - 1, 'a')) + Frame(0x80, "bc")),
            std::vector<TSeen>{Failed(wcTooBig)});
}

TEST(WsFrames, RefusesWhatAClientMayNotSend) {
  // Each case breaks one rule. The first byte holds the final bit (0x80), the reserved bits (0x70)
  // and the opcode (0x0F), so 0xC1 is a final text frame with a reserved bit set and 0x09 a ping
  // without the final bit. A control frame may carry at most 125 bytes, hence the ping of 126. In
  // the text cases, 0xC3 opens a two-byte character that never ends, and ED A0 80 would encode
  // U+D800.
  const struct {
    const char* What;
    std::string Bytes;
    TWsClose Code;
  } cases[] = {
      {"unmasked", Frame(0x81, "hi", false), wcProtocol},
      {"reserved bit", Frame(0xC1, "hi"), wcProtocol},
      {"reserved opcode", Frame(0x83, "hi"), wcProtocol},
      {"reserved control opcode", Frame(0x8B, "hi"), wcProtocol},
      {"fragmented ping", Frame(0x09, "hi"), wcProtocol},
      {"long ping", Frame(0x89, std::string(126, 'p')), wcProtocol},
      {"continuation first", Frame(0x80, "hi"), wcProtocol},
      {"text inside a fragmented one", Frame(0x01, "a") + Frame(0x81, "b"), wcProtocol},
      {"16-bit form for a short length", Frame(0x81, "hi", true, 16), wcProtocol},
      {"64-bit form for a 16-bit length", Frame(0x81, std::string(200, 'a'), true, 64), wcProtocol},
      {"close with half a code", Frame(0x88, "\x03"), wcProtocol},
      {"one byte past the limit", Frame(0x81, std::string(Max + 1, 'a')), wcTooBig},
      {"invalid UTF-8", Frame(0x81, "caf\xc3"), wcBadText},
      {"a surrogate", Frame(0x81, "\xed\xa0\x80"), wcBadText},
  };
  for (const auto& c : cases) {
    // A failure is final for a reader, so each case needs a fresh one.
    TWsReader reader(Max);
    EXPECT_EQ(Feed(reader, c.Bytes), std::vector<TSeen>{Failed(c.Code)}) << c.What;
    // Nothing more comes out once the client is in the wrong, and what it
    // goes on sending (the server still reads while its close goes out)
    // never leaves the reader without room.
    EXPECT_EQ(Feed(reader, Frame(0x81, "more")), std::vector<TSeen>{}) << c.What;
    std::string flood;
    // Three full frames are 3 * (4096 + 8) = 12312 bytes, far more than the 1000 that may still be
    // buffered at the end, so a failed reader has to discard what it is given.
    for (int i = 0; i < 3; ++i) flood += Frame(0x81, std::string(Max, 'x'));
    EXPECT_EQ(Feed(reader, flood, 1000), std::vector<TSeen>{}) << c.What;
    EXPECT_LE(reader.Buffered(), 1000u) << c.What;
  }
  // A frame too long is refused from its header alone, before its bytes come.
  TWsReader reader(Max);
  const std::string huge = Frame(0x81, "", true, 64);
  // Keeps the first two bytes, which announce a masked 64-bit length, and replaces the length with
  // 0x7fffffff. Only these 10 bytes are fed, without even the mask, and the refusal must already
  // come.
  std::string header = huge.substr(0, 2) + std::string("\0\0\0\0\x7f\xff\xff\xff", 8);
  EXPECT_EQ(Feed(reader, header), std::vector<TSeen>{Failed(wcTooBig)});
}

TEST(WsFrames, PassesOnBinaryPongAndClose) {
  TWsReader reader(Max);
  // The binary payload is not valid UTF-8 and still passes, since only text is checked. A close
  // hands over its whole payload, the two code bytes (0x03E8 is 1000) included. The literal is
  // split before "bye" because the b would otherwise be read as another hex digit of the escape.
  EXPECT_EQ(Feed(reader, Frame(0x82, "\xff\xfe") + Frame(0x8A, "") +
                             Frame(0x88,
                                   "\x03\xe8"
                                   "bye")),
            (std::vector<TSeen>{{weBinary, "\xff\xfe", wcNormal},
                                {wePong, "", wcNormal},
                                {weClose,
                                 "\x03\xe8"
                                 "bye",
                                 wcNormal}}));
}

TEST(WsFrames, GivesBackTheRoomOfALongMessage) {
  TWsReader reader(Max);
  Feed(reader, Frame(0x81, "hi"));
  reader.Space();
  const std::size_t small = reader.Capacity();
  Feed(reader, Frame(0x01, std::string(3000, 'a')) + Frame(0x80, std::string(1000, 'b')));
  EXPECT_GT(reader.Capacity(), small + 4000);
  // The capacity is still large after the message has been taken; it is the next request for space
  // that shrinks it. That is why the small size was also measured right after such a call.
  reader.Space();
  EXPECT_EQ(reader.Capacity(), small);
  EXPECT_LE(small, 1024u);
}

TEST(WsFrames, WritesTheShortestLengthForm) {
  const struct {
    std::size_t Length;
    // Heads with zero bytes are built with an explicit size, since a plain literal would end at
    // the first zero.
    std::string Head;
  } cases[] = {
      {0, std::string("\x81\x00", 2)},
      {125, "\x81\x7d"},
      {126, std::string("\x81\x7e\x00\x7e", 4)},
      {65535, "\x81\x7e\xff\xff"},
      {65536, std::string("\x81\x7f\x00\x00\x00\x00\x00\x01\x00\x00", 10)},
  };
  for (const auto& c : cases) {
    std::string out = "before";
    AppendWsFrame(out, woText, std::string(c.Length, 'z'));
    // The 6 bytes of "before" must survive, as frames are appended to output that may already hold
    // others.
    EXPECT_EQ(out.substr(0, 6 + c.Head.size()), "before" + c.Head) << c.Length;
    EXPECT_EQ(out.size(), 6 + c.Head.size() + c.Length);
  }
  std::string close;
  AppendWsClose(close, wcTooBig);
  // A final close frame with a 2-byte payload, the code high byte first: 0x03F1 is 1009.
  EXPECT_EQ(close, "\x88\x02\x03\xf1");
}

}  // namespace
}  // namespace pegloft::server
