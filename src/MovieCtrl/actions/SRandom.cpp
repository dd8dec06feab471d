// The process-wide random register.
#include "MovieCtrl/actions/SRandom.h"

#include <atomic>

namespace movie {

namespace {
// The shift register is shared by every caller; 0 means it is not yet seeded, so the first call
// takes its seed.
std::atomic<uint32_t> g_lfsr{0};
const uint32_t kTaps = 0xA3000000u;
}  // namespace

uint32_t NoiseHash(uint32_t x) {
  auto sar = [](uint32_t v, int n) { return static_cast<uint32_t>(static_cast<int32_t>(v) >> n); };
  uint32_t a = ((x << 13) ^ x) - sar(x, 21);
  uint32_t b = (((a * a * 15731u + 789221u) * a - 771171059u) & 0x7FFFFFFFu) + a;
  return ((b << 13) ^ b) - sar(b, 21);
}

int32_t RandomNumber(int32_t n, uint32_t seed) {
  uint32_t v = g_lfsr.load();
  if (v == 0) v = seed & 0x7FFFFFFFu;
  if (v == 0) v = 1;  // a register of 0 would never move
  // One right shift, with the tap mask XORed in when the bit shifted out was 1.
  v = (v & 1) ? (v >> 1) ^ kTaps : v >> 1;
  g_lfsr.store(v);
  uint32_t h = NoiseHash(v * 71u);
  // The register has already moved, so an n below 1 still uses up a step.
  if (n < 1) return 0;
  return static_cast<int32_t>((h & 0x7FFFFFFFu) % static_cast<uint32_t>(n));
}

}  // namespace movie
