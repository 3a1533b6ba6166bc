// The synthesiser: plucked tones, band-passed noise and the skunk's voice,
// built sample by sample and packed as 16-bit mono WAV.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "sound/CribSound.h"

namespace pegloft {

namespace {

// Turns a sound kind into WAV bytes by mixing simple sources into one buffer of doubles.
// SynthesizeSound asks SynthSamples for the samples and gain, then SamplesToWav scales them to 16
// bits. SynthSamples sizes the buffer from a table before anything is drawn, and tones and noise
// bursts add themselves to it, so overlapping parts mix and whatever runs past the end is cut off.
// Bursts draw from one shared noise state, so their exact samples depend on what was synthesised
// before; the skunk writes its samples directly and keeps a private generator.
constexpr double Pi2 = 2 * std::numbers::pi;
constexpr std::int64_t NoiseModulus = 2147483647;

// Process-wide noise state, part of the sound cache's state.
std::int64_t NoiseState = 987654321;

// Ties go to the even sample under the default rounding mode: 0.05 s is 1102.5 samples and becomes
// 1102.
long Sample(double seconds) { return std::lrint(std::nearbyint(seconds * SampleRate)); }

// The state must start between 1 and NoiseModulus - 1, since zero would stay zero for good. The
// product stays below 2^46, so 64 bits hold it.
double NextNoise(std::int64_t& state) {
  state = state * 16807 % NoiseModulus;
  return static_cast<double>(state) / NoiseModulus - 0.5;
}

// Samples [s0, s1] of a span starting at start, dur long, clipped to the
// buffer; false when nothing of it lies inside.
bool Span(const TSamples& buffer, double start, double dur, long& s0, long& s1) {
  s0 = Sample(start);
  // s1 is inclusive, so an unclipped span covers Sample(dur) + 1 samples. An empty buffer gives s1
  // = -1 and therefore false.
  s1 = std::min(s0 + Sample(dur), static_cast<long>(buffer.size()) - 1);
  return s0 >= 0 && s0 <= s1;
}

void PutLE(std::string& out, std::uint32_t v, int bytes) {
  // Lowest byte first, as WAV requires: 22050 in four bytes is 22 56 00 00 in hex.
  for (int b = 0; b < bytes; ++b) out += static_cast<char>((v >> (8 * b)) & 0xFF);
}

struct TToneArgs {
  int Harmonics;
  double Start, Freq, Dur, Amp, Decay;
};

void Tones(TSamples& b, std::initializer_list<TToneArgs> tones) {
  for (const auto& t : tones) Tone(b, t.Harmonics, t.Start, t.Freq, t.Dur, t.Amp, t.Decay);
}

void Deal(TSamples& b) {
  double t = 0;
  // The gaps widen from 50 ms to 110 ms, so t ends at 0.55 + 0.33 = 0.88 and the closing snap
  // starts at 0.90, inside the 0.95 s buffer.
  for (int k = 0; k <= 10; ++k) {
    const double amp = 0.55 + 0.3 * Noise();
    NoiseBurst(b, false, t, 0.05, amp, 0.011, 1800, 5500);
    t += 0.05 + 0.006 * k;
  }
  CardSnap(b, t + 0.02, 0.9);
}

void Perfect(TSamples& b) {
  Tones(b, {{5, 0, 523, 0.45, 0.6, 0.14},
            {5, 0.2, 659, 0.45, 0.6, 0.14},
            {5, 0.4, 784, 0.45, 0.6, 0.14},
            {5, 0.6, 1047, 0.6, 0.7, 0.2}});
  const struct {
    double Freq, Amp;
  } chord[] = {{262, 0.35}, {392, 0.3}, {523, 0.35}, {659, 0.3}, {784, 0.3}, {1047, 0.35}};
  // The chord rings from 0.95 s to 4.55 s, beneath the nine bursts that follow.
  for (const auto& c : chord) Tone(b, 4, 0.95, c.Freq, 3.6, c.Amp, 1.1);
  const double times[] = {1.05, 1.45, 1.8, 2.15, 2.5, 2.9, 3.25, 3.6, 3.95};
  for (int i = 0; i < 9; ++i) {
    const double ti = times[i];
    NoiseBurst(b, false, ti, 0.3, 0.9, 0.06, 2200, 9000);
    Tone(b, 1, ti, 1800 + 220 * (i % 4), 0.25, 0.25, 0.05);
    Tone(b, 1, ti + 0.07, 2600 + 160 * (i % 3), 0.18, 0.18, 0.04);
  }
}

// The skunk's "voice": a voiced syllable with a breathy start, a 75 ms stop
// and a falling, rasping tail.
constexpr double SkunkLength = 1.425;
constexpr double StopStart = 0.56;
constexpr double StopEnd = 0.635;

double Clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

double SkunkPitch(double tau, double n) {
  double f;
  // The pieces meet without a jump: 170 to 270 Hz at 0.1, up to 330 at 0.58, then down to 125 at
  // 1.26, where the min holds it.
  if (tau < 0.1) {
    f = 170 + 100 * tau / 0.1;
  } else if (tau < 0.58) {
    f = 270 + 125 * (tau - 0.1);
  } else {
    const double x = std::min((tau - 0.58) / 0.68, 1.0);
    f = 330 * std::exp(-0.9707789171582248 * std::pow(x, 0.9));  // ln(125/330)
  }
  // A 5.3 Hz vibrato that reaches its full depth of 3.5% at tau 0.25.
  f *= 1 + 0.035 * std::min(4 * tau, 1.0) * std::sin(Pi2 * 5.3 * tau);
  if (tau > 1) f *= 1 + 0.2 * n * (tau - 1) / 0.35;
  return f;
}

// Harmonics weighted by two formants that glide from "ee" towards "uh".
double SkunkVoice(double tau, double f, double phi) {
  static const auto rolloff = [] {
    std::array<double, 49> r{};
    for (int k = 1; k <= 48; ++k) r[k] = std::pow(k, -0.9);
    return r;
  }();
  const double y = Clamp01((tau - 0.55) / 0.35);
  const double f1 = 290 - 20 * y;
  const double f2 = 2300 - 1450 * y;
  // sin(k phi) by the recurrence sin((k+1)p) = 2 cos p sin(kp) - sin((k-1)p).
  const double s1 = std::sin(phi);
  const double c2 = 2 * std::cos(phi);
  double prev = 0;
  double cur = s1;
  double voice = 0;
  // The 9500 Hz limit keeps harmonics below half the sample rate, 11025 Hz, where they would
  // alias. At 330 Hz the loop stops after k = 28.
  for (int k = 1; k <= 48 && k * f <= 9500; ++k) {
    const double d1 = (k * f - f1) / 110;
    const double d2 = (k * f - f2) / 320;
    double w = std::exp(-d1 * d1) + 0.9 * std::exp(-d2 * d2) + 0.03;
    if (k <= 3) w *= 0.6 + 0.1 * k;
    voice += cur * w * rolloff[k];
    const double next = c2 * cur - prev;
    prev = cur;
    cur = next;
  }
  return voice;
}

double SkunkLoudness(double t, double tau) {
  // Fades out over the 25 ms before the stop and in over the 20 ms after it, which avoids clicks.
  // Times inside the stop would give a negative gate, so the caller skips them.
  const double gate =
      t < StopStart ? std::min((StopStart - t) / 0.025, 1.0) : std::min((t - StopEnd) / 0.02, 1.0);
  double a = std::min(4 * (SkunkLength - t), 1.0) * std::min(tau / 0.03, 1.0) * gate *
             (0.8 + 0.5 * Clamp01((tau - 0.55) / 0.15));
  if (tau > 0.9) a *= 1 - 0.5 * (tau - 0.9) / 0.45;
  return a;
}

void Skunk(TSamples& b) {
  std::int64_t state = 12345;  // its own generator, not the shared one
  double phi = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    // Drawn before the stop is skipped, so the noise value at a sample depends only on its index.
    const double n = NextNoise(state);
    if (t >= StopStart && t < StopEnd) continue;
    const double tau = t < StopStart ? t : t - (StopEnd - StopStart);
    const double f = SkunkPitch(tau, n);
    // The phase is accumulated because the pitch changes with each sample; computing it as f times
    // t would make the wave jump.
    phi += Pi2 * f / SampleRate;
    const double a = SkunkLoudness(t, tau);
    double s = SkunkVoice(tau, f, phi) * a + 0.1 * n * a;
    if (t < 0.035) s += 2.4 * n * std::exp(-t / 0.009);
    b[i] = s;
  }
}

}  // namespace

