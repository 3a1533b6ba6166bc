// The few pieces of SQLite the server's stores share: a connection that
// closes itself, prepared statements reset after every use, and opening a
// database with its schema.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace pegloft::server {

// Owns the connection. Declared before a store's statements, so it closes
// only after they are finalised.
struct TConnection {
  sqlite3* Db = nullptr;
  ~TConnection() { sqlite3_close(Db); }
};

// A prepared statement; values are bound, never written into the SQL.
class TStatement {
 public:
  TStatement(sqlite3* db, const std::string& sql);
  ~TStatement() { sqlite3_finalize(stmt_); }
  TStatement(const TStatement&) = delete;
  TStatement& operator=(const TStatement&) = delete;

  bool Ok() const { return stmt_ != nullptr; }
  void Bind(int i, int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void Bind(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  int Step() { return sqlite3_step(stmt_); }
  int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
  bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
  std::string Text(int col) const;
  void Reset() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// Opens (creating when needed) the database at path in WAL mode with
// synchronous = NORMAL and runs schema on it; null with a message in error
// when either fails.
sqlite3* OpenSqlite(const std::string& path, const char* schema, std::string& error);

}  // namespace pegloft::server
