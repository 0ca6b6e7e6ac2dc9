// Random bars: where the generator puts them, and what they leave.
#include <gtest/gtest.h>

#include <set>

#include "extras/RandomBarsEffect.h"
#include "platform/crt/Random.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

// Replays the generator: each bar draws a centre in [0, 480) and a half-width d in [0, 8). Rows c
// - d - 1 up to c + d make 2d + 2 rows, so 2 to 16 rows. For example, d = 0 darkens rows c - 1 and
// c.
TEST(RandomBarsEffectTest, BarsFollowTheGeneratorAndSpanTwoToSixteenRows) {
    ZZ_REQUIRE_GL();
    fxtest::clearTo(1.0f, 640, 480);
    RandomBarsEffect fx(6, 1.0f);
    fx.init();
    crt::srand(1234);
    std::set<int> dark;
    for (int n = 0; n < 6; ++n) {
        const int c = crt::rand() % 480;
        const int d = crt::rand() % 8;
        for (int y = c - d - 1; y < c + d + 1; ++y) dark.insert(y);  // 2d + 2 rows
    }
    // After is the draw that follows the six bars. Rendering from the same seed must leave the
    // generator at exactly that point.
    const int after = crt::rand();
    crt::srand(1234);
    fx.render(0.0f);
    EXPECT_EQ(crt::rand(), after) << "two draws per bar, nothing else";
    for (int y = 0; y < 480; ++y) {
        // On the white clear, a row counts as dark when red at column 320 is below 128.
        const bool isDark = testgl::readPixel(320, y)[0] < 128;
        EXPECT_EQ(isDark, dark.count(y) == 1) << "row " << y;
    }
    fxtest::expect3dStateRestored();
}

TEST(RandomBarsEffectTest, LevelIsTheBarsOpacityAndNoCountDrawsNothing) {
    ZZ_REQUIRE_GL();
    fxtest::clearTo(1.0f, 640, 480);
    RandomBarsEffect none(0, 1.0f);
    crt::srand(5);
    const int first = crt::rand();
    crt::srand(5);
    none.render(0.0f);
    // With a count of 0, render takes no draw and leaves the white clear untouched.
    EXPECT_EQ(crt::rand(), first) << "no bar, no draw";
    for (int y = 0; y < 480; y += 7) ASSERT_EQ(testgl::readPixel(100, y)[0], 255);

    RandomBarsEffect half(1, 0.5f);
    crt::srand(9);
    const int c = crt::rand() % 480;
    crt::srand(9);
    half.render(0.0f);
    // The bar's centre row is the first draw from seed 9. At level 0.5 it blends to about mid
    // grey, 128 ± 2, over white.
    EXPECT_NEAR(testgl::readPixel(10, c)[0], 128, 2);
}

}  // namespace
