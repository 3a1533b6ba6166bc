// One connection to PostgreSQL through libpq, with every wait bounded: the
// connect and each query run on libpq's non-blocking calls and poll() with
// a deadline, and a query past it is cancelled and its connection dropped.
// A lost connection is made again by the next query. Parameters only: no
// text from outside is ever written into SQL.
//
// The connection string may hold a password: no message here repeats it.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace pegloft::server {

struct TPgSettings {
  std::chrono::milliseconds ConnectTimeout{3000};
  std::chrono::milliseconds QueryTimeout{3000};
};

// A result of libpq's, freed with the object.
class TPgResult {
 public:
  TPgResult() = default;
  explicit TPgResult(pg_result* r) : r_(r) {}
  int Rows() const;
  int Columns() const;
  bool Null(int row, int col) const;
  std::string_view Text(int row, int col) const;
  explicit operator bool() const { return r_ != nullptr; }

 private:
  struct TFree {
    void operator()(pg_result* r) const;
  };
  std::unique_ptr<pg_result, TFree> r_;
};

using TPgParams = std::vector<std::optional<std::string>>;

class TPgSession {
 public:
  TPgSession(std::string conninfo, TPgSettings settings = {});
  ~TPgSession();
  TPgSession(const TPgSession&) = delete;
  TPgSession& operator=(const TPgSession&) = delete;

  // Checks the connection string's form without connecting; false with a
  // message in error that does not quote it.
  static bool CheckConnInfo(const std::string& conninfo, std::string& error);

  // Connects now if not connected; false with Error().
  bool Connect();
  // Runs one statement with text parameters ($1, $2, ...). A result whose
  // status is a success, or an empty one with Error() set (the connection
  // is then dropped when it was lost or timed out).
  TPgResult Exec(const char* sql, const TPgParams& params = {});
  const std::string& Error() const { return error_; }

 private:
  bool WaitFor(bool write, std::chrono::steady_clock::time_point deadline);
  bool Fail(const std::string& what, bool drop);
  void Drop();

  const std::string conninfo_;
  const TPgSettings settings_;
  pg_conn* conn_ = nullptr;
  std::string error_;
};

}  // namespace pegloft::server
