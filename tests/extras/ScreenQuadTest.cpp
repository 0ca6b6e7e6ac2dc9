// The screen quad: the 640 x 480 corner of a 1024 x 512 texture, and the matrix
// stacks it leaves.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "extras/ScreenQuad.h"
#include "tests/extras/SimpleEffectsSupport.h"
#include "tests/support/GlTest.h"

namespace {

TEST(ScreenQuadTest, DrawsTheTopLeftCornerRowZeroAtTheTop) {
    ZZ_REQUIRE_GL();
    // Texel (column c, row r): red c / 4, green r / 2.
    std::vector<uint8_t> texels(1024 * 512 * 4);
    for (int r = 0; r < 512; ++r)
        for (int c = 0; c < 1024; ++c) {
            uint8_t* p = &texels[(static_cast<size_t>(r) * 1024 + c) * 4];
            p[0] = static_cast<uint8_t>(c / 4);
            p[1] = static_cast<uint8_t>(r / 2);
            p[2] = 0;
            p[3] = 255;
        }
    GLuint tex = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1024, 512, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // MODULATE multiplies each texel by the current colour, so the readback equals the texel
    // values only when the quad's colour is white.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_BLEND);

    fxtest::clearTo(0.0f, 640, 480);
    glMatrixMode(GL_MODELVIEW);
    ScreenQuad quad;
    EXPECT_EQ(quad.draw(1.0f), 1);
    // glReadPixels counts rows from the bottom, so y 479 is the top row, which must show texel row
    // 0.
    auto px = testgl::readPixel(0, 479);  // top left: texel row 0
    EXPECT_EQ(px[0], 0);
    EXPECT_EQ(px[1], 0);
    px = testgl::readPixel(0, 0);  // bottom left: texel row 479
    EXPECT_EQ(px[1], 479 / 2);
    px = testgl::readPixel(639, 240);  // right edge: texel column 639
    // Column 639 holds red 639 / 4 = 159. Screen row 240 shows texel row 479 - 240 = 239, so green
    // is 119.
    EXPECT_EQ(px[0], 639 / 4);
    EXPECT_EQ(px[1], 239 / 2);
    glDisable(GL_TEXTURE_2D);
    glDeleteTextures(1, &tex);
}

TEST(ScreenQuadTest, LeavesBothMatrixStacksAsFound) {
    ZZ_REQUIRE_GL();
    ScreenQuad quad;
    // Runs once with modelview current and once with projection current. Forty draws without
    // matching pops would overflow the matrix stacks and set a GL error.
    for (GLenum entry : {GL_MODELVIEW, GL_PROJECTION}) {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(0, 0, -5);
        glMatrixMode(entry);
        for (int n = 0; n < 40; ++n) quad.draw(0.5f);
        GLint proj = 0, view = 0, mode = 0;
        glGetIntegerv(GL_PROJECTION_STACK_DEPTH, &proj);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &view);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(proj, 1) << "entry " << entry;
        EXPECT_EQ(view, 1) << "entry " << entry;
        // The draw leaves modelview as the current mode, whichever mode was current on entry.
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        if (entry == GL_MODELVIEW) {
            GLfloat m[16];
            glGetFloatv(GL_MODELVIEW_MATRIX, m);
            // In column-major order, m[14] is the z translation set by glTranslatef above.
            EXPECT_FLOAT_EQ(m[14], -5.0f) << "the caller's modelview comes back";
        }
    }
    fxtest::expect3dStateRestored();
}

}  // namespace
