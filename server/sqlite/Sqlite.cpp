/*
 * Opens databases and wraps prepared statements; failure shows as a null connection with a
 * message, or as a statement whose Ok() is false.
 */
#include "server/sqlite/Sqlite.h"

namespace pegloft::server {

TStatement::TStatement(sqlite3* db, const std::string& sql) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
}

std::string TStatement::Text(int col) const {
  // A NULL column reads as an empty string. Taking the length from SQLite keeps text with zero
  // bytes inside whole.
  const auto* p = sqlite3_column_text(stmt_, col);
  return p ? std::string(reinterpret_cast<const char*>(p),
                         static_cast<std::size_t>(sqlite3_column_bytes(stmt_, col)))
           : std::string();
}

sqlite3* OpenSqlite(const std::string& path, const char* schema, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    // A failed open usually still leaves a handle, which holds the message and must be closed
    // afterwards.
    error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // Waits up to 5 seconds for another connection's lock before reporting busy.
  sqlite3_busy_timeout(db, 5000);
  // Write-ahead log, synced at checkpoints only: a commit survives the
  // process being killed, and readers never wait for the writer.
  char* message = nullptr;
  if (sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", nullptr, nullptr,
                   &message) != SQLITE_OK ||
      sqlite3_exec(db, schema, nullptr, nullptr, &message) != SQLITE_OK) {
    error = "cannot set up " + path + ": " + (message ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  return db;
}

}  // namespace pegloft::server
