// The flash: alpha sin(t * 3.14 / duration) in white over the screen.
#include <gtest/gtest.h>

#include <cmath>

#include "extras/FlashEffect.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

TEST(FlashEffectTest, PeaksAtHalfTheDurationAndIsNearlyGoneAtTheEnd) {
    ZZ_REQUIRE_GL();
    FlashEffect fx(3.0f);
    EXPECT_EQ(fx.init(), 1);
    struct Case { float t; double alpha; };
    // At t = 1.5 the alpha is sin(1.57) ≈ 1. At t = 3, sin(3.14) ≈ 0.0016 rounds to 0. At t = 0.75
    // it is sin(0.785) ≈ 0.707.
    for (const Case& c : {Case{1.5f, std::sin(1.57)}, Case{3.0f, 0.0}, Case{0.75f, std::sin(0.785)}}) {
        fxtest::clearTo(0.0f, 640, 480);
        fx.render(c.t);
        EXPECT_NEAR(testgl::readPixel(1, 1)[0], c.alpha * 255, 1.5) << "t " << c.t;
        // Opposite corners and separate channels show the white covers the whole screen.
        EXPECT_NEAR(testgl::readPixel(638, 478)[2], c.alpha * 255, 1.5) << "t " << c.t;
        fxtest::expect3dStateRestored();
    }
}

}  // namespace