TSamples NewSamples(double seconds) {
  // A negative length becomes an empty buffer instead of wrapping to a huge size.
  return TSamples(static_cast<size_t>(std::max(Sample(seconds), 0L)), 0.0);
}

double Noise() { return NextNoise(NoiseState); }

void Tone(TSamples& buffer, int harmonics, double start, double freq, double dur, double amp,
          double decay) {
  long s0, s1;
  if (!Span(buffer, start, dur, s0, s1)) return;
  for (long i = s0; i <= s1; ++i) {
    const double t = static_cast<double>(i - s0) / SampleRate;
    // Exponential decay with a 3 ms attack and a 10 ms release, so a tone starts at zero and ends
    // near it.
    const double env =
        std::exp(-t / decay) * std::min(t / 0.003, 1.0) * std::min((dur - t) / 0.01, 1.0);
    // sin(j x) for j = 1.. by the Chebyshev recurrence: one sin and one cos.
    const double x = Pi2 * freq * t;
    const double c2 = 2 * std::cos(x);
    double prev = 0;
    double cur = std::sin(x);
    double wave = 0;
    for (int j = 1; j <= harmonics; ++j) {
      // Harmonic j is weighted by 1/j², giving 1, 1/4, 1/9 and so on.
      wave += cur / (static_cast<double>(j) * j);
      const double next = c2 * cur - prev;
      prev = cur;
      cur = next;
    }
    buffer[i] += wave * env * amp;
  }
}

