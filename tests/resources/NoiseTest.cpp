// Gradient noise: the table build (draw order, shuffle, repetition, draw count),
// first-use seeding from the clock, lattice zeros, continuity, and the evaluation
// order of noise1/2/3 against the lattice formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "platform/crt/Random.h"
#include "resources/Noise.h"

namespace {

// The shared generator's recurrence, written out independently.
struct ReferenceRandom {
    unsigned int seed;
    int next() {
        seed = seed * 214013u + 2531011u;
        return static_cast<int>((seed >> 16) & 0x7FFFu);
    }
};

struct ReferenceTables {
    int p[514];
    float g1[514];
    float g2[514][2];
    float g3[514][3];
    unsigned int seedAfter;
};

float draw(ReferenceRandom& r) { return static_cast<float>(r.next() % 512 - 256) / 256.0f; }

ReferenceTables buildReference(unsigned int seed) {
    ReferenceTables t;
    ReferenceRandom r{seed};
    for (int i = 0; i < 256; ++i) {
        t.p[i] = i;
        t.g1[i] = draw(r);
        float a = draw(r), b = draw(r);
        float l2 = std::sqrt(a * a + b * b);
        t.g2[i][0] = l2 == 0 ? 0 : a / l2;
        t.g2[i][1] = l2 == 0 ? 0 : b / l2;
        float x = draw(r), y = draw(r), z = draw(r);
        float l3 = std::sqrt(x * x + y * y + z * z);
        t.g3[i][0] = l3 == 0 ? 0 : x / l3;
        t.g3[i][1] = l3 == 0 ? 0 : y / l3;
        t.g3[i][2] = l3 == 0 ? 0 : z / l3;
    }
    for (int i = 0; i < 256; ++i) {
        int j = r.next() & 255;
        int k = t.p[i];
        t.p[i] = t.p[j];
        t.p[j] = k;
    }
    for (int j = 0; j < 258; ++j) {
        t.p[256 + j] = t.p[j];
        t.g1[256 + j] = t.g1[j];
        for (int k = 0; k < 2; ++k) t.g2[256 + j][k] = t.g2[j][k];
        for (int k = 0; k < 3; ++k) t.g3[256 + j][k] = t.g3[j][k];
    }
    t.seedAfter = r.seed;
    return t;
}

bool tablesMatch(const ReferenceTables& t) {
    for (int i = 0; i < 514; ++i) {
        if (t.p[i] != g_noisePermutation[i] || t.g1[i] != g_noiseGradient1[i]) return false;
        for (int k = 0; k < 2; ++k)
            if (t.g2[i][k] != g_noiseGradient2[i][k]) return false;
        for (int k = 0; k < 3; ++k)
            if (t.g3[i][k] != g_noiseGradient3[i][k]) return false;
    }
    return true;
}

// The lattice formulas, evaluated on the live tables.
struct Lattice {
    int b0, b1;
    float r0, r1;
};
Lattice lattice(float c) {
    float t = c + 4096;
    int i = static_cast<int>(t);
    return {i & 255, ((i & 255) + 1) & 255, t - i, t - i - 1};
}
float sCurve(float r) { return static_cast<float>(r * r * (3.0 - 2.0 * r)); }
float lerp(float s, float a, float b) { return a + s * (b - a); }

float referenceNoise3(float x, float y, float z) {
    const int* P = g_noisePermutation;
    Lattice X = lattice(x), Y = lattice(y), Z = lattice(z);
    int i = P[X.b0], j = P[X.b1];
    int b00 = P[i + Y.b0], b10 = P[j + Y.b0], b01 = P[i + Y.b1], b11 = P[j + Y.b1];
    auto at = [](int k, float rx, float ry, float rz) {
        const float* G = g_noiseGradient3[k];
        return rx * G[0] + ry * G[1] + rz * G[2];
    };
    float sx = sCurve(X.r0), sy = sCurve(Y.r0), sz = sCurve(Z.r0);
    float c = lerp(sy, lerp(sx, at(b00 + Z.b0, X.r0, Y.r0, Z.r0), at(b10 + Z.b0, X.r1, Y.r0, Z.r0)),
                   lerp(sx, at(b01 + Z.b0, X.r0, Y.r1, Z.r0), at(b11 + Z.b0, X.r1, Y.r1, Z.r0)));
    float d = lerp(sy, lerp(sx, at(b00 + Z.b1, X.r0, Y.r0, Z.r1), at(b10 + Z.b1, X.r1, Y.r0, Z.r1)),
                   lerp(sx, at(b01 + Z.b1, X.r0, Y.r1, Z.r1), at(b11 + Z.b1, X.r1, Y.r1, Z.r1)));
    return lerp(sz, c, d);
}

float referenceNoise2(float x, float y) {
    const int* P = g_noisePermutation;
    Lattice X = lattice(x), Y = lattice(y);
    int i = P[X.b0], j = P[X.b1];
    auto at = [](int k, float rx, float ry) { return rx * g_noiseGradient2[k][0] + ry * g_noiseGradient2[k][1]; };
    float sx = sCurve(X.r0), sy = sCurve(Y.r0);
    float a = lerp(sx, at(P[i + Y.b0], X.r0, Y.r0), at(P[j + Y.b0], X.r1, Y.r0));
    float b = lerp(sx, at(P[i + Y.b1], X.r0, Y.r1), at(P[j + Y.b1], X.r1, Y.r1));
    return lerp(sy, a, b);
}

float referenceNoise1(float x) {
    Lattice X = lattice(x);
    return lerp(sCurve(X.r0), X.r0 * g_noiseGradient1[g_noisePermutation[X.b0]],
                X.r1 * g_noiseGradient1[g_noisePermutation[X.b1]]);
}

}  // namespace

