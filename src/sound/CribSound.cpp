// Playing effects: the per-kind cache, the sound folder and the external
// players, started without a shell, silenced, reaped without ever blocking,
// and ended when they hang or the game quits.
#include "sound/CribSound.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string_view>
#include <thread>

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

std::int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::uint32_t LittleEndian(const std::string& b, size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// Starts program with path as its only argument; its stdin, stdout and
// stderr are /dev/null (a player's chatter is not the game's output) and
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
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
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

std::int64_t PlayerTimeLimitMs(const std::string& wav) {
  // The length from the header's byte rate when it has a sane one, else as
  // 16-bit mono at 22050 samples per second.
  std::uint32_t rate = 44100;
  if (wav.size() >= 44 && wav.compare(0, 4, "RIFF") == 0) {
    const std::uint32_t declared = LittleEndian(wav, 28);
    if (declared >= 1000) rate = declared;
  }
  const std::int64_t data = wav.size() > 44 ? static_cast<std::int64_t>(wav.size() - 44) : 0;
  return 2 * (data * 1000 / rate) + 5000;
}

TSoundEffects::TSoundEffects() : Clock_(SteadyMs) {}

TSoundEffects::~TSoundEffects() { StopAll(); }

TSoundEffects& SoundEffects() {
  static TSoundEffects effects;
  return effects;
}

std::string SoundFileName(TSoundKind kind) { return ValidKind(kind) ? FileNames[kind] : ""; }

void SetSoundLoader(TSoundLoader loader) { SoundEffects().SetLoader(std::move(loader)); }
const TSoundLoader& SoundLoader() { return SoundEffects().Loader(); }
void PlayEffect(TSoundKind kind) { SoundEffects().Play(kind); }
void StopSounds() { SoundEffects().StopAll(); }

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
  // Only an absolute path: a relative one could read as one of the player's options.
  if (file.empty() || file.front() != '/') return false;
  // Written through a temporary file, so a player still reading an older
  // copy keeps its own and never sees a half-written one.
  if (!HasSize(file, bytes.size()) && !WriteFileAtomic(file, bytes)) return false;
  const pid_t pid = Spawn(player, file);
  Slots_[slot] = {pid > 0 ? pid : 0, Clock_() + PlayerTimeLimitMs(bytes)};
  return pid > 0;
}

int TSoundEffects::FreeSlot() {
  // Killed players are reaped here too; one stuck in the kernel is never waited for.
  std::erase_if(Dying_, Finished);
  const std::int64_t now = Clock_();
  int free = -1;
  for (int i = 0; i < MaxPlayers; ++i) {
    TSlot& slot = Slots_[i];
    if (slot.Pid > 0 && Finished(slot.Pid)) {
      slot.Pid = 0;
    } else if (slot.Pid > 0 && now >= slot.Deadline) {
      // Far past its sound's length: a hung player gives its slot back.
      kill(slot.Pid, SIGKILL);
      if (!Finished(slot.Pid)) Dying_.push_back(slot.Pid);
      slot.Pid = 0;
    }
    if (slot.Pid == 0 && free < 0) free = i;
  }
  return free;
}

int TSoundEffects::RunningPlayers() {
  FreeSlot();
  int running = 0;
  for (const TSlot& slot : Slots_) running += slot.Pid > 0 ? 1 : 0;
  return running;
}

void TSoundEffects::StopAll() {
  // Asked to stop first; whoever is still there after a short while is
  // killed. The wait is bounded: quitting never hangs on a player.
  for (TSlot& slot : Slots_) {
    if (slot.Pid > 0) {
      kill(slot.Pid, SIGTERM);
      Dying_.push_back(slot.Pid);
    }
    slot.Pid = 0;
  }
  for (int round = 0; round < 50 && !Dying_.empty(); ++round) {
    if (round == 25)
      for (const pid_t pid : Dying_) kill(pid, SIGKILL);
    std::erase_if(Dying_, Finished);
    if (!Dying_.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace pegloft