void NoiseBurst(TSamples& buffer, bool swell, double start, double dur, double amp, double decay,
                double low, double high) {
  long s0, s1;
  if (!Span(buffer, start, dur, s0, s1)) return;
  // Coefficients of two one-pole low-pass filters; subtracting the low one's output from the high
  // one's leaves roughly the band between. For 1800 and 5500 Hz they are about 0.40 and 0.79.
  const double ah = 1 - std::exp(-Pi2 * high / SampleRate);
  const double al = 1 - std::exp(-Pi2 * low / SampleRate);
  double ph = 0;
  double pl = 0;
  for (long i = s0; i <= s1; ++i) {
    const double t = static_cast<double>(i - s0) / SampleRate;
    const double u = Noise();
    ph += (u - ph) * ah;
    pl += (u - pl) * al;
    double env;
    if (swell) {
      // The swell rises from zero to its peak at dur / 2 and falls back. It ignores decay, which
      // is why snCut can pass 0.
      const double s = std::sin(std::numbers::pi * t / dur);
      env = s * s;
    } else {
      env = std::exp(-t / decay) * std::min(t / 0.001, 1.0);
    }
    buffer[i] += (ph - pl) * env * amp * 4;
  }
}

void CardSnap(TSamples& buffer, double start, double amp) {
  NoiseBurst(buffer, false, start, 0.09, amp, 0.016, 500, 3500);
  Tone(buffer, 1, start, 150, 0.09, amp * 0.9, 0.03);
}

