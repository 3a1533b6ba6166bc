// The link against a scriptable server on 127.0.0.1, plain and over TLS with
// certificates made for the run and trusted only through SSL_CERT_FILE.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <atomic>
#include <regex>
#include <thread>

#include "LinkTestUtil.h"
#include "TestPki.h"
#include "WsTestPeer.h"
#include "net/WsLink.h"

namespace pegloft::test {
namespace {

// Returns once the client has answered a ping sent after everything before
// it: the worker has then queued every earlier frame.
void Sync(TPeerConn& conn) {
  // A new tag for each call keeps a late pong from an earlier Sync from being taken for this one.
  static int count = 0;
  const std::string tag = "sync" + std::to_string(++count);
  ASSERT_TRUE(conn.Write(ServerFrame(9, tag)));
  TClientFrame frame;
  // Opcode 10 is a pong, the reply to the ping (9) above. Other frames the client sent in the
  // meantime are read and thrown away, so a test that wants to check them must read them before
  // calling Sync.
  do {
    ASSERT_TRUE(conn.ReadFrame(frame));
  } while (frame.Opcode != 10 || frame.Payload != tag);
}

// Runs each test twice, plain and over TLS, against a server of its own. Lines holds only the
// received text, while Events mixes lines and state changes in the order they fired, for tests
// where that order matters.
class LinkTest : public ::testing::TestWithParam<bool> {
 protected:
  // Runs before the first link of the suite exists, so the environment is changed before a worker
  // can read it.
  static void SetUpTestSuite() { TestPki(); }

  void SetUp() override {
    Peer = std::make_unique<TWsTestPeer>(Secure() ? TestPki().ServerContext(scGood) : nullptr);
    Link.OnLine = [this](const std::string& line) {
      Events.push_back("line " + line);
      Lines.push_back(line);
    };
    // States are recorded by number: "state 2" is open and "state 0" is closed.
    Link.OnStateChange = [this] { Events.push_back("state " + std::to_string(Link.LinkState)); };
  }

  bool Secure() const { return GetParam(); }
  // TLS goes to the name the certificate carries, plain to the address.
  std::string Host() const { return Secure() ? "localhost" : "127.0.0.1"; }
  std::string Where() const { return Host() + ":" + std::to_string(Peer->Port()); }

  // Stops before the upgrade, so the test can read the request and answer it in its own way. Null
  // when the server accepted no connection.
  std::unique_ptr<TPeerConn> Start() {
    Link.Open(Host(), Peer->Port(), "/ws", Secure());
    return Peer->Accept();
  }
  // The upgrade has to be answered before polling for the open state, since the link stays
  // connecting until the answer arrives. Null if any step fails.
  std::unique_ptr<TPeerConn> Connect() {
    auto conn = Start();
    if (!conn || !conn->Upgrade()) return nullptr;
    if (!PollUntil(Link, [&] { return Link.LinkState == lsOpen; })) return nullptr;
    return conn;
  }
  bool WaitClosed() {
    return PollUntil(Link, [&] { return Link.LinkState == lsClosed; });
  }

