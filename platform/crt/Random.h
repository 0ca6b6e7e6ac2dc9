// The program's own pseudo-random generator. Particle systems, the noise tables and
// several effects depend on its exact sequence and on its range 0..32767, which must
// not change with the C library of the host; it lives in its own namespace so that
// the C library's rand/srand stay untouched for every other library in the process.
#pragma once

namespace crt {

constexpr int kRandMax = 0x7FFF;

// Advances the shared seed (seed = seed * 214013 + 2531011, modulo 2^32) and
// returns (seed >> 16) & 0x7FFF. The seed is 1 until srand is called.
int rand();

// Sets the shared seed; the next rand() continues from it.
void srand(unsigned int seed);

}  // namespace crt
