#include "net/WsThread.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace pegloft {

namespace {

constexpr size_t ReadSize = 4096;
constexpr size_t StackSize = 4194304;
// Received lines the window's thread has not taken yet: past this the worker
// stops reading until it does, so a flood waits in the network, not here.
constexpr size_t MaxQueued = 1u << 20;
constexpr size_t LineOverhead = sizeof(size_t);
constexpr int ThrottleMs = 10;
// Sent frames the server has not taken: past this it is not reading at all.
constexpr size_t MaxOut = 4u << 20;
// One TLS record. The window's thread writes at most this much per frame and
// leaves the rest to the worker, so a long line cannot hold it up.
constexpr size_t WriteChunk = 16384;
// What the worker writes before it lets go of the lock again, so a sender on
// the window's thread never waits behind a long backlog.
constexpr size_t WorkerWrite = 4 * WriteChunk;

std::string ErrnoText(int err) {
  char buf[256];
  return strerror_r(err, buf, sizeof buf);
}

int Remaining(uint64_t deadline) {
  const uint64_t now = MonotonicMs();
  return now >= deadline ? 0 : static_cast<int>(deadline - now);
}

// For a message about a target that was refused for what it contains.
std::string Shown(const std::string& text) {
  std::string out = text.substr(0, 253);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return out;
}

bool IsRequestPath(const std::string& path) {
  if (path.empty() || path.front() != '/') return false;
  return std::all_of(path.begin(), path.end(), [](char c) { return c > ' ' && c < 0x7f; });
}

std::string ConnectMessage(const TWsTarget& t, const std::string& address,
                           const std::string& reason) {
  const std::string where =
      t.Host + ":" + std::to_string(t.Port) + " [" + address + "] (" + reason + ")";
  if (!t.Secure) return "Cannot reach " + where;
  return "Cannot make a secure connection to " + where +
         ". A wss:// address needs a server that speaks TLS, which is normally port 443 (try "
         "wss://" +
         t.Host +
         "); the server's own port (8765 unless it was changed) is plain: leave the wss:// off "
         "for it.";
}

}  // namespace

TWsThread::TWsThread(TWsTarget target) : Target(std::move(target)) {
  WakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  int rc = WakeFd < 0 ? errno : 0;
  if (rc == 0) {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, StackSize);
    rc = pthread_create(&Handle, &attr, &TWsThread::Start, this);
    pthread_attr_destroy(&attr);
  }
  if (rc != 0) {
    SetState(lsClosed, "The connection failed (" + ErrnoText(rc) + ")");
    Done.store(true, std::memory_order_release);
    return;
  }
  Started = true;
}

TWsThread::~TWsThread() {
  if (Started) pthread_join(Handle, nullptr);
  if (WakeFd >= 0) close(WakeFd);
}

bool TWsThread::Finished() {
  if (!Done.load(std::memory_order_acquire)) return false;
  // The body is over but the thread may still be on its way out: only a
  // join that need not wait frees it now, otherwise the next Poll tries.
  if (Started && pthread_tryjoin_np(Handle, nullptr) == 0) Started = false;
  return !Started;
}

void* TWsThread::Start(void* self) {
  static_cast<TWsThread*>(self)->Execute();
  return nullptr;
}

void TWsThread::Execute() {
  Run();
  SetState(lsClosed, "");
  {
    const std::lock_guard<std::mutex> lock(SendLock);
    Writable = false;
    // The server sees the end now, not when the link frees this worker.
    if (Socket.Fd() >= 0) shutdown(Socket.Fd(), SHUT_RDWR);
    Socket.Release();
  }
  OPENSSL_thread_stop();
  Done.store(true, std::memory_order_release);
}