  // The link's clock in milliseconds, moved by hand, so the keep-alive test can jump ahead without
  // waiting.
  uint64_t Now = 1000;
  std::unique_ptr<TWsTestPeer> Peer;
  // Declared after Peer, so it is destroyed first, while the server is still there.
  TTimedLink Link{[this] { return Now; }};
  std::vector<std::string> Events;
  std::vector<std::string> Lines;
};

INSTANTIATE_TEST_SUITE_P(PlainAndTls, LinkTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Tls" : "Plain"; });

TEST_P(LinkTest, HandshakeSendsTheExactRequestAndOpens) {
  Link.Open(Host(), Peer->Port(), "/ws", Secure());
  EXPECT_EQ(Link.LinkState, lsConnecting);
  auto conn = Peer->Accept();
  ASSERT_TRUE(conn);
  std::string request;
  ASSERT_TRUE(conn->ReadRequest(request));
  const std::string key = RequestKey(request);
  // 16 bytes make 22 base64 characters and two padding signs. The 22nd character carries only the
  // last 2 bits, which leaves A, Q, g and w.
  EXPECT_TRUE(std::regex_match(key, std::regex("[A-Za-z0-9+/]{21}[AQgw]==")));  // 16 bytes
  EXPECT_EQ(request, "GET /ws HTTP/1.1\r\nHost: " + Where() +
                         "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                         "Sec-WebSocket-Key: " +
                         key + "\r\nSec-WebSocket-Version: 13\r\n\r\n");
  if (Secure()) {
    EXPECT_EQ(conn->ServerName(), "localhost");
  }
  // The request is out but unanswered, so a poll has nothing to report yet.
  Link.Poll();
  EXPECT_TRUE(Events.empty());
  ASSERT_TRUE(conn->Write(SwitchingAnswer(key)));
  ASSERT_TRUE(PollUntil(Link, [&] { return Link.LinkState == lsOpen; }));
  EXPECT_EQ(Events, std::vector<std::string>{"state 2"});
  EXPECT_EQ(Link.LastError, "");

  // Each attempt has a key of its own.
  Link.Open(Host(), Peer->Port(), "/ws", Secure());
  // Opened again without a Close in between: Open must replace the live connection by itself.
  auto again = Peer->Accept();
  ASSERT_TRUE(again && again->ReadRequest(request));
  EXPECT_NE(RequestKey(request), key);
}

TEST_P(LinkTest, AnswersThatAreNotAnUpgradeFailWithTheirMessage) {
  // Has no blank line to end the header, so the link must give up because of the size and not wait
  // for more.
  const std::string longHeader = "HTTP/1.1 101 OK\r\nX: " + std::string(9000, 'a');
  struct {
    const char* Name;
    std::string Answer;
    bool HangUp;
    const char* Message;
  } const cases[] = {
      {"refused", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false,
       "Not a Pegloft server (HTTP/1.1 200 OK)."},
      {"header too long", longHeader, false, "Not a Pegloft server."},
      {"wrong accept", "HTTP/1.1 101 OK\r\nSec-WebSocket-Accept: x\r\n\r\n", false,
       "Not a Pegloft server."},
      {"ended early", "HTTP/1.1 101 Switching Protocols\r\n", true,
       "The server closed the connection."},
  };
  // One link goes through all rows, so each attempt must also start without traces of the failure
  // before it. Only the row with a status other than 101 quotes the server's status line.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Events.clear();
    auto conn = Start();
    ASSERT_TRUE(conn);
    std::string request;
    ASSERT_TRUE(conn->ReadRequest(request));
    conn->Write(c.Answer);  // may fail once the client gives up
    if (c.HangUp) conn.reset();
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Link.LastError, c.Message);
    // Closed is the only event: the link never counted as open.
    EXPECT_EQ(Events, std::vector<std::string>{"state 0"});
    if (conn) {
      EXPECT_TRUE(conn->WaitEnd());
    }
  }
}

TEST_P(LinkTest, DeliversEachTextFrameAsOneLine) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  // 126 is the first length that needs the 16-bit form, and 65535 is the last that fits it.
  const std::string x126(126, 'x'), y65535(65535, 'y');
  struct {
    const char* Name;
    std::string Bytes;
    std::vector<std::string> Lines;
  } const cases[] = {
      {"two frames in one read", ServerFrame(1, "a") + ServerFrame(1, "b"), {"a", "b"}},
      {"16-bit length", ServerFrame(1, x126), {x126}},
      {"largest frame", ServerFrame(1, y65535), {y65535}},
      {"empty line", ServerFrame(1, ""), {""}},
      {"binary, pong and reserved opcodes dropped",
       ServerFrame(2, "bin") + ServerFrame(10, "pong") + ServerFrame(3, "r") + ServerFrame(1, "t"),
       {"t"}},
      {"fragments stay apart", Bytes({0x01, 1, 'a', 0x00, 1, 'b', 0x80, 1, 'c'}), {"a", "b", "c"}},
  };
  // In the last row 0x01 starts a text message without the final bit, and 0x00 and 0x80 continue
  // it. The link does not join them: each frame becomes a line, giving a, b and c.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lines.clear();
    ASSERT_TRUE(conn->Write(c.Bytes));
    Sync(*conn);
    // After Sync every line of the row is queued, so a single poll must deliver them all.
    Link.Poll();
    EXPECT_EQ(Lines, c.Lines);
  }
  EXPECT_EQ(Link.LinkState, lsOpen);
}