TEST(NoiseTest, TablesArePureFunctionOfTheSeedAndTake1792Draws) {
    for (int seed : {1, 12345, -7}) {
        noiseSeed(seed);
        EXPECT_EQ(1, g_noiseReady);
        ReferenceTables t = buildReference(static_cast<unsigned int>(seed));
        EXPECT_TRUE(tablesMatch(t)) << "seed " << seed;
        // The next draw continues after exactly 1792 draws.
        ReferenceRandom after{t.seedAfter};
        EXPECT_EQ(after.next(), crt::rand()) << "seed " << seed;

        // First gradient from the first draw after seeding.
        ReferenceRandom first{static_cast<unsigned int>(seed)};
        EXPECT_EQ(static_cast<float>(first.next() % 512 - 256) / 256.0f, g_noiseGradient1[0]);

        // A permutation of 0..255, repeated (with two more) in 256..513.
        bool seen[256] = {};
        for (int i = 0; i < 256; ++i) {
            ASSERT_GE(g_noisePermutation[i], 0);
            ASSERT_LT(g_noisePermutation[i], 256);
            seen[g_noisePermutation[i]] = true;
        }
        for (bool s : seen) EXPECT_TRUE(s);
        for (int j = 0; j < 258; ++j) {
            EXPECT_EQ(g_noisePermutation[j], g_noisePermutation[256 + j]);
            EXPECT_EQ(g_noiseGradient3[j][2], g_noiseGradient3[256 + j][2]);
        }
        // Unit gradients (or zero, where every draw gave 256).
        for (int i = 0; i < 256; ++i) {
            float l2 = std::hypot(g_noiseGradient2[i][0], g_noiseGradient2[i][1]);
            float l3 = std::sqrt(g_noiseGradient3[i][0] * g_noiseGradient3[i][0] +
                                 g_noiseGradient3[i][1] * g_noiseGradient3[i][1] +
                                 g_noiseGradient3[i][2] * g_noiseGradient3[i][2]);
            EXPECT_TRUE(std::fabs(l2 - 1) < 1e-6f || l2 == 0) << i;
            EXPECT_TRUE(std::fabs(l3 - 1) < 1e-6f || l3 == 0) << i;
            EXPECT_GE(g_noiseGradient1[i], -1.0f);
            EXPECT_LE(g_noiseGradient1[i], 255.0f / 256.0f);
        }
    }
}

TEST(NoiseTest, ZeroGradientStaysZero) {
    float v2[2] = {0, 0};
    float v3[3] = {0, 0, 0};
    normalize2(v2);
    normalize3(v3);
    EXPECT_EQ(0.0f, v2[0]);
    EXPECT_EQ(0.0f, v2[1]);
    EXPECT_EQ(0.0f, v3[0]);
    EXPECT_EQ(0.0f, v3[2]);
    float w[3] = {3, 0, -4};
    normalize3(w);
    EXPECT_FLOAT_EQ(0.6f, w[0]);
    EXPECT_FLOAT_EQ(-0.8f, w[2]);
}

TEST(NoiseTest, EvaluationFollowsTheLatticeFormulas) {
    noiseSeed(2024);
    const float points[][3] = {{0.5f, 0.25f, 0.75f}, {-3.3f, 7.9f, 0.01f}, {100.125f, -50.5f, 3.999f},
                               {255.5f, 256.5f, -255.5f}, {-4000.2f, 1234.5f, 17.3f}, {0.999f, 0.001f, 0.5f}};
    for (const auto& p : points) {
        EXPECT_EQ(referenceNoise3(p[0], p[1], p[2]), noise3f(p[0], p[1], p[2])) << p[0];
        EXPECT_EQ(noise3f(p[0], p[1], p[2]), noise3(p));
        EXPECT_EQ(referenceNoise2(p[0], p[1]), noise2f(p[0], p[1])) << p[0];
        EXPECT_EQ(noise2f(p[0], p[1]), noise2(p));
        EXPECT_EQ(referenceNoise1(p[0]), noise1f(p[0])) << p[0];
        EXPECT_EQ(noise1f(p[0]), noise1(p));
    }
}

