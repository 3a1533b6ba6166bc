/*
 * Checks how ParseServerAddress turns a typed server address into host, port, path and secure
 * flag. A table of texts runs through one loop that compares all the outputs, for refused
 * addresses as well as accepted ones. A separate test covers the longest host name.
 */
#include <gtest/gtest.h>

#include "net/CribNet.h"

namespace pegloft {
namespace {

// A refused address has an empty Host, but its Port still tells what was found: -1 if it could not
// be read, 65536 for anything too large, and the default if none was given.
struct TAddressCase {
  const char* Text;
  bool Ok;
  const char* Host;
  int Port;
  bool Secure;
};

const TAddressCase AddressCases[] = {
    {"gamehost", true, "gamehost", 8766, false},
    {"gamehost:9000", true, "gamehost", 9000, false},
    {"  WSS://GameHost  ", true, "GameHost", 443, true},
    {"\t\r\ngamehost\x01", true, "gamehost", 8766, false},
    {"wss://gamehost:8766", true, "gamehost", 8766, true},
    {"ws://gamehost:443", true, "gamehost", 443, true},
    {"gamehost:443", true, "gamehost", 443, true},
    {"gamehost:00443", true, "gamehost", 443, true},
    {"http://gamehost", true, "gamehost", 8766, false},
    {"HTTP://gamehost:80", true, "gamehost", 80, false},
    {"https://gamehost", true, "gamehost", 443, true},
    {"ws://gamehost", true, "gamehost", 8766, false},
    {"gamehost/some/path", true, "gamehost", 8766, false},
    {"wss://gamehost/lobby", true, "gamehost", 443, true},
    {"gamehost/x:99", true, "gamehost", 8766, false},
    {"127.0.0.1:1", true, "127.0.0.1", 1, false},
    {"game-host_2.example:65535", true, "game-host_2.example", 65535, false},
    // Only the first scheme is removed.
    {"ws://wss://gamehost", false, "", -1, false},
    {"gamehost:", false, "", -1, false},
    {"gamehost:0", false, "", 0, false},
    {"gamehost:65536", false, "", 65536, false},
    {"gamehost:99999999999999999999", false, "", 65536, false},
    {"gamehost:port", false, "", -1, false},
    {"gamehost:-5", false, "", -1, false},
    {"gamehost: 9000", false, "", -1, false},
    {":8766", false, "", 8766, false},
    {"", false, "", 8766, false},
    {"   ", false, "", 8766, false},
    {"wss://", false, "", 443, true},
    {"[::1]:8766", false, "", -1, false},
    // The host goes into the request and the TLS name: nothing that could
    // end a header line or split the request line gets through.
    {"game host", false, "", 8766, false},
    {"gamehost\r\nX-Injected=1", false, "", 8766, false},
    {"user@gamehost", false, "", 8766, false},
    {"gäme", false, "", 8766, false},
};

TEST(ParseServerAddressTest, Table) {
  for (const TAddressCase& c : AddressCases) {
    SCOPED_TRACE(c.Text);
    // The outputs start with wrong values, Secure with the opposite of the expected one, so an
    // output left unwritten fails the case.
    std::string host = "stale", path;
    int port = 0;
    bool secure = !c.Secure;
    EXPECT_EQ(ParseServerAddress(c.Text, host, port, path, secure), c.Ok);
    EXPECT_EQ(host, c.Host);
    EXPECT_EQ(port, c.Port);
    EXPECT_EQ(secure, c.Secure);
    // The path is the same whatever path the text had.
    EXPECT_EQ(path, "/ws");
  }
}

TEST(ParseServerAddressTest, HostOfMaximalLength) {
  std::string host, path;
  int port = 0;
  bool secure = false;
  const std::string longest(253, 'a');
  EXPECT_TRUE(ParseServerAddress(longest, host, port, path, secure));
  EXPECT_EQ(host, longest);
  // One letter more is refused, not cut to fit.
  EXPECT_FALSE(ParseServerAddress(longest + "a", host, port, path, secure));
}

}  // namespace
}  // namespace pegloft
