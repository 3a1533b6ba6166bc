#include "storage/TextIni.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace pegloft {

namespace {

constexpr std::string_view Utf8Bom = "\xEF\xBB\xBF";

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = LowerAscii(c);
  return out;
}

// The index key of an entry: the section's length first, so no section and
// key pair can be mistaken for another.
std::string EntryKeyOf(const std::string& section, const std::string& key) {
  return std::to_string(section.size()) + ':' + Lower(section) + Lower(key);
}

// Strips every control character (DEL included) and space from both ends
// (this also takes the CR of a CR LF line); bytes of UTF-8 sequences are kept.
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

std::string DirOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool Absolute(const char* path) { return path != nullptr && path[0] == '/'; }

// HOME when it is absolute, else the password database's home folder; a
// relative folder would move with the working directory.
std::string HomeDir() {
  if (const char* home = std::getenv("HOME"); Absolute(home)) return home;
  if (const passwd* pw = getpwuid(getuid()); pw && Absolute(pw->pw_dir)) return pw->pw_dir;
  return {};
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

// Writes a fresh temporary file of a name no other writer uses; its name is
// returned in tmp, empty when none could be made.
bool WriteTemp(const std::string& path, const std::string& text, std::string& tmp) {
  std::string name = path + ".tmp.XXXXXX";
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) {
    tmp.clear();
    return false;
  }
  tmp = name;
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

class TFd {
 public:
  explicit TFd(int fd) : Fd_(fd) {}
  ~TFd() {
    if (Fd_ >= 0) close(Fd_);
  }
  TFd(const TFd&) = delete;
  TFd& operator=(const TFd&) = delete;
  int Get() const { return Fd_; }

 private:
  int Fd_;
};

TReadStatus Refuse(std::string& text, std::string* why, const std::string& reason) {
  text.clear();
  if (why) *why = reason;
  return rsUnreadable;
}

}  // namespace

std::string TrimBlanks(std::string_view s) { return std::string(Trim(s)); }

void TTextIni::LoadFromText(const std::string& text) {
  EntrySection.clear();
  EntryKey.clear();
  EntryValue.clear();
  Sections.clear();
  EntryIndex_.clear();
  SectionIndex_.clear();
  EntryCount = 0;
  std::string section;
  std::string_view rest(text);
  // A byte-order mark some editors put first is not part of the first line.
  if (rest.substr(0, Utf8Bom.size()) == Utf8Bom) rest.remove_prefix(Utf8Bom.size());
  while (true) {
    const auto lf = rest.find('\n');
    const std::string_view line = Trim(rest.substr(0, lf));
    if (!line.empty() && line.front() != ';' && line.front() != '#') {
      if (line.front() == '[' && line.size() >= 2 && line.back() == ']') {
        section = std::string(Trim(line.substr(1, line.size() - 2)));
        NoteSection(section);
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
  // Entries grouped by their section's position, each group in insertion order.
  std::vector<std::vector<int>> groups(Sections.size());
  for (int i = 0; i < EntryCount; ++i) {
    const auto at = SectionIndex_.find(Lower(EntrySection[i]));
    if (at != SectionIndex_.end()) groups[at->second].push_back(i);
  }
  std::string out;
  for (size_t s = 0; s < Sections.size(); ++s) {
    out += '[' + Sections[s] + "]\n";
    for (const int i : groups[s]) out += EntryKey[i] + '=' + EntryValue[i] + '\n';
  }
  return out;
}

int TTextIni::FindEntry(const std::string& section, const std::string& key) const {
  const auto at = EntryIndex_.find(EntryKeyOf(section, key));
  return at == EntryIndex_.end() ? -1 : at->second;
}

int TTextIni::NoteSection(const std::string& section) {
  const auto [at, added] =
      SectionIndex_.try_emplace(Lower(section), static_cast<int>(Sections.size()));
  if (added) Sections.push_back(section);
  return at->second;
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
  const auto [at, added] = EntryIndex_.try_emplace(EntryKeyOf(section, key), EntryCount);
  if (!added) {
    EntryValue[at->second] = value;
    return;
  }
  NoteSection(section);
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

std::string ConfigDir() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); Absolute(xdg)) {
    base = xdg;
  } else {
    base = HomeDir();
    if (base.empty()) return {};
    if (base.back() != '/') base += '/';
    base += ".config";
  }
  if (base.back() != '/') base += '/';
  return base + "pegloft/";
}

std::string ConfigPath(const std::string& name) {
  const std::string dir = ConfigDir();
  if (dir.empty()) return {};
  MakeDirs(dir);
  return dir + name;
}

bool MakeDirs(const std::string& dir) {
  std::string path = dir;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path.empty()) return true;
  // Up from the end to the deepest folder that exists, noting the missing
  // ones; a path the system cannot even look at ends the walk at once.
  std::vector<size_t> missing;
  size_t end = path.size();
  while (end > 0) {
    const char saved = path[end];
    path[end] = '\0';
    struct stat st {};
    const int found = stat(path.c_str(), &st);
    const int error = errno;
    path[end] = saved;
    if (found == 0) {
      if (!S_ISDIR(st.st_mode)) return false;
      break;
    }
    if (error != ENOENT) return false;
    missing.push_back(end);
    const size_t slash = path.rfind('/', end - 1);
    if (slash == std::string::npos) break;  // relative: the working folder exists
    end = slash;
  }
  // Then down again, creating each.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    const std::string part = path.substr(0, *it);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return true;
}

TReadStatus ReadFileStatus(const std::string& path, std::string& text, std::string* why) {
  text.clear();
  // Never blocks: a FIFO opens at once and is then refused as not a regular file.
  const TFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) {
    if (errno == ENOENT) return rsMissing;
    return Refuse(text, why, std::strerror(errno));
  }
  struct stat st {};
  if (fstat(fd.Get(), &st) != 0) return Refuse(text, why, std::strerror(errno));
  if (!S_ISREG(st.st_mode)) return Refuse(text, why, "not a regular file");
  const std::string tooLong = "longer than " + std::to_string(MaxFileBytes) + " bytes";
  if (st.st_size > static_cast<off_t>(MaxFileBytes)) return Refuse(text, why, tooLong);
  // The file may grow while it is read: reading stops one chunk past the limit.
  char chunk[65536];
  while (true) {
    const ssize_t n = read(fd.Get(), chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Refuse(text, why, std::strerror(errno));
    if (n == 0) return rsRead;
    text.append(chunk, static_cast<size_t>(n));
    if (text.size() > MaxFileBytes) return Refuse(text, why, tooLong);
  }
}

bool ReadFileText(const std::string& path, std::string& text) {
  return ReadFileStatus(path, text) == rsRead;
}

bool WriteFileAtomic(const std::string& path, const std::string& text) {
  if (path.empty() || path.back() == '/') return false;
  const std::string dir = DirOf(path);
  if (!MakeDirs(dir)) return false;
  // The old file stays in place until rename swaps the new one in, so any
  // failure before that point leaves the player's data untouched.
  std::string tmp;
  if (!WriteTemp(path, text, tmp) || rename(tmp.c_str(), path.c_str()) != 0) {
    if (!tmp.empty()) unlink(tmp.c_str());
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
