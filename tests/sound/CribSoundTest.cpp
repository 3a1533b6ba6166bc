#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "sound/CribSound.h"

namespace pegloft {
namespace {

namespace fs = std::filesystem;

std::uint32_t LE(const std::string& b, size_t at, int bytes) {
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

std::vector<int> WavSamples(const std::string& wav) {
  std::vector<int> r;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) {
    r.push_back(static_cast<std::int16_t>(LE(wav, i, 2)));
  }
  return r;
}

void ExpectHeader(const std::string& wav, size_t samples) {
  ASSERT_EQ(wav.size(), 44 + 2 * samples);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(LE(wav, 4, 4), 2 * samples + 36);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LE(wav, 16, 4), 16u);
  EXPECT_EQ(LE(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(LE(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(LE(wav, 24, 4), 22050u);
  EXPECT_EQ(LE(wav, 28, 4), 44100u);
  EXPECT_EQ(LE(wav, 32, 2), 2u);
  EXPECT_EQ(LE(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(LE(wav, 40, 4), 2 * samples);
}

TEST(SoundWav, HeaderAndHalfToEvenScaling) {
  // Peak 1, gain 0.5: 0.5 -> 8191.75, -1 -> -16383.5 (tie to even), 0.25 -> 4095.875.
  const std::string wav = SamplesToWav({0, 0.5, -1, 0.25}, 0.5);
  ExpectHeader(wav, 4);
  EXPECT_EQ(WavSamples(wav), (std::vector<int>{0, 8192, -16384, 4096}));
  // Normalised to the peak, whatever the level of the input.
  EXPECT_EQ(WavSamples(SamplesToWav({0.001, -0.004}, 1)), (std::vector<int>{8192, -32767}));
  // sample * gain * 32767 / peak in that order: near a tie, gain * 32767 / peak
  // taken first as one factor gives 16384 and -15744 here.
  EXPECT_EQ(WavSamples(SamplesToWav({0.050970110219981983, -0.048979029526553322}, 0.5)),
            (std::vector<int>{16383, -15743}));
}

TEST(SoundWav, SilenceAndEmptyBuffersStayZero) {
  const std::string silent = SamplesToWav(NewSamples(0.01), 0.7);
  ExpectHeader(silent, 220);  // 220.5 samples: the tie goes to even
  for (const int s : WavSamples(silent)) ASSERT_EQ(s, 0);
  // Below the peak floor the samples are not blown up to full scale.
  EXPECT_EQ(WavSamples(SamplesToWav({1e-12, -1e-12}, 1)), (std::vector<int>{0, 0}));
  ExpectHeader(SamplesToWav({}, 1), 0);
}

TEST(SoundSynth, EveryKindHasItsLengthAndPeaksAtItsGain) {
  const struct {
    TSoundKind Kind;
    size_t Samples;
    double Gain;
  } cases[] = {
      {snSkunk, 31421, 0.7}, {snDeal, 20948, 0.55}, {snCard, 3087, 0.6},      {snCut, 7938, 0.5},
      {snPeg, 2646, 0.5},    {snScore, 15435, 0.5}, {snCount, 3528, 0.4},     {snWin, 30870, 0.55},
      {snLose, 28665, 0.5},  {snTurn, 14332, 0.4},  {snPerfect, 114660, 0.7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SoundFileName(c.Kind));
    const std::string wav = SynthesizeSound(c.Kind);
    ExpectHeader(wav, c.Samples);
    int peak = 0;
    for (const int s : WavSamples(wav)) peak = std::max(peak, std::abs(s));
    EXPECT_EQ(peak, std::lround(c.Gain * 32767));
  }
  EXPECT_EQ(SynthesizeSound(snCard).size(), 44u + 2 * 3087);
}

TEST(SoundSynth, SkunkStopsBetween560And635MsAndIgnoresSharedNoise) {
  double gain = 0;
  const TSamples first = SynthSamples(snSkunk, gain);
  Noise();  // the shared generator moves on; the voice has its own
  const TSamples again = SynthSamples(snSkunk, gain);
  EXPECT_EQ(first, again);
  const auto energy = [&](double from, double to) {
    double e = 0;
    for (size_t i = 0; i < first.size(); ++i) {
      const double t = static_cast<double>(i) / 22050;
      if (t >= from && t < to) e += first[i] * first[i];
    }
    return e;
  };
  EXPECT_EQ(energy(0.56, 0.635), 0.0);
  EXPECT_GT(energy(0.45, 0.55), 1.0);
  EXPECT_GT(energy(0.645, 0.75), 1.0);
  EXPECT_GT(energy(0.0, 0.01), 0.0);  // the breath before the voice
  const std::vector<int> pcm = WavSamples(SynthesizeSound(snSkunk));
  for (size_t i = 12348; i <= 14001; ++i) ASSERT_EQ(pcm[i], 0) << i;  // 0.56 s .. 0.635 s
}

// The skunk's voice computed the plain way: every harmonic with its own sin,
// every sample straight from the formulas.
TSamples PlainSkunk() {
  TSamples b(31421, 0.0);
  std::int64_t state = 12345;
  double phi = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double T = static_cast<double>(i) / 22050;
    state = state * 16807 % 2147483647;
    const double n = static_cast<double>(state) / 2147483647 - 0.5;
    if (T >= 0.56 && T < 0.635) continue;
    const double tau = T < 0.56 ? T : T - 0.075;
    double f = tau < 0.1    ? 170 + 100 * tau / 0.1
               : tau < 0.58 ? 270 + 125 * (tau - 0.1)
                            : 330 * std::exp(std::log(125.0 / 330) *
                                             std::pow(std::min((tau - 0.58) / 0.68, 1.0), 0.9));
    f *= 1 + 0.035 * std::min(4 * tau, 1.0) * std::sin(2 * M_PI * 5.3 * tau);
    if (tau > 1) f *= 1 + 0.2 * n * (tau - 1) / 0.35;
    phi += 2 * M_PI * f / 22050;
    const double y = std::clamp((tau - 0.55) / 0.35, 0.0, 1.0);
    const double f1 = 290 - 20 * y, f2 = 2300 - 1450 * y;
    double voice = 0;
    for (int k = 1; k <= 48 && k * f <= 9500; ++k) {
      double w = std::exp(-std::pow((k * f - f1) / 110, 2)) +
                 0.9 * std::exp(-std::pow((k * f - f2) / 320, 2)) + 0.03;
      if (k <= 3) w *= 0.6 + 0.1 * k;
      voice += std::sin(k * phi) * w / std::pow(k, 0.9);
    }
    double a = std::min(4 * (1.425 - T), 1.0) * std::min(tau / 0.03, 1.0) *
               (T < 0.56 ? std::min((0.56 - T) / 0.025, 1.0) : std::min((T - 0.635) / 0.02, 1.0)) *
               (0.8 + 0.5 * std::clamp((tau - 0.55) / 0.15, 0.0, 1.0));
    if (tau > 0.9) a *= 1 - 0.5 * (tau - 0.9) / 0.45;
    b[i] = voice * a + 0.1 * n * a;
    if (T < 0.035) b[i] += 2.4 * n * std::exp(-T / 0.009);
  }
  return b;
}

TEST(SoundSynth, SkunkVoiceFollowsItsFormulasSampleBySample) {
  double gain = 0;
  const TSamples got = SynthSamples(snSkunk, gain);
  const TSamples want = PlainSkunk();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-10) << "sample " << i;
}

// The riffles of a deal draw their loudness from the shared noise before each
// burst, so the whole sound follows from the noise state it starts with.
TEST(SoundSynth, DealIsElevenRifflesThenASnap) {
  const double probe = Noise();
  std::int64_t state = std::llround((probe + 0.5) * 2147483647);
  const auto noise = [&] {
    state = state * 16807 % 2147483647;
    return static_cast<double>(state) / 2147483647 - 0.5;
  };
  TSamples want(20948, 0.0);
  const auto span = [&](double start, double dur, auto&& add) {
    const long s0 = std::lrint(std::nearbyint(start * 22050));
    const long s1 = std::min<long>(s0 + std::lrint(std::nearbyint(dur * 22050)), want.size() - 1);
    for (long i = s0; i <= s1; ++i) add(i, static_cast<double>(i - s0) / 22050);
  };
  const auto burst = [&](double start, double dur, double amp, double decay, double lo, double hi) {
    const double ah = 1 - std::exp(-2 * M_PI * hi / 22050),
                 al = 1 - std::exp(-2 * M_PI * lo / 22050);
    double ph = 0, pl = 0;
    span(start, dur, [&](long i, double t) {
      const double u = noise();
      ph += (u - ph) * ah;
      pl += (u - pl) * al;
      want[i] += (ph - pl) * std::exp(-t / decay) * std::min(t / 0.001, 1.0) * amp * 4;
    });
  };
  double t = 0;
  for (int k = 0; k <= 10; ++k) {
    burst(t, 0.05, 0.55 + 0.3 * noise(), 0.011, 1800, 5500);
    t += 0.05 + 0.006 * k;
  }
  burst(t + 0.02, 0.09, 0.9, 0.016, 500, 3500);
  span(t + 0.02, 0.09, [&](long i, double u) {
    want[i] += std::sin(2 * M_PI * 150 * u) * std::exp(-u / 0.03) * std::min(u / 0.003, 1.0) *
               std::min((0.09 - u) / 0.01, 1.0) * 0.9 * 0.9;
  });
  double gain = 0;
  const TSamples got = SynthSamples(snDeal, gain);
  EXPECT_EQ(gain, 0.55);
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_NEAR(got[i], want[i], 1e-12) << "sample " << i;
}

TEST(SoundSynth, NoiseIsMinstdOverSixtyFourBits) {
  constexpr double M = 2147483647;
  double prev = Noise();
  for (int i = 0; i < 1000; ++i) {
    const double next = Noise();
    const auto state = static_cast<std::int64_t>(std::llround((prev + 0.5) * M));
    ASSERT_DOUBLE_EQ(next, static_cast<double>(state * 16807 % 2147483647) / M - 0.5);
    ASSERT_GE(next, -0.5);
    ASSERT_LT(next, 0.5);
    prev = next;
  }
}

TEST(SoundSynth, ToneMatchesItsFormulaWithinItsSpan) {
  const struct {
    int H;
    double Start, Freq, Dur, Amp, Decay;
  } cases[] = {{3, 0.01, 440, 0.05, 1, 0.02},
               {1, 0, 150, 0.09, 0.9, 0.03},
               {5, 0.02, 1047, 0.2, 0.7, 0.2}};  // runs past the buffer's end
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Freq);
    TSamples b = NewSamples(0.1);
    Tone(b, c.H, c.Start, c.Freq, c.Dur, c.Amp, c.Decay);
    const long s0 = std::lrint(std::nearbyint(c.Start * 22050));  // 220.5 -> 220
    const long s1 = s0 + std::lrint(std::nearbyint(c.Dur * 22050));
    for (long i = 0; i < static_cast<long>(b.size()); ++i) {
      double want = 0;
      if (i >= s0 && i <= s1) {
        const double t = static_cast<double>(i - s0) / 22050;
        double wave = 0;
        for (int j = 1; j <= c.H; ++j) wave += std::sin(2 * M_PI * c.Freq * j * t) / (j * j);
        want = wave * c.Amp * std::exp(-t / c.Decay) * std::min(t / 0.003, 1.0) *
               std::min((c.Dur - t) / 0.01, 1.0);
      }
      ASSERT_NEAR(b[i], want, 1e-9) << "sample " << i;
    }
  }
  TSamples b = NewSamples(0.05);
  Tone(b, 2, 0.2, 440, 0.1, 1, 0.1);  // starts after the end
  NoiseBurst(b, true, 0.2, 0.1, 1, 0.1, 100, 1000);
  EXPECT_EQ(b, NewSamples(0.05));
}

TEST(SoundSynth, NoiseBurstStaysInItsSpanAndPassesNoDc) {
  for (const bool swell : {false, true}) {
    SCOPED_TRACE(swell);
    TSamples b = NewSamples(0.5);
    NoiseBurst(b, swell, 0.1, 0.3, 1, 0.05, 500, 3500);
    const size_t s0 = 2205, s1 = 2205 + 6615;
    double sum = 0, energy = 0;
    for (size_t i = 0; i < b.size(); ++i) {
      if (i <= s0 || i > s1) {  // the first sample has a zero envelope
        ASSERT_EQ(b[i], 0.0) << i;
      }
      sum += b[i];
      energy += b[i] * b[i];
    }
    EXPECT_GT(energy, 0.1);
    EXPECT_LT(std::abs(sum), 0.05 * std::sqrt(energy * b.size()));
  }
}

// A private configuration directory and a PATH of fake players that log their
// arguments and where their output goes and, when asked, wait until released
// (or ended; at most two minutes, so a fault cannot leave them for good).
class SoundPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "pegloft-snd-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    Dir = tmpl + "/";
    for (const char* name : {"XDG_CONFIG_HOME", "PATH"}) {
      const char* v = std::getenv(name);
      Saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("XDG_CONFIG_HOME", (Dir + "cfg").c_str(), 1);
    setenv("PATH", (Dir + "bin").c_str(), 1);
  }
  void TearDown() override {
    Put(Dir + "release.all", "");
    EXPECT_TRUE(WaitRunning(0)) << "players left running";
    for (const auto& [name, value] : Saved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    std::error_code ec;
    fs::remove_all(Dir, ec);
  }
  static void Put(const std::string& path, const std::string& text) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // A player script in Dir/<sub>/ that notes "out <pid> <stdout> <stderr>"
  // (where its output goes), says something on both, then logs
  // "<name> <pid> <argc> <arg1>": a logged player has done all the rest.
  void Player(const std::string& sub, const std::string& name, bool waits = false,
              unsigned mode = 0755) {
    const std::string path = Dir + sub + "/" + name;
    std::string script =
        "#!/bin/sh\necho \"out $$ $(/bin/readlink /proc/$$/fd/1) $(/bin/readlink /proc/$$/fd/2)\" "
        ">> " +
        Dir + "outputs\necho playing; echo trouble >&2\n" + "echo \"" + name + " $$ $# $1\" >> " +
        Dir + "log\n";
    if (waits) {
      script += "i=0\nwhile [ ! -e " + Dir + "release.$$ ] && [ ! -e " + Dir +
                "release.all ] && [ $i -lt 2400 ]; do /bin/sleep 0.05; i=$((i+1)); done\n";
    }
    Put(path, script);
    chmod(path.c_str(), mode);
  }
  std::vector<std::string> LogLines() {
    std::vector<std::string> lines;
    std::istringstream in(Slurp(Dir + "log"));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // Bounded waits for what the players are sure to do; only a fault waits
  // the whole minute, however busy the machine.
  bool WaitRunning(int n, TSoundEffects& fx) {
    for (int i = 0; i < 2400; ++i) {
      if (fx.RunningPlayers() == n) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
  }
  bool WaitRunning(int n) { return WaitRunning(n, Fx); }
  bool WaitLogLines(size_t n) {
    for (int i = 0; i < 2400 && LogLines().size() < n; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return LogLines().size() >= n;
  }
  // The pids of the players started so far (in the order they logged), of
  // those playing a file of that name when one is given.
  std::vector<pid_t> Pids(const std::string& file = "") {
    std::vector<pid_t> pids;
    for (const std::string& line : LogLines()) {
      std::istringstream in(line);
      std::string name, argc, arg;
      pid_t pid = 0;
      in >> name >> pid >> argc >> arg;
      if (file.empty() || arg == SoundFile(file)) pids.push_back(pid);
    }
    return pids;
  }
  // Whether the process still runs: a zombie has ended and only waits to be reaped.
  static bool Running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    const size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
  }
  // Bounded wait for a process the program has ended to be gone.
  static bool WaitEnded(pid_t pid) {
    for (int i = 0; i < 2400 && Running(pid); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    return !Running(pid);
  }
  std::string SoundFile(const std::string& name) { return Dir + "cfg/pegloft/sound/" + name; }

  std::string Dir;
  std::vector<std::pair<std::string, std::optional<std::string>>> Saved;
  TSoundEffects Fx;
};

TEST_F(SoundPlay, PlayerChoiceFollowsNameOrderThenPath) {
  const struct {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Files;  // dir, player name
    std::string Path;
    std::string Want;  // dir/name, or empty
  } cases[] = {
      {"only aplay", {{"a", "aplay"}}, "a", "a/aplay"},
      {"pw-play before aplay", {{"a", "aplay"}, {"b", "pw-play"}}, "a:b", "b/pw-play"},
      {"paplay anywhere wins", {{"a", "pw-play"}, {"b", "paplay"}}, "a:b", "b/paplay"},
      {"first directory wins", {{"a", "aplay"}, {"b", "aplay"}}, "::b:a:", "b/aplay"},
      {"trailing slash", {{"a", "aplay"}}, "a/", "a/aplay"},
      {"nothing installed", {}, "a:b", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::error_code ec;
    fs::remove_all(Dir + "p", ec);
    for (const auto& [dir, name] : c.Files) Player("p/" + dir, name);
    std::string path;
    std::istringstream dirs(c.Path);
    for (std::string d; std::getline(dirs, d, ':');) {
      path += (path.empty() && d.empty() ? "" : ":") + (d.empty() ? "" : Dir + "p/" + d);
    }
    if (c.Path.back() == ':') path += ":";
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(FindPlayer(), c.Want.empty() ? "" : Dir + "p/" + c.Want);
  }
  // Neither a file without execute permission nor a directory is a player.
  Player("q", "paplay", false, 0644);
  fs::create_directories(Dir + "q/pw-play");
  Player("q", "aplay");
  setenv("PATH", (Dir + "q").c_str(), 1);
  EXPECT_EQ(FindPlayer(), Dir + "q/aplay");
  unsetenv("PATH");
  EXPECT_EQ(FindPlayer(), "");
}

TEST_F(SoundPlay, NoPlayerMeansNoFileAndNoProcess) {
  Fx.Play(snCard);
  EXPECT_EQ(Fx.Cached(snCard).size(), 44u + 2 * 3087);  // still synthesised once
  EXPECT_FALSE(fs::exists(Dir + "cfg/pegloft/sound"));
  EXPECT_EQ(Fx.RunningPlayers(), 0);
}

TEST_F(SoundPlay, WritesOncePlaysWithPathAsOnlyArgumentAndRewritesOtherSizes) {
  Player("bin", "pw-play");
  Fx.Play(snCard);
  const std::string file = SoundFile("card.wav");
  ASSERT_TRUE(WaitRunning(0));
  ASSERT_EQ(LogLines().size(), 1u);
  EXPECT_EQ(LogLines()[0].substr(LogLines()[0].find(' ', 8)), " 1 " + file);
  EXPECT_EQ(Slurp(file), Fx.Cached(snCard));
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // Same size on disk: left alone, even if the bytes differ.
  const std::string sameSize(Fx.Cached(snCard).size(), 'x');
  Put(file, sameSize);
  Fx.Play(snCard);
  ASSERT_TRUE(WaitLogLines(2));
  EXPECT_EQ(Slurp(file), sameSize);

  // Another size (another build's recording): replaced before playing.
  Put(file, "RIFF short");
  Fx.Play(snCard);
  ASSERT_TRUE(WaitLogLines(3));
  EXPECT_EQ(Slurp(file), Fx.Cached(snCard));
  EXPECT_FALSE(fs::exists(file + ".tmp"));
}

TEST_F(SoundPlay, LoaderRunsOncePerKindAndEmptyMeansSynthesis) {
  Player("bin", "aplay");
  std::vector<std::string> asked;
  const std::string recording = SamplesToWav({0.1, -0.2, 0.3}, 1);
  Fx.SetLoader([&](const std::string& name) {
    asked.push_back(name);
    if (name == "boom.wav") throw std::runtime_error("bad resource");
    return name == "deal.wav" ? recording : std::string();
  });
  Fx.Play(snDeal);
  Fx.Play(snDeal);
  Fx.Play(snPerfect);
  Fx.Play(snPerfect);
  EXPECT_EQ(asked, (std::vector<std::string>{"deal.wav", "perfect.wav"}));
  EXPECT_EQ(Fx.Cached(snDeal), recording);
  EXPECT_EQ(Fx.Cached(snPerfect).size(), 44u + 2 * 114660);
  ASSERT_TRUE(WaitLogLines(4));
  EXPECT_EQ(Slurp(SoundFile("deal.wav")), recording);
  EXPECT_EQ(Slurp(SoundFile("perfect.wav")), Fx.Cached(snPerfect));
  EXPECT_TRUE(Fx.Cached(snWin).empty());

  // A loader that fails is treated as having no recording.
  EXPECT_TRUE(Fx.PlayBytes(recording, "boom.wav"));
  Fx.Play(static_cast<TSoundKind>(11));  // out of range: ignored
  ASSERT_TRUE(WaitRunning(0));
  EXPECT_EQ(LogLines().size(), 5u);
}

TEST_F(SoundPlay, TwelvePlayersAtOnceThenAFreedSlotIsReused) {
  Player("bin", "paplay", true);
  for (int i = 0; i < 12; ++i) Fx.Play(snPeg);
  ASSERT_TRUE(WaitLogLines(12));
  EXPECT_EQ(Fx.RunningPlayers(), 12);
  EXPECT_FALSE(Fx.PlayBytes(Fx.Cached(snPeg), "peg.wav"));  // the thirteenth is dropped
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(LogLines().size(), 12u);

  std::istringstream first(LogLines()[0]);
  std::string name, pid;
  first >> name >> pid;
  Put(Dir + "release." + pid, "");
  ASSERT_TRUE(WaitRunning(11));
  EXPECT_TRUE(Fx.PlayBytes(Fx.Cached(snPeg), "peg.wav"));
  ASSERT_TRUE(WaitLogLines(13));
  EXPECT_EQ(Fx.RunningPlayers(), 12);
}

TEST_F(SoundPlay, FailuresAreSilentAndLeaveNoSlotTaken) {
  // A player that cannot be executed: the slot stays free.
  Put(Dir + "bin/paplay", "#!/nonexistent/interpreter\n");
  chmod((Dir + "bin/paplay").c_str(), 0755);
  EXPECT_FALSE(Fx.PlayBytes(SynthesizeSound(snCount), "count.wav"));
  EXPECT_EQ(Fx.RunningPlayers(), 0);
  EXPECT_TRUE(fs::exists(SoundFile("count.wav")));

  // A sound folder that cannot be created: nothing is started.
  fs::remove(Dir + "bin/paplay");
  Player("bin", "aplay");
  fs::remove_all(Dir + "cfg/pegloft/sound");
  Put(Dir + "cfg/pegloft/sound", "a file where the folder should be");
  Fx.Play(snTurn);
  EXPECT_FALSE(Fx.PlayBytes(Fx.Cached(snTurn), "turn.wav"));
  EXPECT_EQ(Fx.RunningPlayers(), 0);
  EXPECT_FALSE(fs::exists(Dir + "log"));
}

TEST_F(SoundPlay, ProcessWideEffectsUseTheInstalledLoader) {
  if (!SoundEffects().Cached(snTurn).empty()) GTEST_SKIP() << "the process already has it";
  Player("bin", "aplay");
  EXPECT_FALSE(SoundLoader());
  int calls = 0;
  const std::string recording = SamplesToWav({0.5, 0.25}, 1);
  SetSoundLoader([&](const std::string& name) {
    ++calls;
    return name == "turn.wav" ? recording : std::string();
  });
  ASSERT_TRUE(SoundLoader());
  PlayEffect(snTurn);
  PlayEffect(snTurn);
  EXPECT_EQ(calls, 1);
  ASSERT_TRUE(WaitLogLines(2));
  EXPECT_EQ(Slurp(SoundFile("turn.wav")), recording);
  SetSoundLoader(nullptr);
  for (int i = 0; i < 2400 && SoundEffects().RunningPlayers() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(SoundEffects().RunningPlayers(), 0);
}

TEST(SoundPlayers, TimeLimitIsTwiceTheLengthAndFiveSeconds) {
  EXPECT_EQ(PlayerTimeLimitMs(SynthesizeSound(snPeg)), 2 * 120 + 5000);
  EXPECT_EQ(PlayerTimeLimitMs(SynthesizeSound(snPerfect)), 2 * 5200 + 5000);
  // A header with another byte rate counts; a broken one is taken as 22050 Hz mono.
  std::string stereo = SamplesToWav(TSamples(44100, 0.1), 1);
  stereo.replace(28, 4, std::string("\x10\xb1\x02\x00", 4));  // 176400 bytes a second
  EXPECT_EQ(PlayerTimeLimitMs(stereo), 2 * 500 + 5000);
  EXPECT_EQ(PlayerTimeLimitMs(std::string(44 + 44100, 'x')), 2 * 1000 + 5000);
  EXPECT_EQ(PlayerTimeLimitMs(""), 5000);
}

// A player that never ends is ended once far past its sound's length (by
// the effects' own clock, here a fake one), so its slot serves later sounds;
// a longer sound is given longer.
TEST_F(SoundPlay, HungPlayersAreEndedFarPastTheirSoundsLength) {
  std::int64_t now = 1000;
  Fx.SetClock([&] { return now; });
  Player("bin", "paplay", true);
  Fx.Play(snPerfect);
  for (int i = 0; i < 11; ++i) Fx.Play(snPeg);
  ASSERT_TRUE(WaitLogLines(12));
  const std::vector<pid_t> pegs = Pids("peg.wav");
  ASSERT_EQ(pegs.size(), 11u);
  ASSERT_EQ(Pids("perfect.wav").size(), 1u);
  const pid_t perfect = Pids("perfect.wav")[0];
  EXPECT_EQ(Fx.RunningPlayers(), 12);
  EXPECT_FALSE(Fx.PlayBytes(Fx.Cached(snPeg), "peg.wav")) << "twelve hung players fill every slot";

  now += PlayerTimeLimitMs(Fx.Cached(snPeg)) - 1;
  EXPECT_EQ(Fx.RunningPlayers(), 12);
  now += 1;
  EXPECT_EQ(Fx.RunningPlayers(), 1) << "the short sounds' players are ended";
  for (const pid_t pid : pegs) ASSERT_TRUE(WaitEnded(pid)) << pid;
  EXPECT_TRUE(Running(perfect));
  EXPECT_TRUE(Fx.PlayBytes(Fx.Cached(snPeg), "peg.wav"));
  ASSERT_TRUE(WaitLogLines(13));

  const std::int64_t perfectEnds = 1000 + PlayerTimeLimitMs(Fx.Cached(snPerfect));
  now = perfectEnds - 1;
  EXPECT_EQ(Fx.RunningPlayers(), 1) << "the newest short one ended too, the long one plays on";
  EXPECT_TRUE(Running(perfect));
  now = perfectEnds;
  EXPECT_EQ(Fx.RunningPlayers(), 0);
  EXPECT_TRUE(WaitEnded(perfect));
}

// Players still running when the game quits are ended with it, and no
// player's output reaches the game's own.
TEST_F(SoundPlay, PlayersEndWithTheGameAndTheirOutputGoesNowhere) {
  Player("bin", "pw-play", true);
  std::vector<pid_t> pids;
  {
    TSoundEffects fx;
    for (const TSoundKind kind : {snCard, snCut, snWin}) fx.Play(kind);
    ASSERT_TRUE(WaitLogLines(3));
    pids = Pids();
    EXPECT_EQ(fx.RunningPlayers(), 3);
  }  // the game quits
  for (const pid_t pid : pids) ASSERT_TRUE(WaitEnded(pid)) << pid;

  // The process-wide effects have the same stop for the game's last moment.
  PlayEffect(snCount);
  ASSERT_TRUE(WaitLogLines(4));
  ASSERT_TRUE(WaitRunning(1, SoundEffects()));
  StopSounds();
  EXPECT_EQ(SoundEffects().RunningPlayers(), 0);
  ASSERT_EQ(Pids("count.wav").size(), 1u);
  EXPECT_TRUE(WaitEnded(Pids("count.wav")[0]));

  std::istringstream outputs(Slurp(Dir + "outputs"));
  int seen = 0;
  for (std::string word, pid, out, err; outputs >> word >> pid >> out >> err; ++seen) {
    EXPECT_EQ(out, "/dev/null") << pid;
    EXPECT_EQ(err, "/dev/null") << pid;
  }
  EXPECT_EQ(seen, 4);
}

}  // namespace
}  // namespace pegloft