TEST_P(LinkTest, AssemblesFramesSplitOverManyReads) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  // The second frame needs the 16-bit length, so its header is 4 bytes long and the cuts also fall
  // inside the length. In all 7 + 134 = 141 bytes are sent one at a time.
  const std::string stream = ServerFrame(1, "split") + ServerFrame(1, std::string(130, 's'));
  for (const char byte : stream) {
    ASSERT_TRUE(conn->Write(std::string(1, byte)));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    Link.Poll();
  }
  ASSERT_TRUE(PollUntil(Link, [&] { return Lines.size() >= 2; }));
  EXPECT_EQ(Lines, (std::vector<std::string>{"split", std::string(130, 's')}));
}

TEST_P(LinkTest, DeliversFramesThatCameWithTheAnswer) {
  auto conn = Start();
  ASSERT_TRUE(conn);
  std::string request;
  ASSERT_TRUE(conn->ReadRequest(request));
  // Written in one piece, so the frames can reach the client in the same read as the end of the
  // HTTP header. They must be kept, and delivered after the open event.
  ASSERT_TRUE(conn->Write(SwitchingAnswer(RequestKey(request)) + ServerFrame(1, "early") +
                          ServerFrame(1, "too")));
  ASSERT_TRUE(PollUntil(Link, [&] { return Lines.size() >= 2; }));
  EXPECT_EQ(Events, (std::vector<std::string>{"state 2", "line early", "line too"}));
}

TEST_P(LinkTest, BadFramesEndTheConnectionWithTheirMessage) {
  struct {
    const char* Name;
    std::string Frame;
    const char* Message;
  } const cases[] = {
      {"masked", Bytes({0x81, 0x82, 1, 2, 3, 4, 'h' ^ 1, 'i' ^ 2}), "The server sent a bad frame."},
      {"64-bit length", Bytes({0x81, 127, 0, 0, 0, 0, 0, 0, 0, 1, 'x'}),
       "The server sent too long a frame."},
  };
  // The masked row is a well-formed "hi" (0x82 is the mask bit plus length 2), but a server may
  // not mask its frames. In the other row 127 announces a 64-bit length; the length itself is just
  // 1, so it is the form that is refused, not the size.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Lines.clear();
    auto conn = Connect();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->Write(ServerFrame(1, "before") + c.Frame + ServerFrame(1, "after")));
    ASSERT_TRUE(WaitClosed());
    EXPECT_EQ(Link.LastError, c.Message);
    // A line that came ahead of the bad frame still counts, while one behind it is never
    // delivered.
    EXPECT_EQ(Lines, std::vector<std::string>{"before"});
    EXPECT_TRUE(conn->WaitEnd());
  }
}

