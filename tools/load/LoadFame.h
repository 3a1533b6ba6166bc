// The Hall of Fame while its PostgreSQL is stopped under load: a 29 entered
// through the front meanwhile must be refused with "try again later", and
// whatever was accepted must be in the database once PostgreSQL is back.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace pegloft::load {

class TLoadCluster;

struct TFameOutcome {
  std::vector<std::string> Notes;
  int Lost = 0;  // entries accepted while PostgreSQL was stopped, missing after
};

// Stops PostgreSQL, enters a 29 through port twice a second for away,
// starts PostgreSQL again and enters it once more.
TFameOutcome FameWhilePostgresStops(TLoadCluster& cluster, unsigned short port,
                                    std::chrono::seconds away);

}  // namespace pegloft::load
