// Additive stripes: the texture added by its own colour, the level as value.
#include <gtest/gtest.h>

#include "extras/AdditiveStripesEffect.h"
#include "platform/crt/Random.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

// The texel is multiplied by itself: 200 * 200 / 255 ≈ 156 and 100 * 100 / 255 ≈ 39. The current
// colour of 0.1 plays no part.
TEST(AdditiveStripesEffectTest, AddsTheTexelSquaredWhateverTheCurrentColour) {
    ZZ_REQUIRE_GL();
    AdditiveStripesEffect fx("none.jpg", 1, 0.3f);
    EXPECT_FLOAT_EQ(fx.value(7.0f), 0.3f);
    fx.additiveTexture = fxtest::solidTexture(4, 4, 200, 100, 0);
    fxtest::clearTo(0.0f, 640, 480);
    glColor4f(0.1f, 0.1f, 0.1f, 0.1f);
    fx.render(2.0f);  // seed 20
    // Reseeding with 20 and drawing once reproduces the row the stripe landed on.
    crt::srand(20);
    const int c = crt::rand() % 480;
    const auto px = testgl::readPixel(320, c);
    EXPECT_NEAR(px[0], 200 * 200 / 255, 2);
    EXPECT_NEAR(px[1], 100 * 100 / 255, 2);
    GLint env = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &env);
    EXPECT_EQ(env, GL_MODULATE);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLuint tex = fx.additiveTexture;
    // The test made this texture, so the test frees it.
    glDeleteTextures(1, &tex);
}

}  // namespace
