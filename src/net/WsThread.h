// The worker of one WebSocket connection attempt: it connects, upgrades,
// reads frames and queues the text lines for the window's thread, which
// takes them with TakeLines and writes its own frames with SendFrame.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "net/CribNet.h"
#include "net/WsSocket.h"
#include "net/WsWire.h"

namespace pegloft {

// Received lines, oldest first, in one buffer: the worker appends, the
// window's thread takes the whole batch at once, so a batch costs two
// allocations however many lines it holds.
struct TLineBatch {
  std::string Bytes;
  std::vector<size_t> Ends;  // where each line ends in Bytes

  size_t Count() const { return Ends.size(); }
  std::string_view Line(size_t i) const {
    const size_t start = i == 0 ? 0 : Ends[i - 1];
    return std::string_view(Bytes).substr(start, Ends[i] - start);
  }
  void Add(std::string_view line) {
    Bytes.append(line);
    Ends.push_back(Bytes.size());
  }
};

struct TWsTarget {
  std::string Host;
  int Port = 0;
  std::string Path;
  bool Secure = false;
  int TimeoutMs = 10000;  // for the connect (with TLS) and again for the upgrade
  // A frame begun and not finished for this long ends the connection.
  int StallMs = 20000;
  TWakeup Wakeup;  // may be empty
};

class TWsThread {
 public:
  // Starts running at once.
  explicit TWsThread(TWsTarget target);
  // Waits for the body to end; Abort first, or it may take the whole connect.
  ~TWsThread();
  TWsThread(const TWsThread&) = delete;
  TWsThread& operator=(const TWsThread&) = delete;

  void SendText(std::string_view text) { SendFrame(1, text); }
  // From the window's thread; does nothing until the connection is open.
  // Never waits on the network or on the worker: what cannot be written at
  // once, the worker writes.
  void SendFrame(int opcode, std::string_view payload);
  // Ends the connection; wakes the worker wherever it waits.
  void Abort();
  // Moves the queued lines to the end of Taken; returns the worker's state
  // and its message for the user. Never waits: when the worker holds the
  // lock, the news comes with the next call.
  TLinkState TakeLines(TLineBatch& Taken, std::string& Error);
  // True once the thread has ended; never waits for it.
  bool Finished();

 private:
  // Idle: the socket has nothing now. Busy: it may have more, read on.
  enum TRead { rdIdle, rdBusy, rdEnd, rdStop };

  static void* Start(void* self);
  void Execute();
  void Run();
  bool Handshake();
  bool WriteRequest(const std::string& request, uint64_t deadline);
  void ReadLoop();
  TRead ReadAvailable();
  TIo ReadSome(char* buffer, size_t size);
  void ParseFrames();
  void QueueLine(std::string_view payload);
  bool QueueFull();
  bool OutPending();
  // The worker's own frame; it may wait for the lock.
  void SendPong(std::string_view payload);
  // Moves the outbox, then Frame, to the end of Out; SendLock held.
  void QueueLocked(std::string&& frame);
  // Writes up to Budget bytes of Out; SendLock held.
  void FlushLocked(size_t budget);
  void SetState(TLinkState state, const std::string& message);
  void Fail(const std::string& reason);
  void Wake();
  // News was just queued (StateLock held): tells the window's thread once
  // per batch, after the lock is let go.
  bool NoteNews();
  void WakeCaller();
  // How long the wait for more bytes may last: no limit, a throttled look
  // at a full queue, or what is left before a begun frame counts as stalled.
  int WaitLimit(bool full) const;

  const TWsTarget Target;
  std::atomic<bool> StopFlag{false};
  std::atomic<bool> Done{false};
  int WakeFd = -1;
  std::atomic<int> ShutdownFd{-1};  // the socket, once connected, for Abort
  pthread_t Handle{};
  bool Started = false;

  std::mutex StateLock;  // guards the next three
  TLineBatch Lines;
  TLinkState ThreadState = lsConnecting;
  std::string ErrorText;  // never cleared once set
  // Bytes in Lines: the worker checks its limit without the lock.
  std::atomic<size_t> QueuedBytes{0};
  // Set after every change to the three above, so a Poll with nothing new
  // takes no lock; SeenState and SeenError are the taker's copies.
  std::atomic<bool> News{false};
  TLinkState SeenState = lsConnecting;
  std::string SeenError;

  std::mutex SendLock;  // every write; with TLS every read too
  // Frames the window's thread left while the worker held SendLock. Taken
  // only inside SendLock, never the other way round.
  std::mutex OutboxLock;
  std::string Outbox;
  TWsSocket Socket;
  bool Writable = false;  // open for frames: after the upgrade, before the end
  std::string Out;        // frames the socket could not take yet
  size_t OutPos = 0;
  size_t RetryLen = 0;          // TLS retries a write with the same length
  bool ReadWantsWrite = false;  // worker only
  uint64_t LastBytesMs = 0;     // worker only: when the server last sent anything

  TFrameReader Rx;  // worker only
};

}  // namespace pegloft