// The worker tells the caller when Poll has something: once for news that
// piles up before the poll, again for news after it, and not without news.
TEST_P(LinkTest, WakesTheCallerOncePerBatchOfNews) {
  // Atomic because the worker's thread raises it while the test reads it.
  std::atomic<int> wakes{0};
  Link.Wakeup = [&] { ++wakes; };
  auto conn = Start();
  ASSERT_TRUE(conn && conn->Upgrade());
  // Waits without polling, because a poll would take the news and allow another wake-up, which
  // would spoil the count.
  const auto waitFor = [&](int n) {
    for (int i = 0; i < PeerTimeoutMs && wakes < n; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return wakes >= n;
  };
  ASSERT_TRUE(waitFor(1)) << "the connection opened";
  Link.Poll();
  ASSERT_EQ(Link.LinkState, lsOpen);
  const int opened = wakes;
  ASSERT_TRUE(conn->Write(ServerFrame(1, "one") + ServerFrame(1, "two")));
  // The ping inside Sync is answered by the worker alone and is no news for the caller, so it adds
  // no wake-up.
  Sync(*conn);  // both lines are queued now
  EXPECT_EQ(wakes, opened + 1) << "one wake-up for what came before the poll";
  Link.Poll();
  EXPECT_EQ(Lines, (std::vector<std::string>{"one", "two"}));
  Link.Poll();
  EXPECT_EQ(wakes, opened + 1) << "a poll with nothing new wakes nobody";
  ASSERT_TRUE(conn->Write(ServerFrame(1, "three")));
  ASSERT_TRUE(waitFor(opened + 2));
  Link.Poll();
  EXPECT_EQ(Lines.back(), "three");
  conn.reset();
  ASSERT_TRUE(waitFor(opened + 3)) << "the end is news too";
  Link.Poll();
  EXPECT_EQ(Link.LinkState, lsClosed);
}

// Half a frame and then nothing ends the connection after the stall time;
// whole frames and then nothing do not.
TEST_P(LinkTest, AFrameThatStopsHalfwayEndsTheConnection) {
  // Set before connecting, so it holds from the first frame on.
  Link.StallTimeoutMs = 300;
  auto conn = Connect();
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->Write(ServerFrame(1, "whole")));
  // Three times the stall limit, so a link that counted silence between frames as a stall would
  // have closed by then.
  const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(900);
  while (std::chrono::steady_clock::now() < quiet) {
    Link.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(Link.LinkState, lsOpen) << "silence between frames is no stall";
  EXPECT_EQ(Lines, std::vector<std::string>{"whole"});
  const std::string frame = ServerFrame(1, std::string(40, 'h'));
  // The frame has 2 header bytes and 40 of text; 20 bytes give the full header and 18 of the text,
  // so the link knows that 22 are still to come.
  ASSERT_TRUE(conn->Write(frame.substr(0, 20)));
  ASSERT_TRUE(WaitClosed());
  EXPECT_EQ(Link.LastError, "The server stopped in the middle of a message.");
  // The half that did arrive is not delivered as a line.
  EXPECT_EQ(Lines, std::vector<std::string>{"whole"});
  EXPECT_TRUE(conn->WaitEnd());
}

TEST_P(LinkTest, AnswersPingWithPongOfTheSamePayload) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  // 125 bytes is the most a control frame may carry, and an empty ping needs its pong too.
  for (const std::string& payload : {std::string("hello"), std::string(), std::string(125, 'p')}) {
    ASSERT_TRUE(conn->Write(ServerFrame(9, payload)));
    TClientFrame frame;
    ASSERT_TRUE(conn->ReadFrame(frame));
    // 0x8a is the final bit, 0x80, plus opcode 10.
    EXPECT_EQ(frame.FirstByte, 0x8a);
    EXPECT_TRUE(frame.Masked);
    EXPECT_EQ(frame.Payload, payload);
  }
  Link.Poll();
  EXPECT_TRUE(Lines.empty());
}

TEST_P(LinkTest, ServerEndingClosesQuietlyAndOnce) {
  for (const bool closeFrame : {true, false}) {
    SCOPED_TRACE(closeFrame ? "close frame" : "end of stream");
    Events.clear();
    auto conn = Connect();
    ASSERT_TRUE(conn);
    if (closeFrame) {
      // 0x03e8 is 1000, the close code for a normal end.
      ASSERT_TRUE(conn->Write(ServerFrame(8, Bytes({0x03, 0xe8}))));
      // No close frame comes back: the client just ends.
      EXPECT_TRUE(conn->WaitEnd());
    } else {
      conn.reset();
    }
    ASSERT_TRUE(WaitClosed());
    // The server ending the connection is not an error, with or without a close frame.
    EXPECT_EQ(Link.LastError, "");
    // Further polls must not report the closed state again.
    for (int i = 0; i < 5; ++i) Link.Poll();
    EXPECT_EQ(Events, (std::vector<std::string>{"state 2", "state 0"}));
  }
}

TEST_P(LinkTest, HandlerThatClosesOrReopensStopsDelivery) {
  for (const bool reopen : {false, true}) {
    SCOPED_TRACE(reopen ? "reopen" : "close");
    Lines.clear();
    auto conn = Connect();
    ASSERT_TRUE(conn);
    ASSERT_TRUE(conn->Write(ServerFrame(1, "1") + ServerFrame(1, "2") + ServerFrame(1, "3")));
    Sync(*conn);
    Link.OnLine = [&](const std::string& line) {
      Lines.push_back(line);
      if (reopen) {
        Link.Open(Host(), Peer->Port(), "/ws", Secure());
      } else {
        Link.Close();
      }
    };
    Link.Poll();
    EXPECT_EQ(Lines, std::vector<std::string>{"1"});
    // Read after Poll returned: the rest of that poll must not overwrite the state the handler's
    // call set.
    EXPECT_EQ(Link.LinkState, reopen ? lsConnecting : lsClosed);
    EXPECT_TRUE(conn->WaitEnd());
    // Back to a handler that only records, otherwise a line on the fresh connection would close or
    // reopen the link again.
    Link.OnLine = [&](const std::string& line) { Lines.push_back(line); };
    if (reopen) {
      auto fresh = Peer->Accept();
      ASSERT_TRUE(fresh && fresh->Upgrade());
      ASSERT_TRUE(PollUntil(Link, [&] { return Link.LinkState == lsOpen; }));
    }
    for (int i = 0; i < 5; ++i) Link.Poll();
    EXPECT_EQ(Lines, std::vector<std::string>{"1"});
  }
}

