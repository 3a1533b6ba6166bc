#include "StallProxy.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pegloft::test {

namespace {

int Listen(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 16) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

int Dial(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

bool SendAll(int fd, const std::string& bytes) {
  size_t pos = 0;
  while (pos < bytes.size()) {
    const ssize_t n = send(fd, bytes.data() + pos, bytes.size() - pos, MSG_NOSIGNAL);
    if (n <= 0) return false;
    pos += static_cast<size_t>(n);
  }
  return true;
}

// One client's connection and the server connection made for it, with
// where the server's stream stands in its frames.
struct TPair {
  int Client = -1;
  int Server = -1;
  // The server's answer to the upgrade request comes first, and is no
  // frame: its end is the empty line.
  bool Upgraded = false;
  std::string HttpTail;      // the answer's last bytes so far
  std::string Header;        // the current frame's header bytes so far
  uint64_t PayloadLeft = 0;  // of the current frame, once its header is whole
  bool Cutting = false;      // this frame is the one to cut
  uint64_t PassLeft = 0;     // payload bytes still passed before the cut
  bool Held = false;         // nothing more goes to the client

  ~TPair() {
    if (Client >= 0) close(Client);
    if (Server >= 0) close(Server);
  }

  size_t HeaderSize() const {
    if (Header.size() < 2) return 2;
    const int len7 = static_cast<unsigned char>(Header[1]) & 0x7F;
    return len7 == 126 ? 4 : len7 == 127 ? 10 : 2;
  }
  uint64_t PayloadSize() const {
    const int len7 = static_cast<unsigned char>(Header[1]) & 0x7F;
    uint64_t n = len7;
    if (len7 >= 126) {
      n = 0;
      for (size_t i = 2; i < Header.size(); ++i)
        n = n * 256 + static_cast<unsigned char>(Header[i]);
    }
    return n;
  }

  // What of the server's bytes goes on to the client.
  std::string Pass(const std::string& bytes, std::atomic<bool>& armed, std::atomic<int>& stalls) {
    std::string out;
    for (const char b : bytes) {
      if (Held) break;
      if (!Upgraded) {
        out += b;
        HttpTail += b;
        if (HttpTail.size() > 4) HttpTail.erase(0, 1);
        Upgraded = HttpTail == "\r\n\r\n";
        continue;
      }
      if (PayloadLeft == 0 && Header.size() < HeaderSize()) {
        if (Header.empty() && armed.exchange(false)) Cutting = true;
        Header += b;
        out += b;
        if (Header.size() == HeaderSize() && Header.size() >= 2) {
          PayloadLeft = PayloadSize();
          PassLeft = PayloadLeft / 2;
          if (PayloadLeft == 0) Header.clear();
        }
        continue;
      }
      if (Cutting && PassLeft == 0) {
        Held = true;
        ++stalls;
        break;
      }
      out += b;
      if (PassLeft > 0) --PassLeft;
      if (--PayloadLeft == 0) Header.clear();
    }
    return out;
  }
};

}  // namespace

TStallProxy::TStallProxy(int serverPort) : serverPort_(serverPort) {
  listener_ = Listen(port_);
  if (listener_ < 0 || pipe2(wake_, O_CLOEXEC) != 0) return;
  thread_ = std::thread([this] { Run(); });
}

TStallProxy::~TStallProxy() {
  if (thread_.joinable()) {
    const char stop = 1;
    [[maybe_unused]] const ssize_t n = write(wake_[1], &stop, 1);
    thread_.join();
  }
  for (const int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) close(fd);
}

void TStallProxy::Run() {
  std::vector<std::unique_ptr<TPair>> pairs;
  char buf[4096];
  for (;;) {
    std::vector<pollfd> fds = {{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (const auto& p : pairs) {
      fds.push_back({p->Client, POLLIN, 0});
      fds.push_back({p->Server, POLLIN, 0});
    }
    if (poll(fds.data(), fds.size(), 200) < 0) return;
    if (fds[0].revents) return;
    const size_t polled = pairs.size();  // a pair accepted now waits for the next poll
    if (fds[1].revents & POLLIN) {
      auto p = std::make_unique<TPair>();
      p->Client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      p->Server = Dial(serverPort_);
      if (p->Client >= 0 && p->Server >= 0) pairs.push_back(std::move(p));
    }
    std::vector<bool> gone(pairs.size(), false);
    for (size_t i = 0; i < polled; ++i) {
      TPair& p = *pairs[i];
      const short up = fds[2 + 2 * i].revents, down = fds[3 + 2 * i].revents;
      if (up) {
        const ssize_t n = read(p.Client, buf, sizeof buf);
        gone[i] = n <= 0 || !SendAll(p.Server, std::string(buf, static_cast<size_t>(n)));
      }
      if (down && !gone[i]) {
        const ssize_t n = read(p.Server, buf, sizeof buf);
        const std::string out =
            n > 0 ? p.Pass(std::string(buf, static_cast<size_t>(n)), armed_, stalls_) : "";
        gone[i] = n <= 0 || !SendAll(p.Client, out);
      }
    }
    for (size_t i = pairs.size(); i-- > 0;)
      if (gone[i]) pairs.erase(pairs.begin() + static_cast<std::ptrdiff_t>(i));
  }
}

}  // namespace pegloft::test
