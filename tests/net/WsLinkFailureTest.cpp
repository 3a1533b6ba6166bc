// How the link fails: refused and invalid targets, certificates it must not
// trust, and connects that hang, on 127.0.0.1 only.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "LinkTestUtil.h"
#include "TestPki.h"
#include "WsTestPeer.h"
#include "net/WsLink.h"

namespace pegloft::test {
namespace {

// A bound socket that does not listen: connecting to it is refused.
class TClosedPort {
 public:
  // Binding to port 0 lets the system pick a free port, and getsockname reads back which one. The
  // socket stays bound for the object's lifetime, so no other program can start listening on that
  // port during the test.
  TClosedPort() {
    Fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    bind(Fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    getsockname(Fd, reinterpret_cast<sockaddr*>(&addr), &len);
    Port = ntohs(addr.sin_port);
  }
  ~TClosedPort() { close(Fd); }
  int Fd;
  int Port;
};

TEST(LinkFailureTest, RefusedConnectionNamesHostPortAndAddress) {
  TClosedPort closed;
  const std::string port = std::to_string(closed.Port);
  struct {
    const char* Host;
    bool Secure;
    std::string Message;
  } const cases[] = {
      {"127.0.0.1", false, "Cannot reach 127.0.0.1:" + port + " [127.0.0.1] (Connection refused)"},
      {"localhost", false, "Cannot reach localhost:" + port + " [127.0.0.1] (Connection refused)"},
      {"localhost", true,
       "Cannot make a secure connection to localhost:" + port + " [127.0.0.1] (Connection refused" +
           SecureMessageEnd("localhost")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TTimedLink link;
    int changes = 0;
    link.OnStateChange = [&] { ++changes; };
    link.Open(c.Host, closed.Port, "/ws", c.Secure);
    ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsClosed; }));
    EXPECT_EQ(link.LastError, c.Message);
    // One change only, to closed: Open moves the link to connecting without an event.
    EXPECT_EQ(changes, 1);
  }
}

TEST(LinkFailureTest, InvalidTargetIsRefusedWithoutConnecting) {
  struct {
    const char* Host;
    int Port;
    const char* Path;
    const char* Message;
  } const cases[] = {
      {"bad host", 8766, "/ws", "Cannot reach bad host:8766 [?] (not a valid server address)"},
      {"gamehost\r\nX: y", 8766, "/ws",
       "Cannot reach gamehost??X: y:8766 [?] (not a valid server address)"},
      {"gamehost", 0, "/ws", "Cannot reach gamehost:0 [?] (not a valid server address)"},
      {"gamehost", 8766, "/ws x", "Cannot reach gamehost:8766 [?] (not a valid server address)"},
      {"gamehost", 8766, "ws", "Cannot reach gamehost:8766 [?] (not a valid server address)"},
  };
  // Each row spoils one thing: a space in the host, a line break in the host, port 0, a space in
  // the path, a path without its leading slash. The carriage return and the line feed each show as
  // a question mark, so the message stays on one line, and [?] stands where the resolved address
  // would be.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    TTimedLink link;
    link.Open(c.Host, c.Port, c.Path, false);
    ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsClosed; }));
    EXPECT_EQ(link.LastError, c.Message);
  }
}

TEST(LinkTlsTest, CertificateProblemsFailWithTheSecureMessage) {
  // Called for its effect: SSL_CERT_FILE has to name the test authority before a link checks a
  // certificate.
  TestPki();
  struct {
    TServerCert Cert;
    const char* Host;
    const char* Reason;
  } const cases[] = {
      {scUntrusted, "localhost",
       "certificate verify failed: unable to get local issuer certificate"},
      {scOtherName, "localhost", "certificate verify failed: hostname mismatch"},
      {scOtherName, "127.0.0.1", "certificate verify failed: IP address mismatch"},
  };
  // The same wrong-name certificate is tried by name and by address because OpenSSL checks the two
  // separately and gives a different reason for each.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Reason);
    TWsTestPeer peer(TestPki().ServerContext(c.Cert));
    TTimedLink link;
    link.Open(c.Host, peer.Port(), "/ws", true);
    EXPECT_EQ(peer.Accept(), nullptr);  // the client gives up inside the handshake
    ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsClosed; }));
    EXPECT_EQ(link.LastError, "Cannot make a secure connection to " + std::string(c.Host) + ":" +
                                  std::to_string(peer.Port()) + " [127.0.0.1] (" + c.Reason +
                                  SecureMessageEnd(c.Host));
  }
}

