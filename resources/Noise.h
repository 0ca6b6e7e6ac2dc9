// Lattice gradient noise in one, two and three dimensions (B = 256 lattice cells,
// coordinates offset by N = 4096, s-curve 3t^2 - 2t^3). The tables are drawn from
// the program's shared generator (crt::rand) on first use, seeded from the calendar
// time, so the noise and every later draw of the generator differ from run to run.
// Defined for coordinates above -4096. Single-threaded.
#pragma once

constexpr int kNoiseTableSize = 514;  // 2B + 2 entries: B, then B + 2 repeated

extern int g_noiseReady;  // 0 until noiseInit has run
extern int g_noisePermutation[kNoiseTableSize];
extern float g_noiseGradient1[kNoiseTableSize];
extern float g_noiseGradient2[kNoiseTableSize][2];
extern float g_noiseGradient3[kNoiseTableSize][3];

// Each builds the tables with noiseSeedRandom first when g_noiseReady is 0.
// Coordinates too large for an int are whole numbers and so lattice points;
// an infinite or NaN coordinate gives NaN.
float noise1(const float v[1]);
float noise2(const float v[2]);
float noise3(const float v[3]);
float noise1f(float x);
float noise2f(float x, float y);
float noise3f(float x, float y, float z);

// Builds the tables from the shared generator: 1792 draws in a fixed order.
void noiseInit();
// srand(time(NULL) + rand()), then noiseInit.
void noiseSeedRandom();
// srand(seed), then noiseInit.
void noiseSeed(int seed);

// In place: the components divided by the vector's length. A zero vector stays
// zero (it has no direction to keep).
void normalize2(float v[2]);
void normalize3(float v[3]);
