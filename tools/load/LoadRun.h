// One measured run: start the instance, bring every honest player in, let
// them play for the measured seconds (with an attack beside them if one
// is asked for), and gather the figures.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "LoadOptions.h"
#include "LoadReport.h"

namespace pegloft::load {

struct TTarget {
  std::string Name;
  std::vector<std::string> Argv;
  bool CheckValues = true;  // the bare relay's are all 0
};

TInstanceReport RunInstance(const TLoadOptions& o, const TTarget& target,
                            const std::filesystem::path& dir);

}  // namespace pegloft::load
