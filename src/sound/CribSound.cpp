// Playing effects: the per-kind cache, the sound folder and the external
// players, started without a shell and reaped without ever blocking.
#include "sound/CribSound.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "storage/TextIni.h"

extern char** environ;

namespace pegloft {

namespace {

constexpr const char* FileNames[SoundKindCount] = {
    "skunk.wav", "deal.wav", "card.wav", "cut.wav",  "peg.wav",    "score.wav",
    "count.wav", "win.wav",  "lose.wav", "turn.wav", "perfect.wav"};

constexpr const char* PlayerNames[] = {"paplay", "pw-play", "aplay"};

bool ValidKind(TSoundKind kind) { return kind >= 0 && kind < SoundKindCount; }

bool IsExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// The file exists with exactly this size (a size check does not lock it).
bool HasSize(const std::string& path, size_t size) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         static_cast<unsigned long long>(st.st_size) == size;
}

// Starts program with path as its only argument; its stdin is /dev/null and
// SIGPIPE is back to default (the game itself ignores it). 0 on failure.
pid_t Spawn(const std::string& program, const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  if (posix_spawn_file_actions_init(&actions) != 0) return 0;
  if (posix_spawnattr_init(&attr) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return 0;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string arg0 = program;
  std::string arg1 = path;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ) != 0) pid = 0;
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

// True once the process is gone (reaped now, or not ours to wait for).
bool Finished(pid_t pid) {
  int status = 0;
  const pid_t r = waitpid(pid, &status, WNOHANG);
  return r == pid || (r < 0 && errno != EINTR);
}

}  // namespace

TSoundEffects& SoundEffects() {
  static TSoundEffects effects;
  return effects;
}

std::string SoundFileName(TSoundKind kind) { return ValidKind(kind) ? FileNames[kind] : ""; }

void SetSoundLoader(TSoundLoader loader) { SoundEffects().SetLoader(std::move(loader)); }
const TSoundLoader& SoundLoader() { return SoundEffects().Loader(); }
void PlayEffect(TSoundKind kind) { SoundEffects().Play(kind); }

std::string FindPlayer() {
  const char* env = std::getenv("PATH");
  const std::string_view path = env ? env : "";
  for (const char* name : PlayerNames) {
    size_t from = 0;
    while (from <= path.size()) {
      const size_t colon = std::min(path.find(':', from), path.size());
      const std::string_view dir = path.substr(from, colon - from);
      from = colon + 1;
      if (dir.empty()) continue;
      std::string candidate(dir);
      if (candidate.back() != '/') candidate += '/';
      candidate += name;
      if (IsExecutableFile(candidate)) return candidate;
    }
  }
  return {};
}

void TSoundEffects::Play(TSoundKind kind) {
  if (!ValidKind(kind)) return;
  std::string& bytes = Cache_[kind];
  if (bytes.empty() && Loader_) {
    try {
      bytes = Loader_(FileNames[kind]);
    } catch (...) {
      bytes.clear();  // a failing loader means "no recording"
    }
  }
  if (bytes.empty()) bytes = SynthesizeSound(kind);
  PlayBytes(bytes, FileNames[kind]);
}

const std::string& TSoundEffects::Cached(TSoundKind kind) const {
  static const std::string none;
  return ValidKind(kind) ? Cache_[kind] : none;
}

bool TSoundEffects::PlayBytes(const std::string& bytes, const std::string& name) {
  const std::string player = FindPlayer();
  if (player.empty()) return false;
  const int slot = FreeSlot();
  if (slot < 0) return false;  // twelve already playing: drop this one
  const std::string file = ConfigPath("sound/" + name);
  // Written through a temporary file, so a player still reading an older
  // copy keeps its own and never sees a half-written one.
  if (!HasSize(file, bytes.size()) && !WriteFileAtomic(file, bytes)) return false;
  const pid_t pid = Spawn(player, file);
  Slots_[slot] = pid;
  return pid > 0;
}

int TSoundEffects::FreeSlot() {
  int free = -1;
  for (int i = 0; i < MaxPlayers; ++i) {
    if (Slots_[i] > 0 && Finished(Slots_[i])) Slots_[i] = 0;
    if (Slots_[i] == 0 && free < 0) free = i;
  }
  return free;
}

int TSoundEffects::RunningPlayers() {
  FreeSlot();
  int running = 0;
  for (const pid_t pid : Slots_) running += pid > 0 ? 1 : 0;
  return running;
}

}  // namespace pegloft
