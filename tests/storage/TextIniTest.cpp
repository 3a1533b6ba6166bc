/*
 * Checks a case-insensitive INI store and the functions that read, write and locate its files. The
 * store tests stay in memory: text goes in through LoadFromText or the Write calls, and comes back
 * through ToText, the Read calls or a flat list of entries. The file tests share a fixture that
 * gives each one a fresh directory, then look at returned bytes, permission bits and the names
 * left on disk. Tests that change the configuration variables rely on the fixture's teardown to
 * restore them. The last steps of the configuration path test join both halves, saving a store to
 * disk and loading it again.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "storage/TextIni.h"

namespace pegloft {
namespace {

namespace fs = std::filesystem;

// The defaulted comparison is exact, unlike the store's own name lookup, so a test can tell which
// spelling of a name was kept.
struct TEntry {
  std::string Section, Key, Value;
  bool operator==(const TEntry&) const = default;
};

// Loops to EntryCount and not to the vector's size, because the entry arrays may be longer than
// the number of entries in use.
std::vector<TEntry> Entries(const TTextIni& ini) {
  std::vector<TEntry> r;
  for (int i = 0; i < ini.EntryCount; ++i) {
    r.push_back({ini.EntrySection[i], ini.EntryKey[i], ini.EntryValue[i]});
  }
  return r;
}

TTextIni Parse(const std::string& text) {
  TTextIni ini;
  ini.LoadFromText(text);
  return ini;
}

TEST(TextIni, LoadsTrimmedLinesAndSkipsCommentsAndJunk) {
  const TTextIni ini =
      Parse("  [Config]  \r\n Players = 3 \r\n;x=1\n#y=2\n=5\nplain\n\n\t\n[Config\nbad]\n");
  // Of the ten lines only the first two count. The other eight are two comments, "=5" with an
  // empty key, a word without "=", an empty line, a lone tab, and two halves of a broken header
  // that hold no "=" either.
  EXPECT_EQ(ini.Sections, std::vector<std::string>{"Config"});
  EXPECT_EQ(Entries(ini), (std::vector<TEntry>{{"Config", "Players", "3"}}));
  // The default 2 differs from the stored 3, so a failed lookup cannot pass for a hit.
  EXPECT_EQ(ini.ReadInteger("config", "PLAYERS", 2), 3);
  EXPECT_EQ(ini.ReadString("Config", "x", "none"), "none");
}

// The first "=" splits a line and later ones belong to the value: "name=a = b" gives the key
// "name" and the value "a = b".
TEST(TextIni, LineCases) {
  // One line each, under "[s]"; nullopt means the line adds nothing.
  const struct {
    std::string Line;
    std::optional<TEntry> Want;
  } cases[] = {
      {"name=a = b", TEntry{"s", "name", "a = b"}},
      {"key=", TEntry{"s", "key", ""}},
      {"\tk\t=\tv w\t", TEntry{"s", "k", "v w"}},
      {"[a=b", TEntry{"s", "[a", "b"}},  // not a header: no closing bracket
      {"k=v\r", TEntry{"s", "k", "v"}},
      {"k=caf\xc3\xa9", TEntry{"s", "k", "caf\xc3\xa9"}},  // UTF-8 bytes are not trimmed
      // Values are stored exactly: quotes are part of them.
      {"k=\"a b\"", TEntry{"s", "k", "\"a b\""}},
      {"k='x'", TEntry{"s", "k", "'x'"}},
      {"k=\"", TEntry{"s", "k", "\""}},
      {" = x", std::nullopt},
      {"no equals", std::nullopt},
      {"; k=v", std::nullopt},
      {"# k=v", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    const TTextIni ini = Parse("[s]\n" + c.Line);  // last line has no LF
    // Comparing whole lists also catches a line that adds more than one entry, not just one that
    // adds the wrong entry.
    const std::vector<TEntry> want = c.Want ? std::vector<TEntry>{*c.Want} : std::vector<TEntry>{};
    EXPECT_EQ(Entries(ini), want);
  }
}

TEST(TextIni, CaseInsensitiveNamesKeepFirstSpellingAndLastValue) {
  const TTextIni ini = Parse("[Player]\nName=Ann\n[other]\na=1\n[PLAYER]\nNAME=Bob\nname=Cy\n");
  // "[PLAYER]" reopens the first section, so no third one appears. Its two writes go Ann, Bob, Cy
  // on the same entry, which keeps the spelling "Name" and its place ahead of "a".
  EXPECT_EQ(ini.Sections, (std::vector<std::string>{"Player", "other"}));
  EXPECT_EQ(Entries(ini), (std::vector<TEntry>{{"Player", "Name", "Cy"}, {"other", "a", "1"}}));
  EXPECT_EQ(ini.ToText(), "[Player]\nName=Cy\n[other]\na=1\n");
}

TEST(TextIni, ToTextGroupsBySectionInInsertionOrder) {
  TTextIni ini;
  ini.WriteString("config", "players", "2");
  ini.WriteString("online", "blocked", "Ann,Bob");
  // The section already exists as "config", so this key is printed in that group, before
  // "[online]", and the new spelling "Config" is dropped.
  ini.WriteInteger("Config", "target", 121);  // added after another section
  ini.WriteBool("config", "sound", true);
  ini.WriteBool("config", "muggins", false);
  EXPECT_EQ(ini.ToText(),
            "[config]\nplayers=2\ntarget=121\nsound=1\nmuggins=0\n[online]\nblocked=Ann,Bob\n");
  // What is written reads back to the same store.
  EXPECT_EQ(Parse(ini.ToText()).ToText(), ini.ToText());
}

TEST(TextIni, KeysBeforeAnyHeaderGoUnderEmptyBrackets) {
  const TTextIni ini = Parse("top=1\n[a]\nk=v\n");
  // Written without the "[]" line, such keys would still read back here, but only because their
  // section comes first; after another section they would join it.
  EXPECT_EQ(ini.ToText(), "[]\ntop=1\n[a]\nk=v\n");
  EXPECT_EQ(Entries(Parse(ini.ToText())), Entries(ini));

  // "[]" after a named section starts the empty-named one again: its keys
  // do not join the section before it.
  const TTextIni back = Parse("[a]\nk=v\n[]\ntop=1\n[ ]\nlow=2\n");
  EXPECT_EQ(Entries(back),
            (std::vector<TEntry>{{"a", "k", "v"}, {"", "top", "1"}, {"", "low", "2"}}));
  // "[ ]" trims to the same empty name as "[]", so the unnamed section is listed once and holds
  // both "top" and "low".
  EXPECT_EQ(back.Sections, (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(back.ReadString("a", "top", "none"), "none");
}

// A byte-order mark is skipped at the very start only: the first section
// and its keys are read as if it were not there.
TEST(TextIni, ByteOrderMarkAtTheStartIsSkipped) {
  const TTextIni ini = Parse("\xEF\xBB\xBF[player]\r\nname=Ann\r\n");
  EXPECT_EQ(Entries(ini), (std::vector<TEntry>{{"player", "name", "Ann"}}));
  EXPECT_EQ(ini.ToText(), "[player]\nname=Ann\n");
  // Anywhere else it is part of the text.
  EXPECT_EQ(Parse("[s]\nk=\xEF\xBB\xBFv\n").ReadString("s", "k", ""), "\xEF\xBB\xBFv");
  // Only the first mark is dropped. The second stays in front of "[s]", so that line is no header,
  // and "k=v" does not land in section "s".
  EXPECT_EQ(Parse("\xEF\xBB\xBF\xEF\xBB\xBF[s]\nk=v\n").ReadString("s", "k", "none"), "none");
}

// The indexed store against a plain model that searches linearly, over a
// long seeded run of writes and reads with names in mixed case.
TEST(TextIni, IndexedStoreAgreesWithAPlainLinearModel) {
  struct TModel {
    std::vector<TEntry> Items;
    std::vector<std::string> Sections;
    // The size check comes first because this form of std::equal would read past the end of a
    // shorter b. The casts matter too: std::tolower is undefined for a negative char other than
    // EOF.
    static bool Same(const std::string& a, const std::string& b) {
      return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
             });
    }
    // A match changes the value alone, so the entry keeps its position and first spelling.
    // Otherwise the section is recorded if no spelling of it is known yet, and the entry goes to
    // the end.
    void Write(const std::string& s, const std::string& k, const std::string& v) {
      for (TEntry& e : Items)
        if (Same(e.Section, s) && Same(e.Key, k)) {
          e.Value = v;
          return;
        }
      if (std::none_of(Sections.begin(), Sections.end(), [&](auto& x) { return Same(x, s); }))
        Sections.push_back(s);
      Items.push_back({s, k, v});
    }
    // Scans the whole item list once per section, which groups entries by section while keeping
    // insertion order within each group.
    std::string Text() const {
      std::string out;
      for (const std::string& s : Sections) {
        out += "[" + s + "]\n";
        for (const TEntry& e : Items)
          if (Same(e.Section, s)) out += e.Key + "=" + e.Value + "\n";
      }
      return out;
    }
  };
  // The fixed seed makes each run draw the same names, so a mismatch can be reproduced.
  std::uint32_t state = 2024;
  const auto next = [&](std::uint32_t n) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, so the overflow here is intended to
    // happen and is well defined.
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat quickly; with an odd factor and an odd increment the
    // lowest one simply alternates. Without the shift, next(2) would give 0, 1, 0, 1 and the
    // letter case would not vary freely.
    return (state >> 8) % n;
  };
  // Builds a name such as "sEc17", with a number below n and each character raised to upper case
  // on an even chance. Digits use up a draw as well, though they do not change.
  const auto name = [&](const char* stem, std::uint32_t n) {
    std::string t = stem + std::to_string(next(n));
    for (char& c : t)
      if (next(2)) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return t;
  };
  TTextIni ini;
  TModel model;
  // There are 40 * 60 = 2400 possible pairs, so at least 1600 of the 4000 writes must hit an
  // existing entry. The value is the loop counter, different each time, so a stale value shows up.
  for (int i = 0; i < 4000; ++i) {
    const std::string s = name("sec", 40), k = name("key", 60), v = std::to_string(i);
    ini.WriteString(s, k, v);
    model.Write(s, k, v);
    const std::string rs = name("sec", 40), rk = name("key", 60);
    // Stored values are plain decimal numbers, so "-" can only mean that the pair was not found.
    std::string want = "-";
    for (const TEntry& e : model.Items)
      if (TModel::Same(e.Section, rs) && TModel::Same(e.Key, rk)) want = e.Value;
    // Stops at the first difference; carrying on could print thousands of failures with the same
    // cause.
    ASSERT_EQ(ini.ReadString(rs, rk, "-"), want) << rs << " " << rk;
  }
  // Reads compare values only. The full text also compares section order, entry order and the
  // spelling kept for each name.
  EXPECT_EQ(ini.ToText(), model.Text());
  EXPECT_EQ(Parse(ini.ToText()).ToText(), model.Text());
}

TEST(TextIni, LoadFromTextDiscardsEarlierContents) {
  TTextIni ini;
  ini.WriteString("old", "k", "v");
  ini.LoadFromText("[new]\nk=w\n");
  EXPECT_EQ(ini.Sections, std::vector<std::string>{"new"});
  // Looks the old key up by name, which would still find it if loading cleared the lists but not
  // the lookup data.
  EXPECT_EQ(ini.ReadString("old", "k", "gone"), "gone");
  EXPECT_EQ(ini.ToText(), "[new]\nk=w\n");
  ini.LoadFromText("");
  EXPECT_EQ(ini.EntryCount, 0);
  EXPECT_EQ(ini.ToText(), "");
}

TEST(TextIni, ManyEntriesSurviveGrowth) {
  TTextIni ini;
  std::string want = "[s]\n";
  for (int i = 0; i < 50; ++i) {
    ini.WriteInteger("s", "k" + std::to_string(i), i * 7);
    want += "k" + std::to_string(i) + "=" + std::to_string(i * 7) + "\n";
  }
  EXPECT_EQ(ini.EntryCount, 50);
  // A lower bound only, since the array may hold spare slots beyond EntryCount.
  EXPECT_GE(ini.EntryKey.size(), 50u);
  // The last entry holds 49 * 7 = 343, and is looked up in the other letter case after the arrays
  // have grown.
  EXPECT_EQ(ini.ReadInteger("S", "K49", -1), 343);
  EXPECT_EQ(ini.ToText(), want);
}

// The whole value must be a number that fits an int; otherwise the default comes back. "12abc" is
// not read as 12, and 2147483648, one above INT_MAX, is not clamped.
TEST(TextIni, IntegerAndBoolConversions) {
  const struct {
    std::string Value;
    int AsInt;  // with default 42
    bool IsNumber;
  } cases[] = {
      {"3", 3, true},
      {"-1", -1, true},
      {"+7", 7, true},
      {"0", 0, true},
      {"2147483647", INT_MAX, true},
      {"-2147483648", INT_MIN, true},
      {"2147483648", 42, false},  // out of range
      {"yes", 42, false},
      {"", 42, false},
      {"12abc", 42, false},
      {"1.5", 42, false},
      {"+-1", 42, false},
      {"-", 42, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("value '" + c.Value + "'");
    TTextIni ini;
    ini.WriteString("s", "k", c.Value);
    EXPECT_EQ(ini.ReadInteger("s", "k", 42), c.AsInt);
    // A number other than 0 is true, so "-1" reads as true. Asking with both defaults shows that a
    // number ignores the default, while text such as "yes" returns whichever one was passed.
    EXPECT_EQ(ini.ReadBool("s", "k", true), c.IsNumber ? c.AsInt != 0 : true);
    EXPECT_EQ(ini.ReadBool("s", "k", false), c.IsNumber ? c.AsInt != 0 : false);
  }
  TTextIni ini;
  EXPECT_EQ(ini.ReadInteger("s", "missing", -5), -5);
  // INT_MIN has no positive counterpart in an int, so code that negates before printing or parsing
  // would overflow on it.
  ini.WriteInteger("s", "min", INT_MIN);
  ini.WriteBool("s", "t", true);
  ini.WriteBool("s", "f", false);
  EXPECT_EQ(ini.ToText(), "[s]\nmin=-2147483648\nt=1\nf=0\n");
  EXPECT_EQ(Parse(ini.ToText()).ReadInteger("s", "min", 0), INT_MIN);
}

// A private temporary directory, and XDG_CONFIG_HOME/HOME restored afterwards.
class TextIniFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pegloft-ini-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so tmpl must be a writable buffer and holds
    // the real directory name afterwards.
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl + "/";
    for (const char* name : {"XDG_CONFIG_HOME", "HOME"}) {
      const char* v = std::getenv(name);
      // Copied into a string because a later setenv may invalidate the pointer from getenv. An
      // unset variable is kept as nullopt, apart from one set to "", so that teardown can unset it
      // again.
      SavedEnv.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : SavedEnv) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    // Entries cannot be removed from a directory without write permission. This covers Dir itself
    // and not its subfolders, so a test that locks a subfolder has to unlock it. The error code
    // overloads keep a failed cleanup from throwing.
    fs::permissions(Dir, fs::perms::owner_all, ec);
    fs::remove_all(Dir, ec);
  }
  // A failed read is recorded and the test goes on with empty text, since a fatal assertion cannot
  // be used in a function that returns a value.
  static std::string Slurp(const std::string& path) {
    std::string text;
    EXPECT_TRUE(ReadFileText(path, text)) << path;
    return text;
  }
  // The stream is a temporary, so it is flushed and closed at the end of the statement and the
  // next line can read the file.
  static void Put(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
  }
  // The names in Dir, sorted.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Dir)) names.push_back(e.path().filename());
    // Directory iteration has no defined order, so the names need sorting before a comparison.
    std::sort(names.begin(), names.end());
    return names;
  }
  static unsigned Mode(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    // The mask drops the file type bits and keeps the permissions together with the setuid, setgid
    // and sticky bits.
    return st.st_mode & 07777;
  }
  // Ends in "/", so tests append a name directly.
  std::string Dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> SavedEnv;
};

TEST_F(TextIniFiles, WriteCreatesDirectoriesAndReadsBackExactBytes) {
  const std::string path = Dir + "a/b/settings.ini";
  const char raw[] = "[s]\r\nk=v\0w\n\xff";  // an inner NUL and a non-UTF-8 byte
  // The explicit length keeps the text from ending at the inner NUL; the minus one leaves out the
  // terminator that the literal adds.
  const std::string text(raw, sizeof raw - 1);
  ASSERT_TRUE(WriteFileAtomic(path, text));
  EXPECT_EQ(Slurp(path), text);
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Mode(Dir + "a"), 0700u);
  EXPECT_EQ(Mode(Dir + "a/b"), 0700u);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // Empty text is a valid write that leaves an empty file, not an error.
  ASSERT_TRUE(WriteFileAtomic(path, ""));
  EXPECT_EQ(Slurp(path), "");
}

TEST_F(TextIniFiles, RewriteReplacesContentAndTightensMode) {
  const std::string path = Dir + "settings.ini";
  // The old text is longer, so writing over it without truncation would leave a visible tail after
  // "new".
  Put(path, "old content that is longer than the new one");
  // Set explicitly because the mode of a newly created file depends on the umask of whoever runs
  // the tests.
  chmod(path.c_str(), 0644);
  ASSERT_TRUE(WriteFileAtomic(path, "new"));
  EXPECT_EQ(Slurp(path), "new");
  EXPECT_EQ(Mode(path), 0600u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"settings.ini"})) << "no temporary file is left";
}

// Each write has a temporary file of its own: whatever another writer has
// under the shared name of older versions (a half-written file, a folder, a
// link) is neither deleted, nor followed, nor in the way.
TEST_F(TextIniFiles, AnotherWritersTemporaryFileIsLeftAlone) {
  const std::string path = Dir + "settings.ini";
  const std::string victim = Dir + "victim";
  Put(victim, "keep me");
  const struct {
    const char* Name;
    std::function<void()> Plant;
    std::function<void()> Check;
  } cases[] = {
      {"half-written file", [&] { Put(path + ".tmp", "[player]\nna"); },
       [&] { EXPECT_EQ(Slurp(path + ".tmp"), "[player]\nna"); }},
      {"folder", [&] { fs::create_directories(path + ".tmp/x"); },
       [&] { EXPECT_TRUE(fs::is_directory(path + ".tmp/x")); }},
      {"link", [&] { fs::create_symlink(victim, path + ".tmp"); },
       [&] { EXPECT_TRUE(fs::is_symlink(path + ".tmp")); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Plant();
    ASSERT_TRUE(WriteFileAtomic(path, std::string("new ") + c.Name));
    EXPECT_EQ(Slurp(path), std::string("new ") + c.Name);
    c.Check();
    EXPECT_EQ(Slurp(victim), "keep me");
    EXPECT_EQ(Names(), (std::vector<std::string>{"settings.ini", "settings.ini.tmp", "victim"}));
    std::error_code ec;
    // Frees the name for the next case. For the link this removes the link itself and not the file
    // it points to.
    fs::remove_all(path + ".tmp", ec);
  }
}

TEST_F(TextIniFiles, FailedWriteLeavesOldFileUntouched) {
  const std::string path = Dir + "settings.ini";
  const std::string old = "[player]\nname=Ann\n";
  // Each case breaks one step of the write; the old file must survive it.
  const struct {
    const char* Name;
    std::string Target;
    std::function<void()> Break;
  } cases[] = {
      {"target is a directory", Dir + "dir", [&] { fs::create_directories(Dir + "dir/inner"); }},
      {"directory part is a file", path + "/inner.ini", [] {}},
      {"empty path", "", [] {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Written again for each case, so that one case's result does not carry over into the next.
    Put(path, old);
    c.Break();
    EXPECT_FALSE(WriteFileAtomic(c.Target, "new text"));
    EXPECT_EQ(Slurp(path), old);
    if (c.Target != path) {
      EXPECT_FALSE(fs::exists(c.Target + ".tmp"));
    }
    std::error_code ec;
    fs::remove_all(path + ".tmp", ec);
  }
  // The non-empty folder that stood in the way of the first case is still there, with its
  // contents.
  EXPECT_TRUE(fs::is_directory(Dir + "dir/inner"));
}

TEST_F(TextIniFiles, ReadOnlyDirectoryRefusesWriteAndKeepsFile) {
  if (geteuid() == 0) GTEST_SKIP() << "root ignores directory permissions";
  const std::string sub = Dir + "ro/";
  fs::create_directories(sub);
  Put(sub + "settings.ini", "old");
  chmod(sub.c_str(), 0500);
  // Not a fatal assertion: leaving the test here would skip the chmod below, and teardown could
  // not empty the locked folder.
  EXPECT_FALSE(WriteFileAtomic(sub + "settings.ini", "new"));
  chmod(sub.c_str(), 0700);
  EXPECT_EQ(Slurp(sub + "settings.ini"), "old");
  EXPECT_FALSE(fs::exists(sub + "settings.ini.tmp"));
}

TEST_F(TextIniFiles, ReadFailuresGiveEmptyTextAndFalse) {
  // Filled beforehand to show that a failed read clears the caller's text instead of leaving it as
  // it was.
  std::string text = "left over";
  EXPECT_FALSE(ReadFileText(Dir + "missing.ini", text));
  EXPECT_EQ(text, "");
  text = "left over";
  EXPECT_FALSE(ReadFileText(Dir, text));  // a directory
  EXPECT_EQ(text, "");
}

// Only a regular file of at most 1 MB is read, and never with a wait: a
// FIFO (nobody writing) or a device in its place is refused at once.
TEST_F(TextIniFiles, OnlyRegularFilesUpToOneMegabyteAreRead) {
  // The limit is inclusive: exactly MaxFileBytes is read, and one byte more is refused.
  const std::string limit(MaxFileBytes, 'x');
  Put(Dir + "limit", limit);
  Put(Dir + "over", limit + "x");
  // Opening a FIFO for reading normally blocks until a writer appears, so a plain open would hang
  // this test.
  ASSERT_EQ(mkfifo((Dir + "fifo").c_str(), 0600), 0);
  // The device never reaches an end and reports a size of 0, so a check of the reported size alone
  // would let it through.
  fs::create_symlink("/dev/zero", Dir + "zero");
  fs::create_symlink(Dir + "limit", Dir + "link");
  fs::create_directories(Dir + "folder");
  const struct {
    std::string Path;
    TReadStatus Want;
    std::string Why;
  } cases[] = {
      {Dir + "limit", rsRead, ""},
      {Dir + "link", rsRead, ""},  // a link to a regular file is fine
      {Dir + "missing", rsMissing, ""},
      {Dir + "over", rsUnreadable, "longer than 1048576 bytes"},
      {Dir + "fifo", rsUnreadable, "not a regular file"},
      {Dir + "zero", rsUnreadable, "not a regular file"},
      {Dir + "folder", rsUnreadable, "not a regular file"},
      {Dir + "limit/inner", rsUnreadable, "Not a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Path);
    std::string text = "left over", why;
    EXPECT_EQ(ReadFileStatus(c.Path, text, &why), c.Want);
    // A missing file gives no reason text; its status says enough. The reason is filled in for
    // unreadable paths only.
    EXPECT_EQ(why, c.Why);
    EXPECT_EQ(text, c.Want == rsRead ? limit : "");
    EXPECT_EQ(ReadFileText(c.Path, text), c.Want == rsRead);
  }
}

TEST_F(TextIniFiles, DeleteWithTempRemovesBothFiles) {
  const std::string path = Dir + "online.ini";
  Put(path, "[rejoin]\ncode=ABCD\n");
  Put(path + ".tmp", "half");
  Put(Dir + "other.ini", "stay");
  DeleteWithTemp(path);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  // With the main file already gone, the temporary one must still be removed.
  Put(path + ".tmp", "only the temp");
  DeleteWithTemp(path);
  EXPECT_FALSE(fs::exists(path + ".tmp"));
  EXPECT_TRUE(fs::exists(Dir + "other.ini"));
}

TEST_F(TextIniFiles, ConfigPathFollowsXdgThenHome) {
  setenv("XDG_CONFIG_HOME", (Dir + "xdg").c_str(), 1);
  // Asking for the path also creates the folder, which the next check depends on.
  EXPECT_EQ(ConfigPath("settings.ini"), Dir + "xdg/pegloft/settings.ini");
  EXPECT_EQ(Mode(Dir + "xdg/pegloft"), 0700u);

  // A relative XDG_CONFIG_HOME is not a valid base; so is an empty one.
  setenv("HOME", (Dir + "home").c_str(), 1);
  for (const char* xdg : {"relative/dir", ""}) {
    setenv("XDG_CONFIG_HOME", xdg, 1);
    EXPECT_EQ(ConfigPath("online.ini"), Dir + "home/.config/pegloft/online.ini");
  }
  unsetenv("XDG_CONFIG_HOME");
  // An empty name gives the folder itself, with its trailing slash.
  EXPECT_EQ(ConfigPath(""), Dir + "home/.config/pegloft/");
  EXPECT_TRUE(fs::is_directory(Dir + "home/.config/pegloft"));

  // A relative HOME would follow the working folder: the password
  // database's home folder is taken instead.
  setenv("HOME", "relative/home", 1);
  const passwd* pw = getpwuid(getuid());
  ASSERT_NE(pw, nullptr);
  // A home folder of "/" already ends in a slash, so adding another would give "//.config".
  EXPECT_EQ(ConfigDir(), std::string(pw->pw_dir) + (std::string(pw->pw_dir) == "/" ? "" : "/") +
                             ".config/pegloft/");
  // Points HOME back into the temporary directory, so that the save below does not write into the
  // real home folder.
  setenv("HOME", (Dir + "home").c_str(), 1);

  // The usual cycle through the configuration directory.
  TTextIni ini;
  ini.WriteString("player", "name", "Ann");
  ASSERT_TRUE(WriteFileAtomic(ConfigPath("settings.ini"), ini.ToText()));
  TTextIni back;
  back.LoadFromText(Slurp(ConfigPath("settings.ini")));
  EXPECT_EQ(back.ReadString("Player", "Name", "Player"), "Ann");
}

// A configuration path far beyond what the system accepts (40,000
// characters) is looked at once, refused, and creates nothing: no deep
// recursion, no folders made part of the way down.
TEST_F(TextIniFiles, AnOverlongConfigurationPathIsRefusedWithoutCreatingAnything) {
  std::string deep = Dir + "x";
  while (deep.size() < 40000) deep += "/a";
  setenv("XDG_CONFIG_HOME", deep.c_str(), 1);
  const std::string path = ConfigPath("settings.ini");
  // The path is still returned when its folder cannot be made; the failure shows up later, when
  // the file is read or written.
  EXPECT_EQ(path, deep + "/pegloft/settings.ini");
  EXPECT_FALSE(fs::exists(Dir + "x"));
  std::string text, why;
  // Reported as unreadable and not as missing, so a caller can tell this path from one where no
  // file exists yet.
  EXPECT_EQ(ReadFileStatus(path, text, &why), rsUnreadable);
  EXPECT_EQ(why, "File name too long");
  EXPECT_FALSE(WriteFileAtomic(path, "x"));
  EXPECT_FALSE(MakeDirs(deep));
  EXPECT_FALSE(fs::exists(Dir + "x"));

  // A file part of the way down stops the walk; nothing below it is tried.
  Put(Dir + "file", "");
  EXPECT_FALSE(MakeDirs(Dir + "file/a/b/"));
  EXPECT_TRUE(MakeDirs(Dir + "made/a/b/"));
  EXPECT_TRUE(fs::is_directory(Dir + "made/a/b"));
  // Folders made along the way get the private mode too, not only the last one.
  EXPECT_EQ(Mode(Dir + "made/a"), 0700u);
}

}  // namespace
}  // namespace pegloft
