/*
 * Runs a real server inside the test process, on a temporary folder that outlives each server
 * object. The constructor makes the folder and calls Open, which builds, configures and starts a
 * server; Restart destroys that one and calls Open again, so the databases, the port and the
 * collected log lines carry over.
 */
#include "ServerFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace pegloft::server::testing {

TTestServer::TTestServer(const std::function<void(TServerOptions&)>& tweak,
                         const std::function<void(TServer&)>& before)
    : tweak_(tweak), before_(before) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pegloft-server-XXXXXX").string();
  dir_ = ::mkdtemp(pattern.data());
  Open();
}

void TTestServer::Open() {
  TServerOptions options;
  options.Host = "127.0.0.1";
  // Zero on the first run, so the system picks a port; Open stores it below, and a restart asks
  // for that same number.
  options.Port = port_;
  options.DataDir = dir_.string();
  options.ComputerDelayMs = 0;
  options.Threads = 2;
  if (tweak_) tweak_(options);
  std::string error;
  auto store = OpenSqliteFameStore((dir_ / "halloffame.sqlite").string(), error);
  EXPECT_TRUE(store) << error;
  server_ = std::make_unique<TServer>(options, std::move(store), [this](const std::string& line) {
    std::lock_guard lock(mutex_);
    logs_.push_back(line);
  });
  if (options.Journal) {
    auto journal = OpenSqliteJournal((dir_ / "journal.sqlite").string(), error);
    EXPECT_TRUE(journal) << error;
    server_->UseJournal(std::move(journal));
  }
  // The last chance to change the server before it listens, for instance to install another
  // journal when tweak_ has turned the default one off.
  if (before_) before_(*server_);
  EXPECT_TRUE(server_->Listen(error)) << error;
  port_ = server_->Port();
  server_->Start();
}

void TTestServer::Restart(const std::function<void()>& between) {
  server_.reset();
  if (between) between();
  Open();
}

TTestServer::~TTestServer() {
  // Stopped first because mutex_ and logs_ are declared after server_ and would otherwise be
  // destroyed before it, while its log callback uses them.
  server_.reset();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

int TTestServer::LogCount(const std::string& text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(logs_.begin(), logs_.end(), [&](const std::string& line) {
    return line.find(text) != std::string::npos;
  }));
}

std::vector<std::string> TTestServer::Logs() const {
  std::lock_guard lock(mutex_);
  return logs_;
}

}  // namespace pegloft::server::testing
