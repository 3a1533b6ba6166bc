// What the client-side fuzz targets share: a link with no network, open at
// once, that forgets whatever is sent, and the check that ends a run.
#pragma once

#include <cstdlib>
#include <string>

#include "net/CribNet.h"

namespace pegloft::fuzz {

inline void Check(bool ok) {
  if (!ok) std::abort();
}

class TNullLink : public TNetLink {
 public:
  void Open(const std::string&, int, const std::string&, bool) override { LinkState = lsOpen; }
  void SendLine(const std::string&) override {}
  void Close() override { LinkState = lsClosed; }
};

}  // namespace pegloft::fuzz
