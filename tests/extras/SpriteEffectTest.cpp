// The sprite: fade of the single sprite, the trail meeting at its peak.
#include <gtest/gtest.h>

#include "extras/SpriteEffect.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

TEST(SpriteEffectTest, SingleSpriteFadesInOverHalfAPeriod) {
    ZZ_REQUIRE_GL();
    SpriteEffect fx("none.jpg", 2.0f, SpriteEffect::kSingle | SpriteEffect::kAdditive, 0.5f, 0.5f, 512, 256);
    fx.texture = fxtest::solidTexture(4, 4, 255, 255, 255);
    struct Case { float t; int centre; };
    for (const Case& c : {Case{0.0f, 0}, Case{1.0f, 255}, Case{0.5f, 180}}) {
        fxtest::clearTo(0.0f, 256, 256);
        fx.render(c.t);
        // Half extents 0.25 by 0.125: x 64..192, y 96..160 in pixels.
        EXPECT_NEAR(testgl::readPixel(128, 128)[0], c.centre, 2) << "t " << c.t;
        EXPECT_EQ(testgl::readPixel(60, 128)[0], 0);
        EXPECT_EQ(testgl::readPixel(128, 164)[0], 0);
        EXPECT_GT(testgl::readPixel(66, 98)[0] + 1, c.centre);
    }
    fxtest::expect3dStateRestored();
    GLuint tex = fx.texture;
    glDeleteTextures(1, &tex);
}

TEST(SpriteEffectTest, TrailMeetsOnOneSpotAtItsPeak) {
    ZZ_REQUIRE_GL();
    // w = 512 / 2048 and h = 384 / 1536, both 0.25: at the peak every copy covers
    // 0.25..0.75 on both axes with alpha 1 / 40, added 40 times.
    SpriteEffect fx("none.jpg", 2.0f, 0, 0.75f, 0.75f, 512, 384);
    fx.texture = fxtest::solidTexture(4, 4, 255, 255, 255);
    fxtest::clearTo(0.0f, 256, 256);
    fx.render(1.0f);
    EXPECT_GT(testgl::readPixel(128, 128)[0], 230);
    EXPECT_EQ(testgl::readPixel(58, 128)[0], 0) << "x below 0.25";
    EXPECT_EQ(testgl::readPixel(128, 200)[0], 0) << "y above 0.75";

    fxtest::clearTo(0.0f, 256, 256);
    fx.render(0.0f);
    for (int p = 0; p < 256; p += 16) ASSERT_EQ(testgl::readPixel(p, p)[0], 0) << "invisible at t 0";
    fxtest::expect3dStateRestored();
    GLuint tex = fx.texture;
    glDeleteTextures(1, &tex);
}

}  // namespace
