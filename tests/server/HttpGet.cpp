/*
 * Sends one GET over loopback, collects the reply until the peer closes or stalls, and splits it
 * at the first blank line. Without a connection or a complete header, the answer stays as
 * default-constructed.
 */
#include "HttpGet.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pegloft::server::testing {

THttpAnswer HttpGet(int port, const std::string& path) {
  THttpAnswer answer;
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return answer;
  }
  const std::string request =
      "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
  ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
  std::string got;
  char buf[8192];
  // Bounded: the server closes after one answer; a stall ends the read.
  for (int i = 0; i < 10000; ++i) {
    pollfd p{fd, POLLIN, 0};
    // The ten seconds restart with each read, so they limit silence, not the whole transfer.
    if (::poll(&p, 1, 10000) <= 0) break;
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    got.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fd);
  const std::size_t end = got.find("\r\n\r\n");
  if (got.size() < 12 || end == std::string::npos) return answer;
  // In "HTTP/1.1 200" the status occupies characters 9 to 11, hence the minimum length of 12
  // above.
  answer.Status = std::stoi(got.substr(9, 3));
  answer.Head = got.substr(0, end);
  answer.Body = got.substr(end + 4);
  return answer;
}

}  // namespace pegloft::server::testing