void TWsThread::Run() {
  if (!IsHostName(Target.Host) || Target.Port < 1 || Target.Port > 65535 ||
      !IsRequestPath(Target.Path)) {
    TWsTarget shown = Target;
    shown.Host = Shown(Target.Host);
    shown.Secure = false;
    SetState(lsClosed, ConnectMessage(shown, "?", "not a valid server address"));
    return;
  }
  std::string reason;
  std::string address;
  const TConnect c = Socket.Connect(Target.Host, Target.Port, Target.Secure, WakeFd, StopFlag,
                                    MonotonicMs() + Target.TimeoutMs, reason, address);
  if (c == coFailed) SetState(lsClosed, ConnectMessage(Target, address, reason));
  if (c != coOpen) return;
  ShutdownFd.store(Socket.Fd());
  if (StopFlag) return;
  if (Handshake()) ReadLoop();
}

bool TWsThread::Handshake() {
  std::string nonce(16, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), 16) != 1) {
    Fail("no random numbers");
    return false;
  }
  const std::string key = Base64(nonce);
  const uint64_t deadline = MonotonicMs() + Target.TimeoutMs;
  if (!WriteRequest(UpgradeRequest(Target.Host, Target.Port, Target.Path, Target.Secure, key),
                    deadline))
    return false;
  TUpgradeReader reader(AcceptValue(key));
  char buf[ReadSize];
  for (;;) {
    if (StopFlag) return false;
    const TIo io = ReadSome(buf, sizeof buf);
    if (io.Status == ioData) {
      const TUpgradeStatus s = reader.Feed(std::string_view(buf, io.Count));
      if (s == usOpen) break;
      if (s == usFailed) {
        SetState(lsClosed, reader.Error());
        return false;
      }
      continue;
    }
    if (io.Status == ioEnd) {
      SetState(lsClosed, "The server closed the connection.");
      return false;
    }
    if (io.Status == ioError) {
      Fail(io.Reason);
      return false;
    }
    const TWait w =
        WaitFor(Socket.Fd(), io.WantWrite ? POLLOUT : POLLIN, WakeFd, Remaining(deadline));
    if (w == waTimeout || w == waFailed) {
      Fail(ErrnoText(w == waTimeout ? ETIMEDOUT : errno));
      return false;
    }
  }
  Rx.Append(reader.TakeRest());
  LastBytesMs = MonotonicMs();
  {
    const std::lock_guard<std::mutex> lock(SendLock);
    Writable = true;
  }
  SetState(lsOpen, "");
  ParseFrames();  // frames may have come with the answer
  return !StopFlag;
}

bool TWsThread::WriteRequest(const std::string& request, uint64_t deadline) {
  // Nothing else writes before the connection is open, so no lock yet.
  size_t pos = 0;
  while (pos < request.size()) {
    if (StopFlag) return false;
    const TIo io = Socket.Write(request.data() + pos, request.size() - pos);
    if (io.Status == ioData) {
      pos += io.Count;
      continue;
    }
    if (io.Status != ioWait) {
      Fail(io.Reason);
      return false;
    }
    const TWait w =
        WaitFor(Socket.Fd(), io.WantWrite ? POLLOUT : POLLIN, WakeFd, Remaining(deadline));
    if (w == waTimeout || w == waFailed) {
      Fail(ErrnoText(w == waTimeout ? ETIMEDOUT : errno));
      return false;
    }
  }
  return true;
}

void TWsThread::ReadLoop() {
  for (;;) {
    if (StopFlag) return;
    {
      const std::lock_guard<std::mutex> lock(SendLock);
      QueueLocked(std::string());
      FlushLocked(WorkerWrite);
    }
    bool idle = true;
    if (!QueueFull()) {
      const TRead r = ReadAvailable();
      if (r == rdEnd) {
        SetState(lsClosed, "");
        return;
      }
      if (r == rdStop) return;
      idle = r == rdIdle;
    }
    if (StopFlag) return;
    const bool full = QueueFull();
    // TLS may hold decrypted bytes that poll cannot see: read on first.
    if (!full && !idle) continue;
    short events = OutPending() ? POLLOUT : 0;
    if (!full) events |= ReadWantsWrite ? POLLOUT : POLLIN;
    // With nothing to wait for on the socket only a wake-up counts, so a hung
    // up socket cannot make the wait return at once again and again. A full
    // queue is looked at again after a while: the window's thread takes
    // lines without a system call, so it does not wake the worker.
    const int limit = WaitLimit(full);
    if (limit == 0) {
      // Half a frame and then nothing: a server (or something between) that
      // stopped mid-message would otherwise hold the game for good.
      SetState(lsClosed, "The server stopped in the middle of a message.");
      return;
    }
    if (WaitFor(events != 0 ? Socket.Fd() : -1, events, WakeFd, limit) == waFailed) {
      Fail(ErrnoText(errno));
      return;
    }
  }
}

