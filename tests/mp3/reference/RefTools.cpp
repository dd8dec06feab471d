/*
 * Builds the test material for the reference comparison: deterministic 16-bit PCM test signals, a
 * minimal PCM WAV file, whole-file reads, shell command runs and temporary work folders.
 * MakeSignal draws its noise from a seeded xorshift generator, so one seed gives the same samples
 * on every platform, and rounds each sample through ToS16 with clamping. WriteWav writes a 44-byte
 * header and then the samples, little-endian. Run, HaveProgram and RemoveTree all go through
 * std::system. RemoveTree deletes only paths that hold the "/mp3ref-" marker which MakeTempDir
 * puts in every folder name.
 */
#include "RefTools.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace mp3test {
namespace {

const double kPi = 3.14159265358979323846;

// Small deterministic generator (the standard distributions differ between libraries).
struct Rng {
  uint64_t s;
  // Multiplying by an odd constant and adding an offset spreads small seeds apart; seed 0 starts
  // at 0x1234567, not at the all-zero state xorshift can never leave.
  explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x1234567ull) {}
  uint64_t Next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  // Keeps the top 53 bits, scales them by 2^-53 into [0, 1), then maps that onto [-1, 1).
  double Uniform() { return double(Next() >> 11) * (1.0 / 9007199254740992.0) * 2.0 - 1.0; }
  // Sum of four uniforms: close enough to Gaussian for a test signal, bounded by 4.
  double Gauss() { return (Uniform() + Uniform() + Uniform() + Uniform()) * 0.8660254; }
};

int16_t ToS16(double v) {
  // Rounds half up to the nearest step of 2^-15, e.g. 0.7071 gives 23170.25 + 0.5, floored to
  // 23170; values at or above full scale clamp to 32767.
  double x = std::floor(v * 32768.0 + 0.5);
  if (x > 32767) x = 32767;
  if (x < -32768) x = -32768;
  return int16_t(x);
}

void Put16(FILE* f, unsigned v) {
  const uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  fwrite(b, 1, 2, f);
}
void Put32(FILE* f, uint32_t v) {
  const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  fwrite(b, 1, 4, f);
}

}  // namespace

