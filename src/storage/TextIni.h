// The INI store behind settings.ini and online.ini, and the whole-file
// helpers that read and write those files in the configuration directory.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pegloft {

// Section/key/value strings in insertion order. Sections and keys match
// without regard to ASCII case; the first spelling seen is the one written.
// Values are kept exactly as given, with no quoting or escaping.
class TTextIni {
 public:
  // Parallel arrays; only the first EntryCount items are in use.
  std::vector<std::string> EntrySection;
  std::vector<std::string> EntryKey;
  std::vector<std::string> EntryValue;
  int EntryCount = 0;
  // Section names in order of first appearance.
  std::vector<std::string> Sections;

  // Discards all contents, then parses text.
  void LoadFromText(const std::string& text);
  std::string ToText() const;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& default_) const;
  // Text that is not a decimal integer in range reads as default_.
  int ReadInteger(const std::string& section, const std::string& key, int default_) const;
  // Any non-zero integer is true.
  bool ReadBool(const std::string& section, const std::string& key, bool default_) const;

  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);

 private:
  int FindEntry(const std::string& section, const std::string& key) const;
};

// A byte below 32 or DEL (127).
constexpr bool IsControlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// s without the spaces and control characters (bytes up to 32, and DEL) at
// either end, trimmed as the store trims its lines, keys and values.
std::string TrimBlanks(std::string_view s);

// $XDG_CONFIG_HOME/pegloft/ (when set to an absolute path), else
// ~/.config/pegloft/, followed by name. The directory is created (mode 0700)
// when missing.
std::string ConfigPath(const std::string& name);

// The whole file, bytes unchanged. A missing or unreadable file gives an
// empty text and false.
bool ReadFileText(const std::string& path, std::string& text);

// Replaces the file with text so that it is either wholly old or wholly new:
// path + ".tmp" is written, synced and renamed over path. Missing directories
// are created (mode 0700); the file ends up mode 0600. On any failure the old
// file is left as it was and the result is false.
bool WriteFileAtomic(const std::string& path, const std::string& text);

// Deletes path and its ".tmp" companion, whichever exist.
void DeleteWithTemp(const std::string& path);

}  // namespace pegloft