int TWsThread::WaitLimit(bool full) const {
  if (full) return ThrottleMs;  // not reading: a begun frame cannot go on
  if (Rx.Buffered() == 0) return -1;
  const uint64_t due = LastBytesMs + static_cast<uint64_t>(std::max(Target.StallMs, 1));
  return Remaining(due);
}

TWsThread::TRead TWsThread::ReadAvailable() {
  // A bounded number of reads, then the loop sends what waits to be sent.
  char buf[ReadSize];
  for (int reads = 0; reads < 16; ++reads) {
    const TIo io = ReadSome(buf, sizeof buf);
    switch (io.Status) {
      case ioData:
        LastBytesMs = MonotonicMs();
        Rx.Append(std::string_view(buf, io.Count));
        ParseFrames();
        if (StopFlag) return rdStop;
        if (QueueFull()) return rdBusy;
        break;
      case ioWait:
        ReadWantsWrite = io.WantWrite;
        return rdIdle;
      case ioEnd:
        return rdEnd;
      case ioError:
        Fail(io.Reason);
        return rdStop;
    }
  }
  return rdBusy;
}

TIo TWsThread::ReadSome(char* buffer, size_t size) {
  // One TLS connection cannot be read and written by two threads at once; a
  // plain socket can.
  if (!Target.Secure) return Socket.Read(buffer, size);
  const std::lock_guard<std::mutex> lock(SendLock);
  return Socket.Read(buffer, size);
}

void TWsThread::ParseFrames() {
  TFrame frame;
  for (;;) {
    switch (Rx.Next(frame)) {
      case fsNeedMore:
        return;
      case fsMasked:
        SetState(lsClosed, "The server sent a bad frame.");
        StopFlag = true;
        return;
      case fsTooLong:
        SetState(lsClosed, "The server sent too long a frame.");
        StopFlag = true;
        return;
      case fsFrame:
        break;
    }
    switch (frame.Opcode) {
      case 0:  // a continuation is a line of its own: fragments are not joined
      case 1:
        QueueLine(frame.Payload);
        break;
      case 8:  // no close frame goes back
        SetState(lsClosed, "");
        StopFlag = true;
        return;
      case 9:
        SendPong(frame.Payload);
        break;
      default:  // binary, pong and reserved opcodes
        break;
    }
  }
}

void TWsThread::QueueLine(std::string_view payload) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(StateLock);
    Lines.Add(payload);
    QueuedBytes += payload.size() + LineOverhead;
    wake = NoteNews();
  }
  if (wake) WakeCaller();
}

bool TWsThread::NoteNews() { return !News.exchange(true, std::memory_order_acq_rel); }

void TWsThread::WakeCaller() {
  if (Target.Wakeup) Target.Wakeup();
}

bool TWsThread::QueueFull() { return QueuedBytes.load() >= MaxQueued; }

bool TWsThread::OutPending() {
  const std::lock_guard<std::mutex> lock(SendLock);
  return OutPos < Out.size();
}

TLinkState TWsThread::TakeLines(TLineBatch& Taken, std::string& Error) {
  if (News.exchange(false, std::memory_order_acquire)) {
    std::unique_lock<std::mutex> lock(StateLock, std::try_to_lock);
    if (lock.owns_lock()) {
      if (Taken.Count() == 0) {
        std::swap(Taken, Lines);
      } else {
        for (size_t i = 0; i < Lines.Count(); ++i) Taken.Add(Lines.Line(i));
        Lines = TLineBatch();
      }
      QueuedBytes.store(0);
      SeenState = ThreadState;
      SeenError = ErrorText;
    } else {
      // The worker holds the lock (and may have lost its processor while
      // doing so): the news waits for the next Poll rather than the caller
      // for the worker, and that Poll is asked for now.
      News.store(true, std::memory_order_relaxed);
      WakeCaller();
    }
  }
  Error = SeenError;
  return SeenState;
}

