// The INI store behind settings.ini and online.ini, and the whole-file
// helpers that read and write those files in the configuration directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace pegloft {

// Section/key/value strings in insertion order. Sections and keys match
// without regard to ASCII case; the first spelling seen is the one written.
// Values are kept exactly as given, with no quoting or escaping. Lookups go
// through an index, so loading and reading stay linear in the text's size
// whatever the number of keys.
class TTextIni {
 public:
  // Parallel arrays; only the first EntryCount items are in use. Read them
  // freely; change them only through LoadFromText and the Write operations,
  // which keep the index in step.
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
  // The position of a section in Sections, added when new.
  int NoteSection(const std::string& section);

  // Lower-cased "section length:section key" -> entry; lower-cased section -> position.
  std::unordered_map<std::string, int> EntryIndex_;
  std::unordered_map<std::string, int> SectionIndex_;
};

// A byte below 32 or DEL (127).
constexpr bool IsControlByte(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// s without the spaces and control characters (bytes up to 32, and DEL) at
// either end, trimmed as the store trims its lines, keys and values.
std::string TrimBlanks(std::string_view s);

// $XDG_CONFIG_HOME/pegloft/ when that is an absolute path, else
// $HOME/.config/pegloft/ when HOME is absolute, else the home folder of the
// password database; empty when there is no absolute folder at all.
std::string ConfigDir();

// ConfigDir() followed by name; the directory is created (mode 0700) when
// missing. Empty when there is no configuration directory, so a caller never
// gets a relative path.
std::string ConfigPath(const std::string& name);

// Creates every missing directory of dir (mode 0700), walking up only as far
// as the first existing one and stopping at the first error other than a
// missing directory. True when dir is a directory afterwards.
bool MakeDirs(const std::string& dir);

// Files read from outside are at most this long (a settings file is under
// 2 KB); anything longer is refused as unreadable.
constexpr std::size_t MaxFileBytes = std::size_t{1} << 20;

enum TReadStatus { rsRead, rsMissing, rsUnreadable };

// The whole file, bytes unchanged, when it is a regular file of at most
// MaxFileBytes. It is opened without blocking, so a FIFO or a device in its
// place is refused at once instead of hanging or filling memory. A missing
// file is rsMissing; any other failure rsUnreadable, with a short reason in
// *why when given. text is empty unless the result is rsRead.
TReadStatus ReadFileStatus(const std::string& path, std::string& text, std::string* why = nullptr);

// ReadFileStatus(path, text) == rsRead.
bool ReadFileText(const std::string& path, std::string& text);

// Replaces the file with text so that it is either wholly old or wholly new:
// a temporary file of a unique name beside it (path + ".tmp." and six
// characters, so two writers never share one) is written, synced and renamed
// over path. Missing directories are created (mode 0700); the file ends up
// mode 0600. On any failure the old file is left as it was and the result is
// false.
bool WriteFileAtomic(const std::string& path, const std::string& text);

// Deletes path and the ".tmp" companion older versions wrote, whichever exist.
void DeleteWithTemp(const std::string& path);

}  // namespace pegloft
