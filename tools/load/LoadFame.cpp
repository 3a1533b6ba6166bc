/*
 * Enters one fixed game record again and again while the cluster's PostgreSQL is stopped, then
 * compares the answers with the rows found in the database. Each entry is a short-lived client on
 * an io_context of its own, so Enter blocks its caller until there is an answer, the connection
 * ends or the wait runs out. FameWhilePostgresStops counts rows, stops the database, collects
 * answers, starts it and counts again, in that order, since the loss is judged from the two
 * counts.
 */
#include "LoadFame.h"

#include <map>
#include <thread>

#include "LoadCluster.h"
#include "LoadReport.h"
#include "LoadSocket.h"
#include "server/postgres/PgSession.h"

namespace pegloft::load {

namespace net = boost::asio;
using namespace std::chrono_literals;

namespace {

// A two-player game to 61 whose fifth deal gives the dealer a 29.
constexpr const char* Record =
    "2460.2.0.61.0:0d2.3,1d5.1,1c17,1p0,0p3,1p1,0p1,0p0,1p1,0p0,1p0,0k,1k,0k,1d1.0,0d2.5,0c4,0p1,"
    "1p1,0p2,1p0,0p1,1p1,0p0,1p0,1k,0k,1k,0d3.1,1d1.4,1c2,1p0,0p3,1p2,0p1,1p0,0p1,1p0,0p0,1k,1k,"
    "1k,0d0.5,1d2.4,0c33,0p2,1p0,0p1,1p1,0p0,1p0,0p0,1p0,0k,1k,1k,0d3.5,1d3.4,1c30,1p1,0p0,1p1,"
    "0p2,1p0,0p0,0p0,1p0,1k,";
// The loopback address the entries come from, apart from the players'.
constexpr int EntryAddress = 253;
// Enter's text for a missing answer names this time too, so the two must change together.
constexpr auto AnswerWait = 15s;

// Says hello, enters the record under a name and keeps the answer.
class TEntry : public TWsClient {
 public:
  TEntry(net::io_context& ioc, unsigned short port, std::string name)
      : TWsClient(ioc, EntryAddress, port), name_(std::move(name)) {}
  const std::string& Answer() const { return answer_; }

 protected:
  void OnOpen() override { Send("hello 101 0.1.0 " + name_); }
  void OnLine(std::string_view line) override {
    // Only the first ok sends the record and the entry; sent_ keeps a later ok from entering it
    // twice.
    if (line.starts_with("ok") && !sent_) {
      sent_ = true;
      Send(std::string("pfx ") + Record);
      Send("perfect " + name_);
    } else if (line.starts_with("perfect ")) {
      answer_ = line;
      Stop();
    }
  }
  // An answer already received is kept, so only an end before it leaves this text.
  void OnEnd(bool) override {
    if (answer_.empty()) answer_ = "(the connection ended without an answer)";
  }

 private:
  const std::string name_;
  std::string answer_;
  bool sent_ = false;
};

std::string Enter(unsigned short port, const std::string& name) {
  net::io_context ioc(1);
  auto entry = std::make_shared<TEntry>(ioc, port, name);
  entry->Open();
  // Returns sooner when the context runs out of work, as it can once the client has stopped.
  ioc.run_for(AnswerWait);
  // Copied before Stop, so that an OnEnd it brings about can't make a timeout look like an ended
  // connection.
  const std::string answer = entry->Answer();
  entry->Stop();
  // A context that ran out of work counts as stopped, and poll would do nothing without restart.
  // poll then runs the handlers that are ready, without waiting.
  ioc.restart();
  ioc.poll();
  return answer.empty() ? "(no answer within 15 s)" : answer;
}

// Rows of the Hall of Fame in the database itself, -1 when unknown.
int FameRows(const std::string& conninfo) {
  server::TPgSession session(conninfo);
  const server::TPgResult r = session.Exec("SELECT count(*) FROM fame");
  // A failed query also gives -1, so callers can tell an unknown count from an empty table.
  return r && r.Rows() == 1 ? std::atoi(std::string(r.Text(0, 0)).c_str()) : -1;
}

}  // namespace

TFameOutcome FameWhilePostgresStops(TLoadCluster& cluster, unsigned short port,
                                    std::chrono::seconds away) {
  TFameOutcome out;
  const int before = FameRows(cluster.PostgresConnInfo());
  cluster.StopPostgres();
  std::map<std::string, int> answers;
  const auto until = TClock::now() + away;
  // The time is checked only between entries, so one that waits for its answer can run past until
  // by up to AnswerWait.
  for (int i = 0; TClock::now() < until; ++i) {
    ++answers[Enter(port, "Stopped" + std::to_string(i))];
    std::this_thread::sleep_for(500ms);
  }
  int accepted = 0;
  for (const auto& [answer, n] : answers) accepted += answer.starts_with("perfect ok") ? n : 0;
  const bool started = cluster.StartPostgres();
  const int after = started ? FameRows(cluster.PostgresConnInfo()) : -1;
  if (!started)
    out.Notes.push_back("PostgreSQL did not start again: " +
                        cluster.PostgresError().substr(0, 300));
  // One record is filed once however often it is accepted.
  out.Lost = accepted > 0 && after <= before ? accepted : 0;
  for (const auto& [answer, n] : answers)
    out.Notes.push_back(
        Printed("PostgreSQL stopped: a 29 entered %d times, answered: %.200s", n, answer.c_str()));
  out.Notes.push_back(Printed(
      "Hall of Fame rows before the stop %d, after PostgreSQL was back %d; accepted then lost %d",
      before, after, out.Lost));
  // Back: the same entry goes in (PostgreSQL may take a moment to answer).
  std::string again;
  // Stops at the first acceptance. Twenty tries have 19 pauses, 9.5 s in all, besides the time the
  // answers take; the last answer is reported either way.
  for (int i = 0; i < 20 && !again.starts_with("perfect ok"); ++i) {
    if (i > 0) std::this_thread::sleep_for(500ms);
    again = Enter(port, "Back");
  }
  out.Notes.push_back(Printed("PostgreSQL back: the 29 entered, answered: %.200s; rows now %d",
                              again.c_str(), FameRows(cluster.PostgresConnInfo())));
  return out;
}

}  // namespace pegloft::load
