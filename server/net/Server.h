// The game server on one port: WebSocket on "/ws", the Hall of Fame pages
// and "/healthz" over plain HTTP, all over TLS when a certificate is given.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "server/app/ServerOptions.h"
#include "server/fame/FameStore.h"
#include "server/journal/Journal.h"
#include "server/rooms/Lobby.h"
#include "server/rooms/Peer.h"

namespace pegloft::server {

using TLogSink = std::function<void(const std::string&)>;

// Writes each line to standard error with a UTC time stamp.
TLogSink StderrLog();

class TServer {
 public:
  TServer(const TServerOptions& options, std::unique_ptr<TFameStore> store,
          TLogSink log = StderrLog());
  ~TServer();
  TServer(const TServer&) = delete;
  TServer& operator=(const TServer&) = delete;

  // Where rooms keep their games (none: they live in memory only); set
  // before Start, which reads back the rooms it keeps.
  void UseJournal(std::unique_ptr<TJournal> journal);
  // Knobs for tests; set before Listen.
  void SetRoomGrace(std::chrono::milliseconds grace, std::chrono::milliseconds unstartedGrace);
  void SetPeerLimits(const TPeerLimits& limits);

  // Binds and listens (and loads the certificate); false with a one-line
  // message when it cannot.
  bool Listen(std::string& error);
  // "127.0.0.1:41234": the address really listened on.
  std::string Address() const;
  int Port() const;
  // Runs the worker threads in the background.
  void Start();
  // Blocks until SIGINT or SIGTERM, then stops (Stop). SIGUSR1 meanwhile
  // drops every game connection (DropConnections). ready runs once the
  // signals are caught, before the rooms are read back and connections taken
  // (those that come meanwhile wait in the listen queue).
  void RunUntilSignal(const std::function<void()>& ready = {});
  // Cuts every game connection at once, as a network failure would; rooms
  // and seats stay for their players' rejoin. Returns how many were cut.
  int DropConnections();
  // Stops taking connections and lines, and returns once the journal holds
  // every move accepted: the next start goes on from there.
  void Stop();

  TFameStore& Store();
  TLobby& Lobby();

  // The transport's state, known only to its own source file.
  struct TImpl;

 private:
  std::unique_ptr<TImpl> impl_;
};

}  // namespace pegloft::server