std::string SamplesToWav(const TSamples& buffer, double gain) {
  double peak = 0;
  for (const double s : buffer) peak = std::max(peak, std::abs(s));
  // Keeps a silent or empty buffer from dividing by zero below.
  if (peak < 1e-9) peak = 1;
  const std::uint32_t dataLen = static_cast<std::uint32_t>(buffer.size() * 2);
  std::string out;
  out.reserve(44 + dataLen);
  out += "RIFF";
  // The RIFF size leaves out its own first 8 bytes of the 44-byte header. A 0.14 s sound has 3087
  // samples, so 6174 data bytes and a size of 6210.
  PutLE(out, dataLen + 36, 4);
  out += "WAVEfmt ";
  PutLE(out, 16, 4);
  PutLE(out, 1, 2);  // PCM
  PutLE(out, 1, 2);  // mono
  PutLE(out, SampleRate, 4);
  PutLE(out, SampleRate * 2, 4);
  PutLE(out, 2, 2);
  PutLE(out, 16, 2);
  out += "data";
  PutLE(out, dataLen, 4);
  for (const double s : buffer) {
    // Left to right: folding gain * 32767 / peak into one factor first
    // rounds some ties the other way.
    const double v = std::clamp(std::nearbyint(s * gain * 32767 / peak), -32768.0, 32767.0);
    // Going through int16_t keeps the two's complement bits, so -1 is written as FF FF.
    PutLE(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(v)), 2);
  }
  return out;
}

TSamples SynthSamples(TSoundKind kind, double& gain) {
  // Length and gain of each kind, in TSoundKind order.
  static constexpr struct {
    // Length must cover the last part of the sound or its tail is clipped: snLose's final tone
    // ends at 0.75 + 0.5 = 1.25 s, within 1.3.
    double Length, Gain;
  } shape[SoundKindCount] = {
      {SkunkLength, 0.7}, {0.95, 0.55}, {0.14, 0.6}, {0.36, 0.5}, {0.12, 0.5}, {0.7, 0.5},
      {0.16, 0.4},        {1.4, 0.55},  {1.3, 0.5},  {0.65, 0.4}, {5.2, 0.7},
  };
  gain = 1;
  // An unknown kind yields no samples and gain 1, which SynthesizeSound turns into a bare 44-byte
  // header.
  if (kind < 0 || kind >= SoundKindCount) return {};
  TSamples b = NewSamples(shape[kind].Length);
  gain = shape[kind].Gain;
  switch (kind) {
    case snSkunk:
      Skunk(b);
      break;
    case snDeal:
      Deal(b);
      break;
    case snCard:
      CardSnap(b, 0, 1);
      break;
    case snCut:
      // The swell runs to 0.2 s and the snap enters at 0.19, so the two overlap slightly.
      NoiseBurst(b, true, 0, 0.2, 0.5, 0, 700, 3200);
      CardSnap(b, 0.19, 0.8);
      break;
    case snPeg:
      Tone(b, 2, 0, 1050, 0.1, 0.8, 0.014);
      NoiseBurst(b, false, 0, 0.02, 0.5, 0.004, 1200, 6000);
      break;
    case snScore:
      Tones(b, {{3, 0, 988, 0.5, 0.7, 0.11}, {3, 0.09, 1319, 0.6, 0.7, 0.15}});
      break;
    case snCount:
      Tone(b, 2, 0, 784, 0.15, 0.8, 0.05);
      break;
    case snWin:
      Tones(b, {{3, 0, 523, 0.5, 0.6, 0.18},
                {3, 0.13, 659, 0.5, 0.6, 0.18},
                {3, 0.26, 784, 0.5, 0.6, 0.18},
                {3, 0.39, 1047, 1, 0.7, 0.35}});
      break;
    case snLose:
      Tones(b, {{2, 0, 392, 0.4, 0.7, 0.2},
                {2, 0.25, 370, 0.4, 0.7, 0.2},
                {2, 0.5, 349, 0.4, 0.7, 0.2},
                {2, 0.75, 311, 0.5, 0.7, 0.3}});
      break;
    case snTurn:
      Tones(b, {{3, 0, 988, 0.4, 0.7, 0.09}, {3, 0.15, 784, 0.5, 0.7, 0.12}});
      break;
    case snPerfect:
      Perfect(b);
      break;
  }
  return b;
}

std::string SynthesizeSound(TSoundKind kind) {
  double gain = 1;
  // Must run before SamplesToWav, because it fills in gain through the reference.
  const TSamples b = SynthSamples(kind, gain);
  return SamplesToWav(b, gain);
}

}  // namespace pegloft
