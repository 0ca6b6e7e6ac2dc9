// The glow disc: driven by its frame counter, the same picture for the same
// counter, the generator and the GL state left as the drawing promises.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/GlApi.h"
#include "extras/GlowDiscEffect.h"
#include "platform/crt/Random.h"
#include "tests/support/GlHarness.h"

namespace {

constexpr int kW = 400, kH = 300;  // 100 pixels per unit of the -2..2 x -1.5..1.5 space

std::vector<uint8_t> frame() {
    std::vector<uint8_t> px(kW * kH * 4);
    glFinish();
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

TEST(GlowDiscEffectTest, SameCounterSamePictureWhateverTheTime) {
    ZZ_REQUIRE_GL();
    glViewport(0, 0, kW, kH);
    GlowDiscEffect fx;
    fx.render(0.0f);  // the process's first drawing: n = 1
    const std::vector<uint8_t> first = frame();
    // The body's centre sits at (sin 0.01, 0.5): pixel (201, 200).
    const auto centre = testgl::readPixel(201, 200);
    EXPECT_GT(centre[0], 200);
    EXPECT_GT(centre[1], 150);
    fx.render(0.0f);  // n = 2
    const std::vector<uint8_t> second = frame();
    EXPECT_NE(first, second) << "the disc moves and the rays breathe";
    for (int n = 3; n <= 628; ++n) fx.render(static_cast<float>(n));  // n runs up to 0
    const auto back = testgl::readPixel(200, 200);
    EXPECT_GT(back[0], 200) << "n 0: the disc at x 0";
    fx.render(99.0f);  // n = 1 again
    EXPECT_EQ(frame(), first);
}

TEST(GlowDiscEffectTest, ReplaysTheGeneratorAndRestoresTheState) {
    ZZ_REQUIRE_GL();
    glViewport(0, 0, kW, kH);
    crt::srand(1);
    for (int i = 0; i < 1920; ++i) crt::rand();
    const int next = crt::rand();

    glMatrixMode(GL_MODELVIEW);
    glLineWidth(2);
    glDisable(GL_LINE_SMOOTH);
    glBlendFunc(GL_ONE, GL_ZERO);
    glEnable(GL_BLEND);
    glColor4f(0.5f, 0.5f, 0.5f, 0.5f);
    crt::srand(77);
    GlowDiscEffect fx;
    fx.drawDisc();
    EXPECT_EQ(crt::rand(), next) << "1920 draws after the seed 1";

    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_FLOAT_EQ(width, 2.0f);
    EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
    GLint src = 0, dst = 0;
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_ONE) << "the drawing's blend functions are popped";
    EXPECT_EQ(dst, GL_ZERO);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLfloat c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    EXPECT_FLOAT_EQ(c[1], 1.0f) << "the colour ends white";
    EXPECT_FLOAT_EQ(c[3], 1.0f);

    fx.render(0.0f);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    EXPECT_EQ(depth, 1);
}

}  // namespace