TEST(LinkTlsTest, AddressIsCheckedAgainstTheCertificateAndSendsNoServerName) {
  TestPki();
  TWsTestPeer peer(TestPki().ServerContext(scGood));
  TTimedLink link;
  link.Open("127.0.0.1", peer.Port(), "/ws", true);
  auto conn = peer.Accept();
  ASSERT_TRUE(conn && conn->Upgrade());
  ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsOpen; }));
  EXPECT_EQ(conn->ServerName(), "");
}

TEST(LinkTlsTest, PlainServerOnASecureAddressGivesTheSecureMessage) {
  TestPki();
  TWsTestPeer peer;
  TTimedLink link;
  link.Open("127.0.0.1", peer.Port(), "/ws", true);
  // Takes the bare TCP connection without a TLS handshake, so the client finds plain HTTP text
  // where it expects the server's handshake reply.
  const int fd = peer.AcceptRaw();
  ASSERT_GE(fd, 0);
  const std::string answer = "HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n";
  send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
  ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsClosed; }));
  close(fd);
  const std::string start =
      "Cannot make a secure connection to 127.0.0.1:" + std::to_string(peer.Port()) +
      " [127.0.0.1] (";
  // Only the fixed start and end are compared, since the reason between them is the TLS library's
  // own wording.
  EXPECT_EQ(link.LastError.substr(0, start.size()), start);
  const std::string end = SecureMessageEnd("127.0.0.1");
  // Demands a reason that is not empty, and keeps the substr below from starting before the
  // beginning of the message.
  ASSERT_GT(link.LastError.size(), start.size() + end.size());
  EXPECT_EQ(link.LastError.substr(link.LastError.size() - end.size()), end);
}

// A stage at which connecting can get stuck. Secure and Backlog together give the four cases:
// stuck in TCP or after it, with TLS or without.
struct THang {
  const char* Name;
  bool Secure;
  bool Backlog;  // else a listener that never accepts: TCP opens, nothing answers
};
const THang Hangs[] = {
    {"TCP connect", false, true},
    {"TCP connect, TLS", true, true},
    {"upgrade answer", false, false},
    {"TLS handshake", true, false},
};

TEST(LinkHangTest, CloseDuringAHangingConnectReturnsAtOnce) {
  TestPki();
  for (const THang& h : Hangs) {
    SCOPED_TRACE(h.Name);
    // Both servers are set up for every row, and the row picks the port of one: the full backlog,
    // where TCP itself hangs, or the silent peer, where TCP opens and nothing follows.
    TFullBacklog backlog;
    ASSERT_TRUE(backlog.Full);
    TWsTestPeer silent;
    const int port = h.Backlog ? backlog.Listener.Port() : silent.Port();
    {
      TTimedLink link;
      // Were the worker not woken, destroying the link would wait this long.
      link.ConnectTimeoutMs = 3600 * 1000;
      int changes = 0;
      link.OnStateChange = [&] { ++changes; };
      link.Open("127.0.0.1", port, "/ws", h.Secure);
      // Gives the worker time to get into the hanging step, so that Close has something to
      // interrupt.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      link.Poll();
      EXPECT_EQ(link.LinkState, lsConnecting);
      // Close is itself timed as ckClose, so this call counts under both kinds.
      TimedCall(ckCloseHanging, [&] { link.Close(); });
      EXPECT_EQ(link.LinkState, lsClosed);
      // A close asked for by the caller is not reported as an event, and nothing left over from
      // the abandoned attempt may turn up in later polls.
      for (int i = 0; i < 3; ++i) link.Poll();
      EXPECT_EQ(changes, 0);
    }
  }
}

TEST(LinkHangTest, OpeningThatNeverCompletesTimesOut) {
  TestPki();
  for (const THang& h : Hangs) {
    SCOPED_TRACE(h.Name);
    TFullBacklog backlog;
    ASSERT_TRUE(backlog.Full);
    TWsTestPeer silent;
    const int port = h.Backlog ? backlog.Listener.Port() : silent.Port();
    const std::string where = "127.0.0.1:" + std::to_string(port) + " [127.0.0.1] (";
    const std::string message =
        h.Secure ? "Cannot make a secure connection to " + where + "Connection timed out" +
                       SecureMessageEnd("127.0.0.1")
        : h.Backlog ? "Cannot reach " + where + "Connection timed out)"
                    : std::string("The connection failed (Connection timed out)");
    TTimedLink link;
    // Short enough to keep the four rows quick, and well inside the time PollUntil allows by
    // default.
    link.ConnectTimeoutMs = 300;
    link.Open("127.0.0.1", port, "/ws", h.Secure);
    ASSERT_TRUE(PollUntil(link, [&] { return link.LinkState == lsClosed; }));
    EXPECT_EQ(link.LastError, message);
  }
}

}  // namespace
}  // namespace pegloft::test
