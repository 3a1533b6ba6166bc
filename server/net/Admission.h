// Connections in all and per remote address: a new connection past either
// limit is turned away before it costs more than its socket.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pegloft::server {

class TAdmission {
 public:
  void SetLimits(int total, int perAddress);
  bool TryEnter(const std::string& address);
  void Leave(const std::string& address);
  int Count() const;

 private:
  mutable std::mutex mutex_;
  std::unordered_map<std::string, int> counts_;
  int count_ = 0;
  int total_ = 1;
  int perAddress_ = 1;
};

// Holds one admitted connection's place until the connection is gone.
class TTicket {
 public:
  TTicket(TAdmission& admission, std::string address)
      : admission_(admission), address_(std::move(address)) {}
  ~TTicket() { admission_.Leave(address_); }
  TTicket(const TTicket&) = delete;
  TTicket& operator=(const TTicket&) = delete;
  const std::string& Address() const { return address_; }

 private:
  TAdmission& admission_;
  std::string address_;
};

}  // namespace pegloft::server
