// The noise grid: cell values from the grey formula and the spectrum, cell sizes
// from the bass, the textured grid's texture coordinates, and the matrices left.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/SpectrumNoiseEffect.h"
#include "resources/Noise.h"
#include "tests/support/GlTest.h"

namespace {

// The octave sum and its grey, written out from the formula in double where the
// formula does not fix the precision of the final scaling.
int expectedGrey(float x, float y, float t) {
    // Same octave sum as in the line field, written with f = 2^k. rint rounds to nearest, and %
    // 256 keeps the low eight bits of the non-negative product.
    float n = 0.0f;
    float a = 1.0f;
    for (int k = 0; k < 4; ++k) {
        const float f = static_cast<float>(1 << k);
        n += a * noise3f(x * f, y * f, t);
        a *= 0.9f;
    }
    return static_cast<int>(std::rint(std::fabs(n) * 100.0f)) % 256;
}

class SpectrumNoiseEffectTest : public ::testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        // The render-state cache and OpenGL agree, as after the demo's start-up:
        // an earlier test's direct switches would otherwise hide the requests.
        g_renderStateCache.forceDepthState();
        // 512 zero bins mean silence. g_spectrum points into this vector and is cleared in
        // TearDown so it never outlives it.
        spectrum.assign(512, 0.0f);
        g_spectrum = spectrum.data();
        // A 1024 x 512 viewport, matching the pixel positions the tests read back.
        glViewport(0, 0, 1024, 512);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    void TearDown() override { g_spectrum = nullptr; }

    std::vector<float> spectrum;
};

TEST_F(SpectrumNoiseEffectTest, GreyWrapsToItsLowEightBits) {
    for (float t : {0.0f, 0.37f, 5.5f}) {
        for (int i : {0, 3, 9}) {
            for (int j : {0, 17, 255}) {
                const float x = i / 256.0f, y = j / 256.0f;
                // Four octaves with amplitude falling by 0.9 must match the formula exactly at
                // each sample.
                EXPECT_EQ(SpectrumNoiseEffect::grey(x, y, t, 4, 0.9f), expectedGrey(x, y, t))
                    << "t " << t << " i " << i << " j " << j;
            }
        }
    }
}

TEST_F(SpectrumNoiseEffectTest, ModeOneInSilenceShowsCellsBrighterThanTen) {
    SpectrumNoiseEffect fx(1);
    fx.init();
    const float t = 2.75f;
    fx.render(t);
    int shown = 0, hidden = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 256; j += 5) {
            const int g = expectedGrey(i / 256.0f, j / 256.0f, t);
            // Cell (i, j) is drawn from x 4j and y 4i + 236. Pixel 4j + 1 lies inside the cell and
            // 4j + 3 in the gap to its right.
            const auto px = testgl::readPixel(4 * j + 1, 4 * i + 237);
            // A cell with grey 10 or less is drawn black.
            const int want = g > 10 ? g : 0;
            (g > 10 ? shown : hidden)++;
            EXPECT_NEAR(px[0], want, 1) << "cell " << i << "," << j;
            EXPECT_EQ(testgl::readPixel(4 * j + 3, 4 * i + 237)[0], 0) << "gap right of " << i << "," << j;
        }
    }
    // The rows just below 236 and just above the ten rows (236..275) stay black.
    EXPECT_EQ(testgl::readPixel(100, 235)[0], 0);
    EXPECT_EQ(testgl::readPixel(100, 276)[0], 0);
    EXPECT_GT(shown, 0);
}

TEST_F(SpectrumNoiseEffectTest, ModeOneLoudBinLightsItsFourColumnsInEveryRow) {
    spectrum[4 + 10] = 0.07f;  // above 255 / 4000: columns 40..43
    SpectrumNoiseEffect fx(1);
    fx.init();
    fx.render(1.0f);
    // Bin b lights columns 4(b - 4) to 4(b - 4) + 3 in every row, here columns 40..43. 0.07 * 4000
    // = 280, which clamps to 255.
    for (int i = 0; i < 10; ++i) {
        for (int j = 40; j < 44; ++j) EXPECT_EQ(testgl::readPixel(4 * j, 4 * i + 236)[0], 255) << i << "," << j;
    }
    // A quieter bin adds 4000 times its magnitude to the noise grey.
    spectrum[4 + 10] = 0.0f;
    spectrum[4 + 20] = 0.01f;
    glClear(GL_COLOR_BUFFER_BIT);
    fx.render(1.0f);
    // Bin 24 maps to column 4 * 20 = 80 and adds 0.01 * 4000 = 40 to the grey, clamped at 255.
    const int g = expectedGrey(2 / 256.0f, 80 / 256.0f, 1.0f);
    const int want = g + 40 > 255 ? 255 : g + 40;
    EXPECT_NEAR(testgl::readPixel(4 * 80, 4 * 2 + 236)[0], want, 1);
}