TEST_P(LinkTest, CloseDropsQueuedLinesAndOpenStartsEmpty) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->Write(ServerFrame(1, "old1") + ServerFrame(1, "old2")));
  Sync(*conn);
  Events.clear();
  Link.Close();
  EXPECT_EQ(Link.LinkState, lsClosed);
  Link.Poll();
  // Neither the queued lines nor the close itself come out as events.
  EXPECT_TRUE(Events.empty());
  EXPECT_TRUE(conn->WaitEnd());

  Link.Open(Host(), Peer->Port(), "/ws", Secure());
  auto fresh = Peer->Accept();
  ASSERT_TRUE(fresh && fresh->Upgrade());
  ASSERT_TRUE(fresh->Write(ServerFrame(1, "new")));
  ASSERT_TRUE(PollUntil(Link, [&] { return !Lines.empty(); }));
  // The events were cleared before Close, so old1, old2 or a late "state 0" would show up here.
  EXPECT_EQ(Events, (std::vector<std::string>{"state 2", "line new"}));
}

TEST_P(LinkTest, SendsLinesOnlyWhileOpenInTheLengthFormTheyNeed) {
  auto conn = Start();
  ASSERT_TRUE(conn);
  // Were this line kept for later, it would arrive as the first frame below and fail the header
  // check.
  Link.SendLine("dropped: not open yet");
  ASSERT_TRUE(conn->Upgrade());
  ASSERT_TRUE(PollUntil(Link, [&] { return Link.LinkState == lsOpen; }));
  struct {
    std::string Line;
    std::string Header;  // before the mask key
  } const cases[] = {
      {std::string(125, 'a'), Bytes({0x81, 0xfd})},
      {std::string(126, 'b'), Bytes({0x81, 0xfe, 0x00, 0x7e})},
      {"ping", Bytes({0x81, 0x84})},
      {std::string(65535, 'c'), Bytes({0x81, 0xfe, 0xff, 0xff})},
      {std::string(70000, 'd'), Bytes({0x81, 0xff, 0, 0, 0, 0, 0, 1, 0x11, 0x70})},
  };
  std::vector<std::string> masks;
  // The second header byte is the mask bit, 0x80, plus the length: 125 gives 0xfd and 4 gives
  // 0x84. From 126 on it holds a marker instead: 0xfe with two length bytes (126 is 0x007e), or
  // 0xff with eight (70000 is 0x11170).
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line.size());
    Link.SendLine(c.Line);
    TClientFrame frame;
    ASSERT_TRUE(conn->ReadFrame(frame));
    EXPECT_EQ(frame.Wire.substr(0, c.Header.size()), c.Header);
    // The 4 is the mask key, which sits between the header and the text.
    ASSERT_EQ(frame.Wire.size(), c.Header.size() + 4 + c.Line.size());
    const std::string mask = frame.Wire.substr(c.Header.size(), 4);
    for (size_t i = 0; i < c.Line.size(); ++i) {
      // Undoes the masking by hand: byte i on the wire is the text's byte i xor key byte i % 4.
      ASSERT_EQ(frame.Wire[c.Header.size() + 4 + i], static_cast<char>(c.Line[i] ^ mask[i % 4]));
    }
    masks.push_back(mask);
  }
  EXPECT_NE(masks[0], masks[1]);  // a fresh mask for every frame
  Link.Close();
  Link.SendLine("dropped: closed");
  EXPECT_TRUE(conn->WaitEnd());
}

