// Hostile clients beside the honest games, to see what the honest players
// see while they run: one address opening and leaving rooms in a loop,
// clients that ask for room lists and never read, and clients that send
// moves far faster than allowed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "LoadProcess.h"

namespace pegloft::load {

class TAttack {
 public:
  virtual ~TAttack() = default;
  // Stops the attack; says what it did and what it cost the server.
  virtual std::vector<std::string> Finish(const TInstance& instance) = 0;
};

// kind: "rooms", "silent" or "flood".
std::unique_ptr<TAttack> MakeAttack(const std::string& kind, int attackers,
                                    const TInstance& instance);

}  // namespace pegloft::load