TEST(NoiseTest, ZeroAtLatticePointsAndContinuous) {
    noiseSeed(99);
    for (float x : {0.0f, 1.0f, -3.0f, 255.0f, 1000.0f, -4000.0f}) {
        for (float y : {0.0f, 7.0f, -12.0f}) {
            EXPECT_EQ(0.0f, noise3f(x, y, 5.0f));
            EXPECT_EQ(0.0f, noise2f(x, y));
        }
        EXPECT_EQ(0.0f, noise1f(x));
    }
    // Small steps, across cell boundaries too, give small changes; values stay bounded.
    float maxStep = 0;
    for (int i = 0; i < 4000; ++i) {
        float x = -20.0f + i * 0.01f, y = 3.0f + i * 0.0037f, z = 0.3f - i * 0.0021f;
        float a = noise3f(x, y, z);
        float b = noise3f(x + 1e-3f, y + 1e-3f, z + 1e-3f);
        EXPECT_LE(std::fabs(a), 1.5f);
        maxStep = std::fmax(maxStep, std::fabs(a - b));
        maxStep = std::fmax(maxStep, std::fabs(noise2f(x, y) - noise2f(x + 1e-3f, y)));
        maxStep = std::fmax(maxStep, std::fabs(noise1f(x) - noise1f(x + 1e-3f)));
    }
    EXPECT_LT(maxStep, 0.01f);
}

TEST(NoiseTest, RepeatableAfterNoiseSeed) {
    noiseSeed(5);
    float a = noise3f(1.3f, 2.7f, 0.4f);
    float b = noise3f(-8.1f, 0.2f, 9.9f);
    noiseSeed(6);
    float c = noise3f(1.3f, 2.7f, 0.4f);
    noiseSeed(5);
    EXPECT_EQ(a, noise3f(1.3f, 2.7f, 0.4f));
    EXPECT_EQ(b, noise3f(-8.1f, 0.2f, 9.9f));
    EXPECT_NE(a, c);
}

TEST(NoiseTest, CoordinatesOutOfIntegerRangeAreSafe) {
    noiseSeed(3);
    // Every float from 2^24 on is a whole number, and from 2^31 on a whole
    // multiple of 256: such a coordinate is a lattice point of cell 0 with no
    // fraction, like the coordinate 0 (t = 4096, cell 0). So the noise is 0 where
    // all coordinates are that large, and otherwise equals the noise with those
    // coordinates replaced by 0. The first two lie inside the int range.
    for (float v : {2e9f, -2e9f, 3e9f, -3e9f, 1e20f, -1e20f, 3.4e38f}) {
        SCOPED_TRACE(v);
        EXPECT_EQ(noise1f(v), 0.0f);
        EXPECT_EQ(noise3f(v, v, v), 0.0f);
        EXPECT_EQ(noise3f(v, 0.5f, 0.25f), noise3f(0, 0.5f, 0.25f));
        EXPECT_EQ(noise3f(0.7f, v, 0.25f), noise3f(0.7f, 0, 0.25f));
        EXPECT_EQ(noise3f(0.7f, 0.5f, v), noise3f(0.7f, 0.5f, 0));
        EXPECT_EQ(noise2f(0.3f, v), noise2f(0.3f, 0));
    }
    // A coordinate with no integer part gives no number, whatever the tables hold.
    for (float v : {INFINITY, -INFINITY, NAN}) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(std::isnan(noise1f(v)));
        EXPECT_TRUE(std::isnan(noise3f(v, 0.5f, 0.5f)));
        EXPECT_TRUE(std::isnan(noise3f(0.5f, 0.5f, v)));
    }
}

TEST(NoiseTest, FirstUseSeedsFromTheCalendarTime) {
    // Needs a process in which nothing has drawn or built the tables yet: the
    // "threadsafe" style runs the child in a freshly started copy of the program.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (g_noiseReady != 0) std::exit(2);
            std::time_t before = std::time(nullptr);
            float value = noise3f(0.5f, 0.5f, 0.5f);
            std::time_t after = std::time(nullptr);
            if (g_noiseReady != 1 || !std::isfinite(value)) std::exit(3);
            // srand(time + first draw of seed 1, which is 41), then the build.
            for (std::time_t t = before; t <= after; ++t) {
                if (tablesMatch(buildReference(static_cast<unsigned int>(t + 41)))) std::exit(0);
            }
            std::exit(4);
        },
        ::testing::ExitedWithCode(0), "");
}