TEST_P(LinkTest, LinesSentWhileTheWorkerIsBusyKeepTheirOrder) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  // The worker is still reading this while the lines go out, so some find
  // it holding the send lock and take the way through the worker.
  std::string burst;
  // Each of the 200 rounds brings a 4000-byte line and an empty ping, so the worker has some 800
  // KB to read and 200 pongs to send while the caller sends too.
  for (int i = 0; i < 200; ++i)
    burst += ServerFrame(1, std::string(4000, 'b')) + ServerFrame(9, "");
  ASSERT_TRUE(conn->Write(burst));
  constexpr int Count = 2000;
  for (int i = 0; i < Count; ++i) {
    Link.SendLine("line " + std::to_string(i));
    // Takes the received lines off the queue now and then, as a caller normally would.
    if (i % 100 == 0) Link.Poll();
  }
  int next = 0;
  TClientFrame frame;
  // The count is tested first, so no read waits for a frame after the last line.
  while (next < Count && conn->ReadFrame(frame)) {
    if (frame.Opcode == 10) continue;  // the pongs, in between
    ASSERT_EQ(frame.Payload, "line " + std::to_string(next));
    ++next;
  }
  EXPECT_EQ(next, Count);
}

TEST_P(LinkTest, KeepAliveSendsPingAfterMoreThan25Seconds) {
  auto conn = Connect();  // opened at Now = 1000
  ASSERT_TRUE(conn);
  const auto next = [&] {
    TClientFrame frame;
    EXPECT_TRUE(conn->ReadFrame(frame));
    EXPECT_EQ(frame.Opcode, 1);
    return frame.Payload;
  };
  // At exactly 25000 ms nothing is due: the line sent next is the first frame.
  Now = 26000;
  // 26000 - 1000 is exactly 25000, which is not yet more than the limit.
  Link.Poll();
  Link.SendLine("a");
  EXPECT_EQ(next(), "a");
  // One millisecond later the ping is due, although "a" has just been sent: a sent line does not
  // restart the wait.
  Now = 26001;
  Link.Poll();
  EXPECT_EQ(next(), "ping");
  // A second poll at the same time must not ping again; an extra ping would be read ahead of "b".
  Link.Poll();
  // The wait now runs from the ping at 26001, so 51001 is exactly 25000 later and 51002 is the
  // first time past it.
  Now = 51001;
  Link.Poll();
  Link.SendLine("b");
  EXPECT_EQ(next(), "b");
  Now = 51002;
  Link.Poll();
  EXPECT_EQ(next(), "ping");
}

TEST_P(LinkTest, FloodArrivesWholeAndInOrder) {
  auto conn = Connect();
  ASSERT_TRUE(conn);
  // More than the worker queues before it waits for the window to take lines.
  constexpr int Count = 1500;
  const std::string pad(6000, '.');
  const auto text = [&](int i) { return std::to_string(i) + pad; };
  int received = 0;
  // Called from Poll on the test's own thread, so received and wrong need no lock; the writer
  // thread does not touch them. A lost, doubled or swapped line shifts the numbering and raises
  // wrong.
  int wrong = 0;
  // Checked as they come, so the handler stays light beside the link.
  Link.OnLine = [&](const std::string& line) { wrong += line == text(received++) ? 0 : 1; };
  // Needs a thread of its own, because Write can block once the client stops reading, and only the
  // polls on this thread make room again.
  std::thread writer([&] {
    std::string burst;
    for (int i = 0; i < Count; ++i) {
      burst += ServerFrame(1, text(i));
      // Sends about ten frames at a time, each a little over 6000 bytes.
      if (burst.size() > 60000) {
        if (!conn->Write(burst)) return;
        burst.clear();
      }
    }
    conn->Write(burst);
  });
  // Leaves the lines unpolled for a while, so that they pile up before the first one is taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  const bool all = PollUntil(Link, [&] { return received >= Count; });
  // Joined before the assertion, which returns on failure: destroying a thread that is still
  // joinable ends the program.
  writer.join();
  ASSERT_TRUE(all);
  EXPECT_EQ(received, Count);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(Link.LinkState, lsOpen);
}

TEST_P(LinkTest, DestroyingTheLinkEndsTheConnection) {
  // A link of its own, not the fixture's, so the test can choose when it is destroyed. No Close
  // comes first: the destructor has to end the connection.
  auto link = std::make_unique<TTimedLink>();
  link->Open(Host(), Peer->Port(), "/ws", Secure());
  auto conn = Peer->Accept();
  ASSERT_TRUE(conn && conn->Upgrade());
  ASSERT_TRUE(PollUntil(*link, [&] { return link->LinkState == lsOpen; }));
  link.reset();
  EXPECT_TRUE(conn->WaitEnd());
}

}  // namespace
}  // namespace pegloft::test
