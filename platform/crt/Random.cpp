// The shared linear congruential generator; see Random.h.
#include "platform/crt/Random.h"

namespace crt {

namespace {
unsigned int g_randSeed = 1;  // one sequence for the whole program (single thread)
}

int rand() {
    g_randSeed = g_randSeed * 214013u + 2531011u;
    return static_cast<int>((g_randSeed >> 16) & 0x7FFFu);
}

void srand(unsigned int seed) { g_randSeed = seed; }

}  // namespace crt
