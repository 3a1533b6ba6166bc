#include "net/CribNet.h"

#include <array>
#include <cctype>
#include <string_view>

namespace pegloft {

namespace {

struct TScheme {
  std::string_view Prefix;
  bool Secure;
};

// Tested in this order; only the first match applies.
constexpr std::array<TScheme, 4> Schemes{{
    {"wss://", true},
    {"ws://", false},
    {"http://", false},
    {"https://", true},
}};

constexpr int DefaultPort = 8766;
constexpr int SecurePort = 443;

std::string_view Trim(std::string_view s) {
  // Spaces and control characters, as the user may paste them.
  while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ') s.remove_prefix(1);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.remove_suffix(1);
  return s;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

// The decimal value, or -1 when the text is not a whole number. Values past
// the port range stay past it without overflowing.
int ParsePort(std::string_view s) {
  if (s.empty()) return -1;
  int value = 0;
  for (const char c : s) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
    if (value > 65535) value = 65536;
  }
  return value;
}

}  // namespace

bool IsHostName(std::string_view host) {
  if (host.empty() || host.size() > 253) return false;
  for (const char c : host) {
    const bool ok = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

bool ParseServerAddress(const std::string& Text, std::string& Host, int& Port, std::string& Path,
                        bool& Secure) {
  Host.clear();
  Port = DefaultPort;
  Path = "/ws";
  Secure = false;
  std::string_view s = Trim(Text);
  for (const TScheme& scheme : Schemes) {
    if (!StartsWithNoCase(s, scheme.Prefix)) continue;
    s.remove_prefix(scheme.Prefix.size());
    if (scheme.Secure) {
      Secure = true;
      Port = SecurePort;
    }
    break;
  }
  // Whatever path the text names, the game is always at /ws.
  s = s.substr(0, s.find('/'));
  if (const size_t colon = s.find(':'); colon != std::string_view::npos) {
    Port = ParsePort(s.substr(colon + 1));
    s = s.substr(0, colon);
    if (Port < 1 || Port > 65535) return false;
  }
  if (s.empty()) return false;
  // The host goes into the request line, a header and the TLS name: a space
  // or a control character there would change the request.
  if (!IsHostName(s)) return false;
  if (Port == SecurePort) Secure = true;
  Host = s;
  return true;
}

}  // namespace pegloft
