/*
 * Checks the client's wire code on bytes held in memory, with no socket. A fixed mask and a fixed
 * key let the expected bytes be written out by hand. The free functions are compared with exact
 * results, while the two readers, one for the upgrade answer and one for frames, are also fed
 * streams cut at different places, since a network read may end anywhere.
 */
#include <gtest/gtest.h>

#include <vector>

#include "net/WsWire.h"

namespace pegloft {
namespace {

const TMaskKey Mask = {0x11, 0x22, 0x33, 0x44};

// Takes ints because a value such as 0x81 would be a narrowing error in a list of signed chars.
// Appending one by one also keeps zero bytes, at which a plain C string would end.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (const int v : values) s += static_cast<char>(v);
  return s;
}

// The default depends on the scheme, so the crossed pairs keep their port: 443 without TLS and 80
// with it.
TEST(WsWireTest, HostHeaderLeavesOutOnlyTheSchemesDefaultPort) {
  struct {
    int Port;
    bool Secure;
    const char* Value;
  } const cases[] = {
      {443, true, "gamehost"},      {8766, true, "gamehost:8766"}, {80, false, "gamehost"},
      {443, false, "gamehost:443"}, {80, true, "gamehost:80"},     {8766, false, "gamehost:8766"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostHeaderValue("gamehost", c.Port, c.Secure), c.Value) << c.Port << c.Secure;
  }
}

TEST(WsWireTest, UpgradeRequestIsExact) {
  EXPECT_EQ(UpgradeRequest("gamehost", 443, "/ws", true, "KEY"),
            "GET /ws HTTP/1.1\r\nHost: gamehost\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\n\r\n");
}

TEST(WsWireTest, AcceptValueAndBase64) {
  // The worked example of the WebSocket standard.
  EXPECT_EQ(AcceptValue("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
  EXPECT_EQ(Base64(""), "");
  EXPECT_EQ(Base64("f"), "Zg==");
  EXPECT_EQ(Base64("foobar"), "Zm9vYmFy");
  // 16 bytes make six groups of three, the last one padded, and each group gives four characters:
  // 24.
  EXPECT_EQ(Base64(std::string(16, '\xff')).size(), 24u);
}

TEST(WsWireTest, EncodeFrameLengthFormsAndMasking) {
  // The lengths sit on both sides of each change of form: 125 is the last to fit the second byte,
  // 126 the first with two length bytes, 65536 the first with eight. The mask bit adds 0x80 to
  // that byte, so 125 shows as 0xfd and the markers 126 and 127 as 0xfe and 0xff.
  struct {
    size_t Length;
    std::string Header;  // the bytes before the mask key
  } const cases[] = {
      {0, Bytes({0x81, 0x80})},
      {4, Bytes({0x81, 0x84})},
      {125, Bytes({0x81, 0xfd})},
      {126, Bytes({0x81, 0xfe, 0x00, 0x7e})},
      {65535, Bytes({0x81, 0xfe, 0xff, 0xff})},
      {65536, Bytes({0x81, 0xff, 0, 0, 0, 0, 0, 1, 0, 0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Length);
    std::string payload(c.Length, 'x');
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<char>('a' + i % 26);
    const std::string frame = EncodeFrame(1, payload, Mask);
    // The offsets used below rely on this size, so a mismatch has to stop the test here.
    ASSERT_EQ(frame.size(), c.Header.size() + 4 + c.Length);
    EXPECT_EQ(frame.substr(0, c.Header.size()), c.Header);
    EXPECT_EQ(frame.substr(c.Header.size(), 4), Bytes({0x11, 0x22, 0x33, 0x44}));
    for (size_t i = 0; i < c.Length; ++i) {
      ASSERT_EQ(static_cast<unsigned char>(frame[c.Header.size() + 4 + i]),
                static_cast<unsigned char>(payload[i]) ^ Mask[i % 4])
          << i;
    }
  }
  EXPECT_EQ(EncodeFrame(10, "", Mask)[0], '\x8a');
  EXPECT_EQ(EncodeFrame(1, "ping", Mask), Bytes({0x81, 0x84, 0x11, 0x22, 0x33, 0x44, 'p' ^ 0x11,
                                                 'i' ^ 0x22, 'n' ^ 0x33, 'g' ^ 0x44}));
}

TEST(WsWireTest, ParseFrameTable) {
  const std::string big(65535, 'b');
  // A masked frame and a 64-bit length are refused from the second byte alone, before the rest has
  // come. "flags ignored" has 0x71, whose low four bits give opcode 1. In rows without fsFrame the
  // last three columns are fillers that the loop skips.
  struct {
    const char* Name;
    std::string Buffer;
    TFrameStatus Status;
    int Opcode;
    size_t PayloadSize;
    size_t Size;
  } const cases[] = {
      {"empty", "", fsNeedMore, 0, 0, 0},
      {"one byte", Bytes({0x81}), fsNeedMore, 0, 0, 0},
      {"short payload missing", Bytes({0x81, 0x03, 'a'}), fsNeedMore, 0, 0, 0},
      {"16-bit length incomplete", Bytes({0x81, 0x7e, 0x01}), fsNeedMore, 0, 0, 0},
      {"16-bit payload missing", Bytes({0x81, 0x7e, 0x00, 0x7e}), fsNeedMore, 0, 0, 0},
      {"empty text", Bytes({0x81, 0x00}), fsFrame, 1, 0, 2},
      {"text with more after it", Bytes({0x81, 0x02, 'h', 'i', 0x81}), fsFrame, 1, 2, 4},
      {"flags ignored", Bytes({0x71, 0x01, 'x'}), fsFrame, 1, 1, 3},
      {"continuation", Bytes({0x00, 0x01, 'x'}), fsFrame, 0, 1, 3},
      {"65535 bytes", Bytes({0x82, 0x7e, 0xff, 0xff}) + big, fsFrame, 2, 65535, 65539},
      {"masked", Bytes({0x81, 0x81, 1, 2, 3, 4, 'x'}), fsMasked, 0, 0, 0},
      {"masked, header only", Bytes({0x81, 0x80}), fsMasked, 0, 0, 0},
      {"64-bit length", Bytes({0x81, 0x7f}), fsTooLong, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TFrame frame;
    ASSERT_EQ(ParseFrame(c.Buffer, frame), c.Status);
    if (c.Status != fsFrame) continue;
    EXPECT_EQ(frame.Opcode, c.Opcode);
    EXPECT_EQ(frame.Payload.size(), c.PayloadSize);
    EXPECT_EQ(frame.Size, c.Size);
    // The payload must be a view into the buffer, not a copy: for "text with more after it" it
    // starts at 4 - 2 = 2. The buffer therefore has to outlive the frame.
    EXPECT_EQ(frame.Payload.data(), c.Buffer.data() + (c.Size - c.PayloadSize));
  }
}

TEST(WsWireTest, FrameReaderAssemblesFramesWhateverTheReads) {
  const std::string payloads[] = {"one", "", std::string(300, 'x'), "last"};
  std::string stream;
  for (const std::string& p : payloads) {
    stream += Bytes({0x81});
    if (p.size() <= 125) {
      stream += static_cast<char>(p.size());
    } else {
      stream += Bytes({126, static_cast<int>(p.size() >> 8), static_cast<int>(p.size() & 0xff)});
    }
    stream += p;
  }
  // Chunks of one byte cut through every header and length field, while the last size brings all
  // four frames in one go. The stream has 317 bytes, so chunks of 3 and 7 end with a short one,
  // which substr clamps.
  for (const size_t chunk : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
    SCOPED_TRACE(chunk);
    TFrameReader reader;
    std::vector<std::string> got;
    for (size_t at = 0; at < stream.size(); at += chunk) {
      reader.Append(std::string_view(stream).substr(at, chunk));
      // One read can complete several frames, so Next is called until it has no more. The payload
      // is copied into a string at once, before the reader is touched again.
      TFrame frame;
      while (reader.Next(frame) == fsFrame) got.emplace_back(frame.Payload);
    }
    EXPECT_EQ(got, std::vector<std::string>(std::begin(payloads), std::end(payloads)));
    EXPECT_EQ(reader.Buffered(), 0u);
  }
}

// These two belong together: the accept value in Good is the one for Key, so changing either alone
// fails the rows that expect usOpen.
const char* const Key = "dGhlIHNhbXBsZSBub25jZQ==";
const char* const Good =
    "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n";

// "bare 101" shows what is enough: no reason text, a lower-case header name, blanks around the
// value and no Upgrade or Connection header. A refused status line is quoted in the error, with
// control characters as question marks; a missing or wrong accept value gives the short text.
TEST(WsWireTest, UpgradeReaderTable) {
  struct {
    const char* Name;
    std::string Answer;
    TUpgradeStatus Status;
    const char* Error;
  } const cases[] = {
      {"standard answer", Good, usOpen, ""},
      {"bare 101", "HTTP/1.1 101\r\nsec-websocket-accept:\t s3pPLMBiTxaQ9kYGzzhZRbK+xOo= \r\n\r\n",
       usOpen, ""},
      {"refused", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", usFailed,
       "Not a Pegloft server (HTTP/1.1 200 OK)."},
      {"not quite 101", "HTTP/1.1 1010 X\r\n\r\n", usFailed,
       "Not a Pegloft server (HTTP/1.1 1010 X)."},
      {"older protocol", "HTTP/1.0 101 Switching\r\n\r\n", usFailed,
       "Not a Pegloft server (HTTP/1.0 101 Switching)."},
      {"control characters shown safely", "HTTP/1.1 500 a\x1b[2Jb\x7f\r\n\r\n", usFailed,
       "Not a Pegloft server (HTTP/1.1 500 a?[2Jb?)."},
      {"no accept header", "HTTP/1.1 101 Switching Protocols\r\n\r\n", usFailed,
       "Not a Pegloft server."},
      {"wrong accept value", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: AAAA\r\n\r\n", usFailed,
       "Not a Pegloft server."},
      {"accept in another header's value",
       "HTTP/1.1 101 OK\r\nX: Sec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", usFailed,
       "Not a Pegloft server."},
      {"header without blank line", "HTTP/1.1 101 OK\r\nX: y\r\n", usNeedMore, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TUpgradeReader reader(AcceptValue(Key));
    EXPECT_EQ(reader.Feed(c.Answer), c.Status);
    EXPECT_EQ(reader.Error(), c.Error);
  }
}

TEST(WsWireTest, UpgradeReaderAcrossReadsKeepsWhatFollows) {
  const std::string good = Good;
  // A two-byte text frame right behind the header. The escape \x02 ends at the h, which is no hex
  // digit; a letter from a to f would be drawn into it.
  const std::string stream = good + "\x81\x02hi";
  {
    TUpgradeReader reader(AcceptValue(Key));
    TUpgradeStatus status = usNeedMore;
    size_t at = 0;
    while (status == usNeedMore && at < stream.size()) status = reader.Feed(stream.substr(at++, 1));
    EXPECT_EQ(status, usOpen);
    EXPECT_EQ(at, good.size());  // open as soon as the blank line is in
    EXPECT_EQ(reader.TakeRest(), "");
  }
  {
    TUpgradeReader reader(AcceptValue(Key));
    EXPECT_EQ(reader.Feed(stream.substr(0, 10)), usNeedMore);
    EXPECT_EQ(reader.Feed(stream.substr(10)), usOpen);
    EXPECT_EQ(reader.TakeRest(), "\x81\x02hi");
  }
}

TEST(WsWireTest, UpgradeReaderLimitsTheHeader) {
  // The text before the filler makes this longer than the limit, so the first Feed below gets
  // exactly MaxUpgradeHeader bytes. That many are still accepted without a blank line; one more
  // fails.
  const std::string filler = "HTTP/1.1 101 OK\r\nX: " + std::string(MaxUpgradeHeader, 'a');
  {
    TUpgradeReader reader(AcceptValue(Key));
    EXPECT_EQ(reader.Feed(filler.substr(0, MaxUpgradeHeader)), usNeedMore);
    EXPECT_EQ(reader.Feed("a"), usFailed);
    EXPECT_EQ(reader.Error(), "Not a Pegloft server.");
  }
  {
    // A long status line is quoted only in part.
    TUpgradeReader reader(AcceptValue(Key));
    EXPECT_EQ(reader.Feed("HTTP/1.1 200 " + std::string(1000, 'z') + "\r\n\r\n"), usFailed);
    // The quote stops at 200 characters: 13 up to the space after the status, then 187 of the 1000
    // letters.
    EXPECT_EQ(reader.Error(), "Not a Pegloft server (HTTP/1.1 200 " + std::string(187, 'z') + ").");
  }
}

}  // namespace
}  // namespace pegloft