std::vector<int16_t> MakeSignal(Signal s, int rate, int channels, double seconds, uint32_t seed) {
  // Truncates to whole sample frames: 1.5 s at 44100 Hz gives 66150.
  const size_t n = size_t(seconds * rate);
  std::vector<int16_t> out(n * size_t(channels));
  Rng rng(seed + 1);
  const double amp = 0.7071;  // -3 dBFS
  const double nyq = rate * 0.5;
  double pink[2][7] = {};
  double envelope = 0, phase[2] = {0, 0};
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    for (int c = 0; c < channels; ++c) {
      double v = 0;
      switch (s) {
        case Signal::kSweep: {
          // Exponential sweep from 30 Hz to 0.9 x Nyquist; the right channel sweeps down.
          const double f0 = 30, f1 = nyq * 0.9;
          // u runs from 0 to 1 on the left and from 1 to 0 on the right; phase is accumulated per
          // channel, so the changing frequency never makes the waveform jump.
          const double u = (c == 0 ? t : seconds - t) / seconds;
          const double f = f0 * std::pow(f1 / f0, u);
          phase[c] += 2 * kPi * f / rate;
          v = amp * 0.9 * std::sin(phase[c]);
          break;
        }
        case Signal::kWhite: {
          const double common = rng.Gauss();
          // The right channel is 70% the left's noise and 30% its own, so the two channels stay
          // correlated.
          v = amp * 0.35 * (c == 0 ? common : 0.7 * common + 0.3 * rng.Gauss());
          break;
        }
        case Signal::kPink: {
          // Filtered white noise with a 1/f slope (sum of first-order sections).
          const double w = rng.Gauss() * 0.12;
          double* b = pink[c];
          b[0] = 0.99886 * b[0] + w * 0.0555179;
          b[1] = 0.99332 * b[1] + w * 0.0750759;
          b[2] = 0.96900 * b[2] + w * 0.1538520;
          b[3] = 0.86650 * b[3] + w * 0.3104856;
          b[4] = 0.55000 * b[4] + w * 0.5329522;
          b[5] = -0.7616 * b[5] - w * 0.0168980;
          v = (b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362) * amp * 0.9;
          // b[6] is added before it is updated, so it contributes the previous sample's term.
          b[6] = w * 0.115926;
          break;
        }
        case Signal::kTransients: {
          // Silence broken by clicks, short noise bursts and struck tones every 93 ms.
          const size_t period = size_t(rate * 0.093);
          const size_t k = i % period, which = (i / period) % 3;
          // Channel 0 runs first in each sample, so channel 1 reuses the envelope it computed.
          if (c == 0) envelope = std::exp(-double(k) / (rate * 0.004));
          if (which == 0) {
            v = k == 0 ? amp * (c ? -0.8 : 0.9) : 0.0;
          } else if (which == 1) {
            v = k < size_t(rate * 0.005) ? amp * 0.6 * rng.Uniform() : 0.0;
          } else {
            v = amp * 0.8 * envelope * std::sin(2 * kPi * (c ? 2100.0 : 1700.0) * double(k) / rate);
          }
          break;
        }
        case Signal::kMix: {
          // Chords with vibrato and a noise bed, slowly panned.
          const double pan = 0.5 + 0.4 * std::sin(2 * kPi * 0.7 * t);
          const double g = channels == 2 ? (c ? pan : 1 - pan) * 1.4 : 1.0;
          const double f[4] = {220.0, 277.18, 329.63, 440.0 * (1 + 0.003 * std::sin(2 * kPi * 5 * t))};
          for (int k = 0; k < 4; ++k) {
            // Third harmonics at or above Nyquist are left out.
            if (f[k] * 3 < nyq) v += 0.12 * std::sin(2 * kPi * f[k] * 3 * t + k);
            v += 0.25 * std::sin(2 * kPi * f[k] * t + k * 0.5);
          }
          v = amp * 0.55 * (v * g + 0.05 * rng.Gauss());
          break;
        }
        case Signal::kFullScale: {
          // A loud low tone that the encoder's output overshoots: clips in both decoders.
          const double x = std::sin(2 * kPi * 110.0 * t + c);
          v = std::tanh(4 * x) * 1.02;
          break;
        }
        case Signal::kSilenceClicks: {
          // Left channel only: one click every third of a second, 100 samples into each stretch.
          v = (i % size_t(rate / 3) == 100 && c == 0) ? 0.5 : 0.0;
          break;
        }
      }
      out[i * size_t(channels) + size_t(c)] = ToS16(v);
    }
  }
  return out;
}

bool WriteWav(const std::string& path, const std::vector<int16_t>& pcm, int rate, int channels) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  const uint32_t bytes = uint32_t(pcm.size() * 2);
  fwrite("RIFF", 1, 4, f);
  // The RIFF size counts everything after this field: 36 header bytes plus the data.
  Put32(f, 36 + bytes);
  fwrite("WAVEfmt ", 1, 8, f);
  // fmt chunk: 16 bytes long, format 1 (integer PCM), then byte rate, block align and 16 bits per
  // sample.
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, unsigned(channels));
  Put32(f, uint32_t(rate));
  Put32(f, uint32_t(rate * channels * 2));
  Put16(f, unsigned(channels * 2));
  Put16(f, 16);
  fwrite("data", 1, 4, f);
  Put32(f, bytes);
  for (int16_t v : pcm) Put16(f, uint16_t(v));
  return fclose(f) == 0;
}

bool ReadFile(const std::string& path, std::vector<uint8_t>* out) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out->clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof(buf), f)) > 0) out->insert(out->end(), buf, buf + n);
  fclose(f);
  return true;
}

bool Run(const std::string& command) {
  // Any nonzero status counts as failure, including a shell that could not run the command.
  const int rc = std::system(command.c_str());
  return rc == 0;
}

bool HaveProgram(const char* name) {
  // The shell's command -v exits 0 only when it finds the program; all output is discarded.
  return Run(std::string("command -v ") + name + " >/dev/null 2>&1");
}

std::string MakeTempDir(const char* tag) {
  const char* base = std::getenv("TMPDIR");
  // Falls back to /tmp when TMPDIR is unset or empty; mkdtemp replaces the six X's in place.
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/mp3ref-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) return std::string();
  return std::string(buf.data());
}

void RemoveTree(const std::string& dir) {
  // Refuses empty paths and any path without the marker, so rm -rf only reaches folders that
  // MakeTempDir named.
  if (dir.empty() || dir.find("/mp3ref-") == std::string::npos) return;
  Run("rm -rf '" + dir + "'");
}

}  // namespace mp3test
