// Textured stripes: reseeded with rint(10 t), so fixed for a tenth of a second.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "extras/TexturedStripesEffect.h"
#include "platform/crt/Random.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

// Clears a 640 by 480 target to black, renders once, and returns every row whose pixel in column
// 320 has any red.
std::vector<int> litRows(TexturedStripesEffect& fx, float t) {
    fxtest::clearTo(0.0f, 640, 480);
    fx.render(t);
    std::vector<int> rows;
    for (int y = 0; y < 480; ++y)
        if (testgl::readPixel(320, y)[0] > 0) rows.push_back(y);
    return rows;
}

// Replays the stripe layout from crt::rand. Each stripe takes a centre c = rand % 480 and a half
// height d = rand % 30 + 1, and covers rows c - d to c + d - 1, clipped to the screen. For
// example, c 100 and d 5 give rows 95 to 104.
std::set<int> expectedRows(unsigned seed, int count) {
    crt::srand(seed);
    std::set<int> rows;
    for (int n = 0; n < count; ++n) {
        const int c = crt::rand() % 480;
        const int d = crt::rand() % 30 + 1;
        for (int y = c - d; y < c + d; ++y)
            if (y >= 0 && y < 480) rows.insert(y);
    }
    return rows;
}

TEST(TexturedStripesEffectTest, PatternHoldsForATenthOfASecond) {
    ZZ_REQUIRE_GL();
    TexturedStripesEffect fx("none.jpg", 4, 1.0f, 4.0f);
    fx.texture = fxtest::solidTexture(4, 4, 255, 255, 255);
    // The seed is rint(10 t). 1.04 gives 10.4 and 0.96 gives 9.6, both rounding to 10, while 1.06
    // gives 10.6, which rounds to 11. So a and b must match and c must differ.
    const std::vector<int> a = litRows(fx, 1.04f);
    const std::vector<int> b = litRows(fx, 0.96f);
    const std::vector<int> c = litRows(fx, 1.06f);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // The count of 4 is the second constructor argument.
    const std::set<int> want = expectedRows(10, 4);
    EXPECT_EQ(std::set<int>(a.begin(), a.end()), want);
    const std::set<int> want11 = expectedRows(11, 4);
    EXPECT_EQ(std::set<int>(c.begin(), c.end()), want11);
    // After rendering, texturing and blending must be off again and depth testing and lighting on.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLuint tex = fx.texture;
    glDeleteTextures(1, &tex);
}

TEST(TexturedStripesEffectTest, BrightnessFollowsTheSineOfThePeriod) {
    ZZ_REQUIRE_GL();
    TexturedStripesEffect fx("none.jpg", 1, 0.8f, 2.0f);
    fx.texture = fxtest::solidTexture(4, 4, 255, 255, 255);
    // With period 2 and amplitude 0.8, value(1) is sin(3.14 × 1 / 2) × 0.8.
    EXPECT_FLOAT_EQ(fx.value(1.0f), static_cast<float>(std::sin(3.14 / 2.0) * 0.8f));
    fxtest::clearTo(0.0f, 640, 480);
    fx.render(1.0f);  // seed 10
    crt::srand(10);
    // The first rand after seeding with 10 is the first stripe's centre, so that row is lit. With
    // one stripe, white added at value 0.8 gives 0.8 × 255, about 204.
    const int c = crt::rand() % 480;
    EXPECT_NEAR(testgl::readPixel(320, c)[0], 0.8 * 255, 2) << "additive white times value";
    GLuint tex = fx.texture;
    glDeleteTextures(1, &tex);
}

}  // namespace