TEST_F(SpectrumNoiseEffectTest, ModeTwoCellSideFollowsTheBass) {
    SpectrumNoiseEffect fx(2);
    fx.init();
    fx.render(0.5f);
    // In silence the cell side is zero, so this band stays black.
    for (int y = 70; y < 170; y += 3)
        for (int x = 0; x < 1024; x += 37) ASSERT_EQ(testgl::readPixel(x, y)[0], 0) << x << "," << y;

    spectrum[0] = 0.05f;
    spectrum[39] = 0.03f;  // side 50 * 0.08 = 4
    glClear(GL_COLOR_BUFFER_BIT);
    fx.render(0.5f);
    for (int i : {0, 4, 9}) {
        for (int j : {1, 60, 127}) {
            const int g = expectedGrey(i / 256.0f, j / 256.0f, 0.5f);
            // With side 4, cell (i, j) starts at x 8j and y 8i + 80. Offsets 1 and 3 fall inside
            // the cell and offset 5 in the gap.
            EXPECT_NEAR(testgl::readPixel(8 * j + 1, 8 * i + 81)[0], g, 1) << i << "," << j;
            EXPECT_NEAR(testgl::readPixel(8 * j + 3, 8 * i + 83)[0], g, 1) << i << "," << j;
            EXPECT_EQ(testgl::readPixel(8 * j + 5, 8 * i + 81)[0], 0) << i << "," << j;
        }
    }
}

TEST_F(SpectrumNoiseEffectTest, ModeThreeInSilenceTilesOneTexelPerQuad) {
    // Texel (column c, row r) holds red c and green r; nearest sampling, repeat.
    std::vector<uint8_t> texels(256 * 256 * 4);
    // Red holds the column and green the row, so a pixel's colour names the texel it sampled.
    for (int r = 0; r < 256; ++r)
        for (int c = 0; c < 256; ++c) {
            uint8_t* p = &texels[(r * 256 + c) * 4];
            p[0] = static_cast<uint8_t>(c);
            p[1] = static_cast<uint8_t>(r);
            p[2] = 0;
            p[3] = 255;
        }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 256, 256, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);

    SpectrumNoiseEffect fx(3);
    fx.init();
    fx.texture = tex;
    fx.render(0.0f);
    // Quad (i, j) starts at u = (256 i + j + 1) / 256 and v = (i + 1) / 256.
    for (int i : {0, 1, 50, 126}) {
        for (int j : {0, 1, 100, 254, 255}) {
            // Samples the middle of quad (i, j). Under repeat, u = (256i + j + 1) / 256 picks
            // column (j + 1) % 256. For example, j = 255 wraps to column 0.
            const auto px = testgl::readPixel(4 * j + 2, 4 * (i + 1) + 2);
            EXPECT_EQ(px[0], (j + 1) % 256) << i << "," << j;
            EXPECT_EQ(px[1], i + 1) << i << "," << j;
        }
    }
    // The grid starts at y 4, so y 2 shows only the black clear.
    EXPECT_EQ(testgl::readPixel(500, 2)[1], 0) << "the grid starts at y 4";
    // Mode 3 leaves texturing on and blending off, so the test turns texturing off itself.
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

TEST_F(SpectrumNoiseEffectTest, UnknownModeDrawsNothingButClearsDepthAndRestoresMatrices) {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(3, 0, 0);
    // Clearing depth to 0.25 first, then resetting the clear value to 1, means a later reading of
    // 1 proves the effect cleared depth itself.
    glClearDepth(0.25);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    SpectrumNoiseEffect fx(4);
    fx.init();
    fx.render(1.0f);
    GLint mode = 0, projDepth = 0, viewDepth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &projDepth);
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &viewDepth);
    // An unknown mode leaves projection as the current mode, with both stacks back at depth 1 and
    // the caller's modelview translation still in place.
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_EQ(projDepth, 1);
    EXPECT_EQ(viewDepth, 1);
    GLfloat view[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    EXPECT_FLOAT_EQ(view[12], 3.0f);
    float depth = 0;
    glReadPixels(10, 10, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 1.0f, 1e-4);
    EXPECT_EQ(testgl::readPixel(512, 250)[0], 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    // Resets the modelview so later tests start from identity.
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

}  // namespace
