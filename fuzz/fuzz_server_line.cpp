// Feeds arbitrary bytes to the server's command reader and text cleaners.
// Besides "no crash, no hang, no bad read" it checks what other players
// rely on: a cleaned name is one word of valid UTF-8 within 20 bytes, a
// chat line stays within 200 bytes, and a move that reads back writes the
// same wire text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/protocol/ServerLine.h"
#include "server/protocol/ServerText.h"

namespace {

using namespace pegloft;
using namespace pegloft::server;

void Check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const TCommand c = ParseCommand(text);
  if (c.Kind == ckMove) {
    const TCommand again = ParseCommand("mv " + std::to_string(c.Number) + " " + MoveText(c.Move));
    Check(again.Kind == ckMove && again.Number == c.Number && again.Move.Kind == c.Move.Kind &&
          MoveText(again.Move) == MoveText(c.Move));
  }
  const std::string name = CleanName(text);
  Check(!name.empty() && name.size() <= MaxNameBytes && ValidUtf8(name));
  Check(name.find(' ') == std::string::npos && name.find('\n') == std::string::npos);
  const std::string chat = CleanChat(text);
  Check(chat.size() <= MaxChatBytes && ValidUtf8(chat));
  Check(CleanName(name) == name);
  return 0;
}
