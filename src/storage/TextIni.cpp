#include "storage/TextIni.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace pegloft {

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return LowerAscii(x) == LowerAscii(y); });
}

// Adds a section name unless one of the same name is already listed.
void NoteSection(std::vector<std::string>& sections, const std::string& name) {
  if (std::none_of(sections.begin(), sections.end(),
                   [&](const std::string& s) { return SameName(s, name); })) {
    sections.push_back(name);
  }
}

// Strips every control character and space from both ends (this also takes
// the CR of a CR LF line); bytes of UTF-8 sequences are kept.
std::string_view Trim(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || IsControlByte(c); };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

// Optional sign, then decimal digits only, within int range.
bool ParseInt(std::string_view s, int& out) {
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (!s.empty() && s.front() == '-') return false;
  }
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

// Creates every missing directory of dir, each with mode 0700.
bool MakeDirs(const std::string& dir) {
  if (dir.empty()) return true;
  struct stat st {};
  if (stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const auto slash = dir.find_last_of('/', dir.size() - 2);
  if (slash != std::string::npos && !MakeDirs(dir.substr(0, slash + 1))) return false;
  return mkdir(dir.c_str(), 0700) == 0 || errno == EEXIST;
}

std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return ".";
}

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Writes a fresh tmp file (never through an old one or a planted link).
bool WriteTemp(const std::string& tmp, const std::string& text) {
  unlink(tmp.c_str());
  const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  // The mode is fixed here because the umask may have taken bits away.
  bool ok = fchmod(fd, 0600) == 0 && WriteAll(fd, text) && fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  return ok;
}

// Makes the rename itself survive a crash.
void SyncDir(const std::string& dir) {
  const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

}  // namespace

std::string TrimBlanks(std::string_view s) { return std::string(Trim(s)); }

void TTextIni::LoadFromText(const std::string& text) {
  EntrySection.clear();
  EntryKey.clear();
  EntryValue.clear();
  Sections.clear();
  EntryCount = 0;
  std::string section;
  std::string_view rest(text);
  while (true) {
    const auto lf = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, lf));
    if (!line.empty() && line.front() != ';' && line.front() != '#') {
      if (line.front() == '[' && line.size() >= 2 && line.back() == ']') {
        section = std::string(Trim(line.substr(1, line.size() - 2)));
        NoteSection(Sections, section);
      } else if (const auto eq = line.find('='); eq != std::string_view::npos && eq > 0) {
        WriteString(section, std::string(Trim(line.substr(0, eq))),
                    std::string(Trim(line.substr(eq + 1))));
      }
    }
    if (lf == std::string_view::npos) break;
    rest.remove_prefix(lf + 1);
  }
}

std::string TTextIni::ToText() const {
  std::string out;
  for (const auto& name : Sections) {
    out += '[' + name + "]\n";
    for (int i = 0; i < EntryCount; ++i) {
      if (SameName(EntrySection[i], name)) out += EntryKey[i] + '=' + EntryValue[i] + '\n';
    }
  }
  return out;
}

int TTextIni::FindEntry(const std::string& section, const std::string& key) const {
  for (int i = 0; i < EntryCount; ++i) {
    if (SameName(EntryKey[i], key) && SameName(EntrySection[i], section)) return i;
  }
  return -1;
}

std::string TTextIni::ReadString(const std::string& section, const std::string& key,
                                 const std::string& default_) const {
  const int i = FindEntry(section, key);
  return i < 0 ? default_ : EntryValue[i];
}

int TTextIni::ReadInteger(const std::string& section, const std::string& key, int default_) const {
  int v = 0;
  return ParseInt(ReadString(section, key, ""), v) ? v : default_;
}

bool TTextIni::ReadBool(const std::string& section, const std::string& key, bool default_) const {
  return ReadInteger(section, key, default_ ? 1 : 0) != 0;
}

void TTextIni::WriteString(const std::string& section, const std::string& key,
                           const std::string& value) {
  if (const int i = FindEntry(section, key); i >= 0) {
    EntryValue[i] = value;
    return;
  }
  NoteSection(Sections, section);
  if (EntryCount >= static_cast<int>(EntrySection.size())) {
    const size_t grown = static_cast<size_t>(EntryCount) + 16;
    EntrySection.resize(grown);
    EntryKey.resize(grown);
    EntryValue.resize(grown);
  }
  EntrySection[EntryCount] = section;
  EntryKey[EntryCount] = key;
  EntryValue[EntryCount] = value;
  ++EntryCount;
}

void TTextIni::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

void TTextIni::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

std::string ConfigPath(const std::string& name) {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') {
    base = xdg;
  } else {
    base = HomeDir() + "/.config";
  }
  if (base.back() != '/') base += '/';
  const std::string dir = base + "pegloft/";
  MakeDirs(dir);
  return dir + name;
}

bool ReadFileText(const std::string& path, std::string& text) {
  text.clear();
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[65536];
  bool ok = true;
  while (true) {
    const ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) text.clear();
  return ok;
}

bool WriteFileAtomic(const std::string& path, const std::string& text) {
  if (path.empty() || path.back() == '/') return false;
  const std::string dir = DirOf(path);
  const std::string tmp = path + ".tmp";
  if (!MakeDirs(dir)) return false;
  // The old file stays in place until rename swaps the new one in, so any
  // failure before that point leaves the player's data untouched.
  if (!WriteTemp(tmp, text) || rename(tmp.c_str(), path.c_str()) != 0) {
    unlink(tmp.c_str());
    return false;
  }
  SyncDir(dir);
  return true;
}

void DeleteWithTemp(const std::string& path) {
  unlink(path.c_str());
  unlink((path + ".tmp").c_str());
}

}  // namespace pegloft
