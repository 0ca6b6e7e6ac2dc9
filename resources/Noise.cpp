// Gradient noise after the classic reference lattice code, with the table build
// order of this program: six gradient draws per entry, an upward shuffle, and the
// shared crt::rand generator.
#include "resources/Noise.h"

#include <cmath>
#include <ctime>

#include "platform/crt/Random.h"

int g_noiseReady = 0;
int g_noisePermutation[kNoiseTableSize];
float g_noiseGradient1[kNoiseTableSize];
float g_noiseGradient2[kNoiseTableSize][2];
float g_noiseGradient3[kNoiseTableSize][3];

namespace {

constexpr int B = 256;
constexpr int BM = 255;
constexpr int N = 4096;

// The s-curve as the reference code evaluates it: t*t in float, then the product
// with (3 - 2t) in double, rounded to float on storing.
inline float sCurve(float t) { return static_cast<float>((t * t) * (3.0 - 2.0 * t)); }

inline float lerp(float t, float a, float b) { return a + t * (b - a); }

struct Axis {
    int b0;
    int b1;
    float r0;
    float r1;
};

inline Axis setup(float c) {
    Axis a;
    float t = c + N;
    if (t > -2147483648.0f && t < 2147483648.0f) {
        int whole = static_cast<int>(t);  // the integer part, toward zero
        a.b0 = whole & BM;
        a.r0 = t - static_cast<float>(whole);
    } else {
        // Beyond the int range every float is a whole multiple of 256: its own
        // integer part, in cell 0, with no fraction. Infinities and NaN have no
        // integer part; t - t makes the fraction, and so the noise, NaN.
        a.b0 = 0;
        a.r0 = t - t;
    }
    a.b1 = (a.b0 + 1) & BM;
    a.r1 = a.r0 - 1.0f;
    return a;
}

inline void ensureTables() {
    if (!g_noiseReady) noiseSeedRandom();
}

inline float gradientDraw() { return static_cast<float>((crt::rand() % (B + B)) - B) / B; }

inline float at2(const float* q, float rx, float ry) { return rx * q[0] + ry * q[1]; }

inline float at3(const float* q, float rx, float ry, float rz) { return rx * q[0] + ry * q[1] + rz * q[2]; }

inline float noise1At(float x) {
    Axis ax = setup(x);
    float sx = sCurve(ax.r0);
    float u = ax.r0 * g_noiseGradient1[g_noisePermutation[ax.b0]];
    float v = ax.r1 * g_noiseGradient1[g_noisePermutation[ax.b1]];
    return lerp(sx, u, v);
}

inline float noise2At(float x, float y) {
    Axis ax = setup(x);
    Axis ay = setup(y);
    const int* p = g_noisePermutation;
    int i = p[ax.b0];
    int j = p[ax.b1];
    int b00 = p[i + ay.b0];
    int b10 = p[j + ay.b0];
    int b01 = p[i + ay.b1];
    int b11 = p[j + ay.b1];
    float sx = sCurve(ax.r0);
    float sy = sCurve(ay.r0);
    float u = at2(g_noiseGradient2[b00], ax.r0, ay.r0);
    float v = at2(g_noiseGradient2[b10], ax.r1, ay.r0);
    float a = lerp(sx, u, v);
    u = at2(g_noiseGradient2[b01], ax.r0, ay.r1);
    v = at2(g_noiseGradient2[b11], ax.r1, ay.r1);
    float b = lerp(sx, u, v);
    return lerp(sy, a, b);
}

inline float noise3At(float x, float y, float z) {
    Axis ax = setup(x);
    Axis ay = setup(y);
    Axis az = setup(z);
    const int* p = g_noisePermutation;
    int i = p[ax.b0];
    int j = p[ax.b1];
    int b00 = p[i + ay.b0];
    int b10 = p[j + ay.b0];
    int b01 = p[i + ay.b1];
    int b11 = p[j + ay.b1];
    float t = sCurve(ax.r0);
    float sy = sCurve(ay.r0);
    float sz = sCurve(az.r0);
    const float(*g)[3] = g_noiseGradient3;

    float u = at3(g[b00 + az.b0], ax.r0, ay.r0, az.r0);
    float v = at3(g[b10 + az.b0], ax.r1, ay.r0, az.r0);
    float a = lerp(t, u, v);
    u = at3(g[b01 + az.b0], ax.r0, ay.r1, az.r0);
    v = at3(g[b11 + az.b0], ax.r1, ay.r1, az.r0);
    float b = lerp(t, u, v);
    float c = lerp(sy, a, b);

    u = at3(g[b00 + az.b1], ax.r0, ay.r0, az.r1);
    v = at3(g[b10 + az.b1], ax.r1, ay.r0, az.r1);
    a = lerp(t, u, v);
    u = at3(g[b01 + az.b1], ax.r0, ay.r1, az.r1);
    v = at3(g[b11 + az.b1], ax.r1, ay.r1, az.r1);
    b = lerp(t, u, v);
    float d = lerp(sy, a, b);

    return lerp(sz, c, d);
}

}  // namespace

float noise1(const float v[1]) {
    ensureTables();
    return noise1At(v[0]);
}

float noise2(const float v[2]) {
    ensureTables();
    return noise2At(v[0], v[1]);
}

float noise3(const float v[3]) {
    ensureTables();
    return noise3At(v[0], v[1], v[2]);
}

float noise1f(float x) {
    ensureTables();
    return noise1At(x);
}

float noise2f(float x, float y) {
    ensureTables();
    return noise2At(x, y);
}

float noise3f(float x, float y, float z) {
    ensureTables();
    return noise3At(x, y, z);
}

void normalize2(float v[2]) {
    float s = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (s == 0.0f) return;  // every draw gave 256: keep the zero gradient, not NaN
    v[0] = v[0] / s;
    v[1] = v[1] / s;
}

void normalize3(float v[3]) {
    float s = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (s == 0.0f) return;
    v[0] = v[0] / s;
    v[1] = v[1] / s;
    v[2] = v[2] / s;
}

void noiseInit() {
    for (int i = 0; i < B; ++i) {
        g_noisePermutation[i] = i;
        g_noiseGradient1[i] = gradientDraw();
        for (int k = 0; k < 2; ++k) g_noiseGradient2[i][k] = gradientDraw();
        normalize2(g_noiseGradient2[i]);
        for (int k = 0; k < 3; ++k) g_noiseGradient3[i][k] = gradientDraw();
        normalize3(g_noiseGradient3[i]);
    }
    // Upward shuffle: entry i may swap with itself, entries below i may move again.
    for (int i = 0; i < B; ++i) {
        int r = crt::rand() & BM;
        int k = g_noisePermutation[i];
        g_noisePermutation[i] = g_noisePermutation[r];
        g_noisePermutation[r] = k;
    }
    for (int j = 0; j < B + 2; ++j) {
        g_noisePermutation[B + j] = g_noisePermutation[j];
        g_noiseGradient1[B + j] = g_noiseGradient1[j];
        for (int k = 0; k < 2; ++k) g_noiseGradient2[B + j][k] = g_noiseGradient2[j][k];
        for (int k = 0; k < 3; ++k) g_noiseGradient3[B + j][k] = g_noiseGradient3[j][k];
    }
    g_noiseReady = 1;
}

void noiseSeedRandom() {
    std::time_t now = std::time(nullptr);
    crt::srand(static_cast<unsigned int>(now + crt::rand()));
    noiseInit();
}

void noiseSeed(int seed) {
    crt::srand(static_cast<unsigned int>(seed));
    noiseInit();
}
