// The scope: this frame's spectrum bright, the previous frame's faint.
#include <gtest/gtest.h>

#include <vector>

#include "core/DemoGlobals.h"
#include "core/GlApi.h"
#include "extras/SpectrumScopeEffect.h"
#include "tests/support/GlTest.h"

namespace {

TEST(SpectrumScopeEffectTest, SecondRowRepeatsThePreviousFrame) {
    ZZ_REQUIRE_GL();
    std::vector<float> spectrum(512, 0.0f);
    g_spectrum = spectrum.data();
    glViewport(0, 0, 1024, 512);
    SpectrumScopeEffect fx(0);
    fx.init();

    spectrum[10] = 0.01f;  // point (20, 105)
    fx.render(0.0f);
    EXPECT_NEAR(testgl::readPixel(20, 105)[0], 102, 2) << "this frame, alpha 0.4";
    // 153 is 0.6 of 255. At x 40 the bin is silent in both frames, so the bright row (alpha 0.4)
    // and the faint row (alpha 0.2) land on the same floor pixel and add up.
    EXPECT_NEAR(testgl::readPixel(40, 5)[0], 153, 2) << "a silent bin: both rows at the floor";
    EXPECT_NEAR(testgl::readPixel(20, 5)[0], 51, 2) << "silent history, alpha 0.2";

    spectrum[10] = 0.02f;
    fx.render(0.0f);
    EXPECT_NEAR(testgl::readPixel(20, 205)[0], 102, 2);
    // After the second render, bin 10 of the previous frame (0.01) is still drawn at y 105, now at
    // the faint alpha, while the new value 0.02 sits at y 205.
    EXPECT_NEAR(testgl::readPixel(20, 105)[0], 51, 2) << "last frame's bin 10";
    // Both rows at x 20 have left the floor, so a zero here shows the buffer was cleared rather
    // than blended over the first frame.
    EXPECT_EQ(testgl::readPixel(20, 5)[0], 0) << "the colour buffer is cleared";
    EXPECT_EQ(testgl::readPixel(21, 150)[0], 0);

    // The render must leave the depth test on and blending off, with projection as the current
    // matrix mode and that stack one deep.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    GLint mode = 0, depth = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &depth);
    EXPECT_EQ(mode, GL_PROJECTION);
    EXPECT_EQ(depth, 1);
    g_spectrum = nullptr;
}

}  // namespace
