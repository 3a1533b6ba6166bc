// SHA-256 as lower-case hex: the key of a Hall of Fame record, and what the
// server keeps of a seat token instead of the token itself.
#pragma once

#include <string>
#include <string_view>

namespace pegloft::server {

std::string Sha256Hex(std::string_view text);

// Equal strings, compared in a time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

}  // namespace pegloft::server
