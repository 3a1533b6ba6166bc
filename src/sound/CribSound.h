// The eleven sound effects: WAV bytes from the window's loader or from the
// synthesiser below, written once into the "sound" folder of the
// configuration directory and played by an external command-line player.
// Every failure is silent; the game goes on without the sound.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace pegloft {

enum TSoundKind {
  snSkunk,
  snDeal,
  snCard,
  snCut,
  snPeg,
  snScore,
  snCount,
  snWin,
  snLose,
  snTurn,
  snPerfect
};
constexpr int SoundKindCount = 11;

// Given a file name such as "skunk.wav", the bytes of a complete WAV file, or
// an empty string when there is none (the sound is then synthesised).
using TSoundLoader = std::function<std::string(const std::string& name)>;

using TByteArray = std::vector<std::uint8_t>;
// One double per sample at 22050 per second, nominally -1 .. 1.
using TSamples = std::vector<double>;

constexpr int SampleRate = 22050;
constexpr int MaxPlayers = 12;

// "skunk.wav", "deal.wav", ...
std::string SoundFileName(TSoundKind kind);

class TSoundEffects;
// The process-wide instance behind the three functions below.
TSoundEffects& SoundEffects();

// The process-wide effects: the window installs the loader before the first
// sound, then asks for sounds by kind.
void SetSoundLoader(TSoundLoader loader);
const TSoundLoader& SoundLoader();
void PlayEffect(TSoundKind kind);
// Ends the players still running; the game calls it when it quits.
void StopSounds();

// Milliseconds a player may run for these WAV bytes before it counts as hung
// and is ended: twice the sound's length and five seconds more, room for a
// slow start of the audio system.
std::int64_t PlayerTimeLimitMs(const std::string& wav);

// The cache, the player slots and the loader. PlayEffect uses one instance
// for the whole process; tests make their own.
class TSoundEffects {
 public:
  // Monotonic milliseconds; tests put in a clock of their own.
  using TClock = std::function<std::int64_t()>;

  TSoundEffects();
  TSoundEffects(const TSoundEffects&) = delete;
  TSoundEffects& operator=(const TSoundEffects&) = delete;
  // Ends the players still running.
  ~TSoundEffects();

  void SetLoader(TSoundLoader loader) { Loader_ = std::move(loader); }
  const TSoundLoader& Loader() const { return Loader_; }
  void SetClock(TClock clock) { Clock_ = std::move(clock); }

  // Loader (once per kind), else synthesis, then play under the kind's file name.
  void Play(TSoundKind kind);
  // The bytes a kind plays; empty before its first Play.
  const std::string& Cached(TSoundKind kind) const;
  // Writes bytes to the sound folder as name if the file there differs in
  // size, and starts a player on it when a player and a free slot exist.
  // False when nothing was started.
  bool PlayBytes(const std::string& bytes, const std::string& name);
  // Reaps finished players and ends those past their time limit, without
  // blocking; the number still running.
  int RunningPlayers();
  // Ends every player still running (politely first) and reaps it.
  void StopAll();

 private:
  struct TSlot {
    pid_t Pid = 0;  // 0 = empty
    std::int64_t Deadline = 0;
  };
  int FreeSlot();

  TSoundLoader Loader_;
  TClock Clock_;
  std::array<std::string, SoundKindCount> Cache_;
  std::array<TSlot, MaxPlayers> Slots_{};
  std::vector<pid_t> Dying_;  // ended, not yet reaped
};

// The first of "paplay", "pw-play", "aplay" that is an executable file in a
// PATH directory (in PATH order per name), or empty.
std::string FindPlayer();

// Synthesis building blocks; a time t in seconds is sample round(t * 22050),
// ties to even.
TSamples NewSamples(double seconds);
// The process-wide MINSTD noise: the next value in -0.5 .. 0.5.
double Noise();
void Tone(TSamples& buffer, int harmonics, double start, double freq, double dur, double amp,
          double decay);
void NoiseBurst(TSamples& buffer, bool swell, double start, double dur, double amp, double decay,
                double low, double high);
void CardSnap(TSamples& buffer, double start, double amp);
// 16-bit mono 22050 Hz WAV bytes, normalised so the peak is gain * full scale.
std::string SamplesToWav(const TSamples& buffer, double gain);
// The samples and gain of a kind's synthesised sound, and its WAV bytes.
TSamples SynthSamples(TSoundKind kind, double& gain);
std::string SynthesizeSound(TSoundKind kind);

}  // namespace pegloft
