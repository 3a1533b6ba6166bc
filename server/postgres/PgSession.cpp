/*
 * Runs SQL statements over one libpq connection, opening it when a statement needs it. Exec first
 * has Connect reuse or rebuild the connection, then sends the statement, waits for the answer and
 * collects its results; the waits on the socket go through WaitFor with a single deadline per
 * phase. Failures leave their text in error_, and those that make the connection unusable also
 * close it, so the next Exec starts afresh. The object has no lock, so its calls must not overlap.
 */
#include "server/postgres/PgSession.h"

#include <libpq-fe.h>
#include <poll.h>

#include <cerrno>

namespace pegloft::server {

namespace {

using TSteady = std::chrono::steady_clock;

// libpq's messages run over lines and tabs; one line reads better in a log.
std::string OneLine(const char* text) {
  std::string s;
  // Runs of blanks shrink to one space and those at either end vanish: "a\n\tb \n" becomes "a b".
  for (const char* p = text ? text : ""; *p; ++p) {
    const bool space = *p == '\n' || *p == '\t' || *p == ' ';
    if (!space)
      s += *p;
    else if (!s.empty() && s.back() != ' ')
      s += ' ';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

void TPgResult::TFree::operator()(pg_result* r) const { PQclear(r); }
int TPgResult::Rows() const { return r_ ? PQntuples(r_.get()) : 0; }
int TPgResult::Columns() const { return r_ ? PQnfields(r_.get()) : 0; }
bool TPgResult::Null(int row, int col) const { return PQgetisnull(r_.get(), row, col) != 0; }
// The view points into the result and dies with it. An SQL NULL reads as empty text here, so only
// Null tells the two apart.
std::string_view TPgResult::Text(int row, int col) const {
  return {PQgetvalue(r_.get(), row, col),
          static_cast<std::size_t>(PQgetlength(r_.get(), row, col))};
}

TPgSession::TPgSession(std::string conninfo, TPgSettings settings)
    : conninfo_(std::move(conninfo)), settings_(settings) {}

TPgSession::~TPgSession() { Drop(); }

bool TPgSession::CheckConnInfo(const std::string& conninfo, std::string& error) {
  char* message = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &message);
  PQfreemem(message);  // it may quote the string, password and all
  if (options) {
    PQconninfoFree(options);
    return true;
  }
  // A fixed text stands in for libpq's own message, which was freed unread.
  error =
      "not a PostgreSQL connection string (key=value pairs such as \"host=db dbname=pegloft\", "
      "or a postgresql:// address)";
  return false;
}

void TPgSession::Drop() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
}

bool TPgSession::Fail(const std::string& what, bool drop) {
  // Callers build what from PQerrorMessage, whose text belongs to the connection; it is already
  // copied when Drop frees that.
  error_ = what;
  if (drop) Drop();
  return false;
}

bool TPgSession::WaitFor(bool write, TSteady::time_point deadline) {
  while (true) {
    // The time left is worked out anew each round, so interrupted polls cannot stretch the
    // deadline. A socket error also counts as ready, and the libpq call that follows reports it.
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TSteady::now());
    if (left.count() <= 0) return false;
    pollfd p{PQsocket(conn_), static_cast<short>(write ? POLLOUT : POLLIN), 0};
    const int n = poll(&p, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

bool TPgSession::Connect() {
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
  Drop();
  conn_ = PQconnectStart(conninfo_.c_str());
  if (!conn_) return Fail("out of memory", false);
  if (PQstatus(conn_) == CONNECTION_BAD)
    return Fail("cannot connect to PostgreSQL: " + OneLine(PQerrorMessage(conn_)), true);
  const auto deadline = TSteady::now() + settings_.ConnectTimeout;
  // libpq asks that the first wait be for writing, before any PQconnectPoll. One deadline covers
  // all the rounds of the handshake.
  for (PostgresPollingStatusType s = PGRES_POLLING_WRITING;;) {
    if (s == PGRES_POLLING_OK) break;
    if (s == PGRES_POLLING_FAILED)
      return Fail("cannot connect to PostgreSQL: " + OneLine(PQerrorMessage(conn_)), true);
    if (!WaitFor(s == PGRES_POLLING_WRITING, deadline))
      return Fail("no connection to PostgreSQL within " +
                      std::to_string(settings_.ConnectTimeout.count()) + " ms",
                  true);
    s = PQconnectPoll(conn_);
  }
  if (PQsetnonblocking(conn_, 1) != 0) return Fail("cannot use PostgreSQL's connection", true);
  // libpq would print the server's notices ("already exists, skipping")
  // straight to standard error, past the server's own log.
  PQsetNoticeReceiver(
      conn_, [](void*, const PGresult*) {}, nullptr);
  return true;
}

TPgResult TPgSession::Exec(const char* sql, const TPgParams& params) {
  error_.clear();
  if (!Connect()) return TPgResult();
  std::vector<const char*> values;
  // The pointers borrow from params, which outlives the call; an empty optional becomes an SQL
  // NULL.
  for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
  // The clock starts after Connect, so with the default settings connecting and querying get 3
  // seconds each.
  const auto deadline = TSteady::now() + settings_.QueryTimeout;
  if (!PQsendQueryParams(conn_, sql, static_cast<int>(values.size()), nullptr, values.data(),
                         nullptr, nullptr, 0)) {
    Fail("PostgreSQL: " + OneLine(PQerrorMessage(conn_)), true);
    return TPgResult();
  }
  // Sends what libpq could not write at once, reading meanwhile so the
  // server never blocks on its own output.
  for (int f; (f = PQflush(conn_)) != 0;) {
    if (f < 0 || !WaitFor(true, deadline) || !PQconsumeInput(conn_)) {
      Fail("the query could not be sent to PostgreSQL", true);
      return TPgResult();
    }
  }
  TPgResult result;
  while (true) {
    while (PQisBusy(conn_)) {
      if (!WaitFor(false, deadline)) {
        // Asks the server to stop, then gives the connection up anyway.
        if (PGcancel* cancel = PQgetCancel(conn_)) {
          char ignored[256];
          PQcancel(cancel, ignored, sizeof ignored);
          PQfreeCancel(cancel);
        }
        Fail("PostgreSQL did not answer within " + std::to_string(settings_.QueryTimeout.count()) +
                 " ms",
             true);
        return TPgResult();
      }
      if (!PQconsumeInput(conn_)) {
        Fail("the connection to PostgreSQL was lost: " + OneLine(PQerrorMessage(conn_)), true);
        return TPgResult();
      }
    }
    // Results must be read until the null one, or libpq would refuse the next statement. The first
    // error is kept, and each new result frees the one before.
    pg_result* r = PQgetResult(conn_);
    if (!r) break;
    const ExecStatusType status = PQresultStatus(r);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK && error_.empty())
      error_ = "PostgreSQL: " + OneLine(PQresultErrorMessage(r));
    result = TPgResult(r);
  }
  if (!error_.empty()) {
    // An error in the SQL leaves the connection sound, so it is kept for the next statement.
    if (PQstatus(conn_) != CONNECTION_OK) Drop();
    return TPgResult();
  }
  return result;
}

}  // namespace pegloft::server
