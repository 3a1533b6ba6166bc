// Feeds arbitrary bytes to the INI reader. Besides "no crash, no hang, no bad
// read" it checks that every entry reads back through the index as stored,
// and that the written text is a fixed point: read again, it writes itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "storage/TextIni.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pegloft;
  if (size > MaxFileBytes) return 0;  // longer files are never parsed
  TTextIni ini;
  ini.LoadFromText(std::string(reinterpret_cast<const char*>(data), size));
  if (ini.EntryCount < 0 || ini.EntryCount > static_cast<int>(ini.EntryKey.size())) std::abort();
  for (int i = 0; i < ini.EntryCount; ++i) {
    if (ini.EntryKey[i].empty()) std::abort();
    if (ini.ReadString(ini.EntrySection[i], ini.EntryKey[i], "\x01missing") != ini.EntryValue[i])
      std::abort();
  }
  const std::string text = ini.ToText();
  TTextIni again;
  again.LoadFromText(text);
  if (again.EntryCount != ini.EntryCount || again.ToText() != text) std::abort();
  return 0;
}
