// Debug text: glyph quads, the pen, and the untextured white boxes.
#include <gtest/gtest.h>

#include "core/DebugText.h"
#include "core/DemoGlobals.h"
#include "tests/core/GlCallRecorder.h"
#include "tests/support/GlTest.h"

namespace {

struct Quad {
    float u, v;        // texture coordinate of the first corner
    float left, bottom, right, top;
};

std::vector<Quad> quadsOf(const std::vector<glrec::Call>& calls) {
    std::vector<Quad> quads;
    for (size_t i = 0; i + 7 < calls.size(); i += 8) {
        quads.push_back({calls[i].x, calls[i].y, calls[i + 1].x, calls[i + 1].y, calls[i + 3].x, calls[i + 5].y});
    }
    return quads;
}

TEST(DebugTextTest, GlyphCoordinatesAndPenAdvance) {
    ZZ_REQUIRE_GL();
    g_width = 640;
    g_height = 480;
    glrec::start();
    drawText(0, 100, 16.0f, "%s", "AI A");
    std::vector<glrec::Call> calls;
    for (const glrec::Call& c : glrec::stop()) {
        if (c.name == "glTexCoord2f" || c.name == "glVertex2f") calls.push_back(c);
    }
    ASSERT_EQ(calls.size(), 3u * 8u) << "the space draws nothing";
    std::vector<Quad> q = quadsOf(calls);
    const float v = 0.875f - 2 * 0.125f - 0.01f;
    // "A": column 1, row 2. "I": column 9, row 2. The pen moves 7 (7.2 rounded)
    // per character, the space included: 0, 7, 14, 21.
    const Quad expected[] = {
        {1 * 0.0625f, v, 0, 380, 8, 396},
        {9 * 0.0625f, v, 7, 380, 15, 396},
        {1 * 0.0625f, v, 21, 380, 29, 396},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(q[i].u, expected[i].u) << "glyph " << i;
        EXPECT_FLOAT_EQ(q[i].v, expected[i].v) << "glyph " << i;
        EXPECT_FLOAT_EQ(q[i].left, expected[i].left) << "glyph " << i;
        EXPECT_FLOAT_EQ(q[i].bottom, expected[i].bottom) << "glyph " << i;
        EXPECT_FLOAT_EQ(q[i].right, expected[i].right) << "glyph " << i;
        EXPECT_FLOAT_EQ(q[i].top, expected[i].top) << "glyph " << i;
    }
    // The texture coordinates span one atlas cell.
    EXPECT_FLOAT_EQ(calls[2].x, 0.125f);
    EXPECT_FLOAT_EQ(calls[4].y, v + 0.125f);
}

TEST(DebugTextTest, WithoutAnAtlasGlyphsAreWhiteBoxes) {
    ZZ_REQUIRE_GL();
    g_width = 640;
    g_height = 480;
    g_fontTexture = 0;
    glViewport(0, 0, testgl::kWidth, testgl::kHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    drawText(100, 100, 16.0f, "A");
    // The text space (640 x 480) is stretched over the band (0, 80, 640, 320):
    // the box spans x 100..108 and text y 380..396, window y 333.3..344.
    auto inside = testgl::readPixel(104, 338);
    auto beside = testgl::readPixel(112, 338);
    EXPECT_EQ(inside[0], 255);
    EXPECT_EQ(inside[1], 255);
    EXPECT_EQ(inside[2], 255);
    EXPECT_EQ(beside[0], 0);
    // What drawText leaves behind.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
}

}  // namespace
