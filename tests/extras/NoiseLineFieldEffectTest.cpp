// The noise line field: feet on the grid of the plane, tips at 0.8 g, both
// swaying along the diagonal with the two-octave sums.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "extras/NoiseLineFieldEffect.h"
#include "platform/win32/testcontrol.h"
#include "resources/Noise.h"
#include "tests/extras/LineCapture.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"

namespace {

// Sums the octaves with amplitude falling by 0.9 each time. x and y double per octave while z
// stays fixed, so two octaves give noise(x, y, z) + 0.9 noise(2x, 2y, z).
float sumOf(float x, float y, float z, int octaves) {
    float sum = 0, amp = 1;
    for (int k = 0; k < octaves; ++k) {
        sum += amp * noise3f(x, y, z);
        amp *= 0.9f;
        x *= 2;
        y *= 2;
    }
    return sum;
}

// Scales the magnitude of the four-octave sum by 100, rounds it and keeps the low eight bits. For
// example, 2.6 gives 260, which becomes 4.
int greyOf(float x, float y, float z) { return static_cast<int>(std::lrint(std::fabs(sumOf(x, y, z, 4)) * 100.0f)) & 0xff; }

}  // namespace

TEST(NoiseLineFieldEffect, LinesStandOnTheGridAndSwayWithTheNoise) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    win32test::recordMessageBoxes(true);
    NoiseLineFieldEffect effect;
    effect.init();
    win32test::takeMessageBoxes();
    win32test::recordMessageBoxes(false);
    const float t = 2.0f, h = 0.5f;
    const auto lines = testfx::captureLines([&] { effect.drawLineField(t); });
    size_t n = 0;
    // Lines are expected in row-major order over a 4-step grid. A point with grey 10 or less draws
    // no line, so n counts only the drawn lines.
    for (int i = 0; i < 256; i += 4)
        for (int j = 0; j < 256; j += 4) {
            const int g = greyOf(i / 256.0f, j / 256.0f, h);
            if (g <= 10) continue;
            ASSERT_LT(n, lines.size());
            const float a = sumOf(i / 256.0f, j / 256.0f, h, 2);
            const float b = sumOf(i / 256.0f, j / 256.0f, 2 * h, 2);
            // Feet are 0.3 apart and centred on point 128. Row i sets z and column j sets x.
            const float x0 = (j - 128) * 0.3f, z0 = (i - 128) * 0.3f;
            const testfx::Line& l = lines[n++];
            // The foot sways by 15 times the two-octave sum at height h. The tip uses the sum at
            // 2h.
            EXPECT_NEAR(l.a.p[0], x0 + 15 * a, 0.02f);
            EXPECT_NEAR(l.a.p[1], 0.0f, 0.02f);
            EXPECT_NEAR(l.a.p[2], z0 + 15 * a, 0.05f);
            EXPECT_NEAR(l.b.p[0], x0 + 15 * b, 0.02f);
            // The tip stands 0.8 units per grey level above the plane, and its green is grey /
            // 255.
            EXPECT_NEAR(l.b.p[1], 0.8f * g, 0.02f);
            EXPECT_NEAR(l.a.rgb[1], g / 255.0f, 1e-3f);
        }
    EXPECT_EQ(n, lines.size());
    EXPECT_GT(n, 0u);
}