void TWsThread::SendFrame(int opcode, std::string_view payload) {
  TMaskKey mask;
  if (RAND_bytes(mask.data(), static_cast<int>(mask.size())) != 1) {
    Abort();
    return;
  }
  std::string frame = EncodeFrame(opcode, payload, mask);
  std::unique_lock<std::mutex> lock(SendLock, std::try_to_lock);
  if (!lock.owns_lock()) {
    // The worker is reading or writing (and may have lost its processor
    // while at it): leave the frame for it rather than wait.
    {
      const std::lock_guard<std::mutex> box(OutboxLock);
      if (Outbox.size() + frame.size() > MaxOut) {
        Abort();
        return;
      }
      Outbox += frame;
    }
    Wake();
    return;
  }
  QueueLocked(std::move(frame));
  FlushLocked(WriteChunk);
  if (OutPos < Out.size()) Wake();  // the worker sends the rest when it can
}

void TWsThread::SendPong(std::string_view payload) {
  TMaskKey mask;
  if (RAND_bytes(mask.data(), static_cast<int>(mask.size())) != 1) {
    Abort();
    return;
  }
  const std::lock_guard<std::mutex> lock(SendLock);
  QueueLocked(EncodeFrame(10, payload, mask));
  FlushLocked(WriteChunk);
}

void TWsThread::QueueLocked(std::string&& frame) {
  std::string boxed;
  {
    // Frames left in the outbox were sent first, so they go first.
    const std::lock_guard<std::mutex> box(OutboxLock);
    boxed.swap(Outbox);
  }
  if (!Writable) return;
  if (Out.size() - OutPos + boxed.size() + frame.size() > MaxOut) {
    Abort();
    return;
  }
  if (OutPos == Out.size() && boxed.empty()) {
    Out = std::move(frame);  // the usual case: nothing waits, nothing to copy
    OutPos = 0;
    return;
  }
  if (OutPos > 0 && OutPos >= Out.size() / 2) {
    Out.erase(0, OutPos);
    OutPos = 0;
  }
  Out += boxed;
  Out += frame;
}

void TWsThread::FlushLocked(size_t budget) {
  while (Writable && OutPos < Out.size()) {
    if (budget == 0) return;
    // TLS wants a write it could not finish retried with the same length.
    const size_t len =
        RetryLen > 0 ? RetryLen : std::min({Out.size() - OutPos, WriteChunk, budget});
    const TIo io = Socket.Write(Out.data() + OutPos, len);
    if (io.Status == ioWait) {
      RetryLen = len;
      return;
    }
    RetryLen = 0;
    if (io.Status != ioData) {
      // The read side then ends the connection, with no message of its own.
      Abort();
      Writable = false;
      break;
    }
    OutPos += io.Count;
    budget -= std::min(budget, io.Count);
  }
  Out.clear();
  OutPos = 0;
}

void TWsThread::Abort() {
  StopFlag = true;
  Wake();
  // Shutting the socket down also tells the server at once. Errors do not
  // matter here: the worker is ending either way.
  const int fd = ShutdownFd.load();
  if (fd >= 0) shutdown(fd, SHUT_RDWR);
}

void TWsThread::Wake() {
  const uint64_t one = 1;
  [[maybe_unused]] const ssize_t n = write(WakeFd, &one, sizeof one);
}

void TWsThread::SetState(TLinkState state, const std::string& message) {
  bool wake = false;
  {
    const std::lock_guard<std::mutex> lock(StateLock);
    if (ThreadState != lsClosed) ThreadState = state;  // closed is final
    if (!message.empty()) ErrorText = message;
    wake = NoteNews();
  }
  if (wake) WakeCaller();
}

void TWsThread::Fail(const std::string& reason) {
  if (!StopFlag) SetState(lsClosed, "The connection failed (" + reason + ")");
}

}  // namespace pegloft
