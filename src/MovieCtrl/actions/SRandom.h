#pragma once
// Random numbers of the action machine: a shift register seeded from the clock, then a noise hash.
#include <cstdint>

namespace movie {

uint32_t NoiseHash(uint32_t x);
// 0 to n - 1 (0 for n < 1); seed is used when the register is not yet seeded.
int32_t RandomNumber(int32_t n, uint32_t seed);

}  // namespace movie
