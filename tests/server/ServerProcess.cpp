/*
 * Starts the server program as a child and learns its port from the first line on its error
 * stream. The same stream then supplies the log lines, so the constructor must take that first
 * line before NewLogLines runs.
 */
#include "ServerProcess.h"

#include <gtest/gtest.h>

#include <regex>

namespace pegloft::server::testing {

namespace {

std::vector<std::string> Arguments(const std::string& data,
                                   const std::vector<std::string>& options) {
  std::vector<std::string> args = {PEGLOFT_SERVER_BIN, "--listen", "127.0.0.1:0", "--data", data};
  args.insert(args.end(), options.begin(), options.end());
  return args;
}

}  // namespace

// data_ is declared before child_, so the folder exists when the arguments are built.
TServerProcess::TServerProcess(const std::vector<std::string>& options)
    : child_(Arguments(data_.Path().string(), options)) {
  const std::string first = child_.ErrLine(std::chrono::seconds(30));
  std::smatch m;
  if (std::regex_match(first, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)")))
    port_ = std::stoi(m[1]);
  else
    ADD_FAILURE() << "the server did not start: " << first;
}

std::vector<std::string> TServerProcess::NewLogLines() {
  std::vector<std::string> lines;
  // An empty string from ErrLine ends the batch.
  for (std::string line; !(line = child_.ErrLine(std::chrono::milliseconds(200))).empty();)
    lines.push_back(line);
  return lines;
}

}  // namespace pegloft::server::testing
