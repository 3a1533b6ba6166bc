#include "server/protocol/WsFrames.h"

#include <algorithm>
#include <cstring>

#include "server/protocol/ServerText.h"

namespace pegloft::server {

namespace {

// Most lines are a few dozen bytes; a proof chunk needs a little more.
constexpr std::size_t InitialBuffer = 512;
// Two bytes, an eight-byte length and the mask.
constexpr std::size_t MaxHeader = 14;

void Unmask(char* data, std::size_t n, const unsigned char* mask) {
  for (std::size_t i = 0; i < n; ++i) data[i] = static_cast<char>(data[i] ^ mask[i & 3]);
}

}  // namespace

TWsReader::TWsReader(std::size_t maxMessage) : maxMessage_(maxMessage) {}

std::span<char> TWsReader::Space() {
  if (fragmentKind_ == weNeedMore && fragments_.capacity() > 0) std::string().swap(fragments_);
  // After a failure nothing more is parsed: what still arrives while the
  // close goes out is dropped, so it can never fill the buffer.
  if (failed_) begin_ = end_;
  if (begin_ == end_) {
    begin_ = end_ = 0;
    // After a long message the buffer goes back to its first size.
    if (buf_.size() != InitialBuffer) std::string(InitialBuffer, '\0').swap(buf_);
  } else if (end_ == buf_.size()) {
    std::memmove(buf_.data(), buf_.data() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
    if (end_ == buf_.size()) buf_.resize(std::min(2 * buf_.size(), MaxHeader + maxMessage_));
  }
  return {buf_.data() + end_, buf_.size() - end_};
}

TWsEvent TWsReader::Fail(TWsClose code) {
  failed_ = true;
  return TWsEvent{weFail, {}, code};
}

TWsEvent TWsReader::Message(TWsEventKind kind, std::string_view payload) {
  if (kind == weText && !ValidUtf8(payload)) return Fail(wcBadText);
  return TWsEvent{kind, payload, wcNormal};
}

TWsEvent TWsReader::Next() {
  while (!failed_) {
    const std::size_t avail = end_ - begin_;
    if (avail < 2) return {};
    const auto* p = reinterpret_cast<const unsigned char*>(buf_.data() + begin_);
    const bool fin = (p[0] & 0x80) != 0;
    const int opcode = p[0] & 0x0f;
    // No extension was agreed, and a client masks every frame.
    if ((p[0] & 0x70) != 0 || (p[1] & 0x80) == 0) return Fail(wcProtocol);
    uint64_t length = p[1] & 0x7f;
    std::size_t head = 2;
    if (length == 126) {
      if (avail < 4) return {};
      length = (uint64_t{p[2]} << 8) | p[3];
      head = 4;
      if (length < 126) return Fail(wcProtocol);  // lengths are written in the fewest bytes
    } else if (length == 127) {
      if (avail < 10) return {};
      length = 0;
      for (int i = 2; i < 10; ++i) length = (length << 8) | p[i];
      head = 10;
      if (length <= 0xffff || (length >> 63) != 0) return Fail(wcProtocol);
    }
    const bool control = opcode >= woClose;
    if (control && (!fin || length > 125)) return Fail(wcProtocol);
    // Refused before its bytes arrive, so the buffer never holds more.
    if (length > maxMessage_) return Fail(wcTooBig);
    if (avail < head + 4 + length) return {};
    char* const payload = buf_.data() + begin_ + head + 4;
    const auto n = static_cast<std::size_t>(length);
    Unmask(payload, n, p + head);
    begin_ += head + 4 + n;
    const std::string_view data(payload, n);
    switch (opcode) {
      case woPing:
        return TWsEvent{wePing, data, wcNormal};
      case woPong:
        return TWsEvent{wePong, data, wcNormal};
      case woClose:
        if (n == 1) return Fail(wcProtocol);
        return TWsEvent{weClose, data, wcNormal};
      case woText:
      case woBinary: {
        if (fragmentKind_ != weNeedMore) return Fail(wcProtocol);
        const TWsEventKind kind = opcode == woText ? weText : weBinary;
        if (fin) return Message(kind, data);
        fragmentKind_ = kind;
        fragments_.assign(data);
        continue;
      }
      case woContinuation: {
        if (fragmentKind_ == weNeedMore) return Fail(wcProtocol);
        if (fragments_.size() + n > maxMessage_) return Fail(wcTooBig);
        fragments_.append(data);
        if (!fin) continue;
        const TWsEventKind kind = fragmentKind_;
        fragmentKind_ = weNeedMore;
        return Message(kind, fragments_);
      }
      default:
        return Fail(wcProtocol);
    }
  }
  return {};
}

void AppendWsFrame(std::string& out, TWsOpcode opcode, std::string_view payload) {
  char head[10];
  std::size_t h = 0;
  head[h++] = static_cast<char>(0x80 | opcode);
  const uint64_t n = payload.size();
  if (n <= 125) {
    head[h++] = static_cast<char>(n);
  } else if (n <= 0xffff) {
    head[h++] = 126;
    head[h++] = static_cast<char>(n >> 8);
    head[h++] = static_cast<char>(n & 0xff);
  } else {
    head[h++] = 127;
    for (int shift = 56; shift >= 0; shift -= 8) head[h++] = static_cast<char>((n >> shift) & 0xff);
  }
  out.append(head, h);
  out.append(payload);
}

void AppendWsClose(std::string& out, TWsClose code) {
  const char payload[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
  AppendWsFrame(out, woClose, std::string_view(payload, 2));
}

}  // namespace pegloft::server
