// A plain HTTP/1.1 GET over a raw socket to 127.0.0.1, for the page tests.
#pragma once

#include <string>

namespace pegloft::server::testing {

struct THttpAnswer {
  int Status = 0;
  std::string Head;
  std::string Body;
};

THttpAnswer HttpGet(int port, const std::string& path);

}  // namespace pegloft::server::testing
