// The loading-screen pictures on the headless context: the logo over the whole
// viewport, the dots where their owner puts them, the search folder "tex1", the
// state they leave and pictures that do not load.
#include <algorithm>
#include <memory>

#include "effects/FullscreenImageEffect.h"
#include "effects/LoadingDotEffect.h"
#include "tests/effects/EffectFixture.h"

namespace {

using fxtest::kFailed;

// Fixture for the loading-screen pictures; expectStateLeft is called after each render so that a
// picture that turns on blending or a translucent colour cannot leak those settings into the
// effects drawn after it.
class LoadingScreenPicturesTest : public fxtest::EffectTest {
protected:
    void expectStateLeft() {
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_FALSE(enabled(GL_BLEND));
        EXPECT_TRUE(enabled(GL_DEPTH_TEST));
        EXPECT_TRUE(enabled(GL_CULL_FACE));
        EXPECT_TRUE(enabled(GL_LIGHTING));
        EXPECT_EQ(currentColour()[3], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// The three colours sit far apart on each channel, so the thresholds of 200 and 40 used below tell
// them apart.
const testjpeg::Rgb kRed{230, 20, 20}, kBlue{20, 20, 230}, kGreen{20, 230, 20};

TEST_F(LoadingScreenPicturesTest, LogoFillsTheViewportOpaqueWithItsFirstRowOnTop) {
    // Rows with y below 32 are red and the rest blue, so a red sample near the top of the viewport
    // shows that the picture's first row is drawn on top.
    putPicture("logo.jpg", testjpeg::colourPicture(64, 64, [](int, int y) { return y < 32 ? kRed : kBlue; }));
    auto logo = std::make_unique<FullscreenImageEffect>("logo.jpg");
    EXPECT_EQ(logo->init(), 1);
    ASSERT_NE(logo->texture, kFailed);
    // The green background must be fully covered: a green level under 40 at both samples means
    // none of it shows through the logo.
    fill(0, 1, 0);
    EXPECT_EQ(logo->render(0.0f), 1);
    auto top = at(0.5, 0.95, 1, 1), bottom = at(0.5, 0.05, 1, 1);
    EXPECT_GT(top[0], 200);
    EXPECT_LT(top[1], 40);
    EXPECT_GT(bottom[2], 200);
    EXPECT_LT(bottom[1], 40);
    expectStateLeft();

    // The id is read before the reset because the effect object is gone afterwards; a count of 0
    // then shows that destroying the effect gives the texture back.
    const GLuint id = logo->texture;
    logo.reset();
    EXPECT_EQ(refCount(id), 0);
}

TEST_F(LoadingScreenPicturesTest, LogoInitAddsTheSecondFolder) {
    // both.jpg exists twice: blue under tex1 and red through putSolid. onlythere.jpg exists only
    // under tex1, so it loads only if tex1 is searched.
    folder_.putJpeg("tex1/onlythere.jpg", testjpeg::solidPicture(16, 16, kGreen));
    folder_.putJpeg("tex1/both.jpg", testjpeg::solidPicture(16, 16, kBlue));
    putSolid("both.jpg", kRed, 16, 16);
    putSolid("logo.jpg", kRed, 16, 16);
    FullscreenImageEffect logo("logo.jpg");
    // Initialising the logo is what puts "tex1" into the search paths, and the pictures below
    // depend on that.
    logo.init();
    const auto& paths = g_textureManager.searchPaths;
    const auto textures = std::find(paths.begin(), paths.end(), "textures");
    const auto tex1 = std::find(paths.begin(), paths.end(), "tex1");
    ASSERT_NE(tex1, paths.end());
    // If "textures" were missing, find would return end, which compares after tex1, so this check
    // also fails in that case.
    EXPECT_LT(textures, tex1);

    for (const char* name : {"onlythere.jpg", "both.jpg"}) {
        SCOPED_TRACE(name);
        FullscreenImageEffect picture(name);
        picture.init();
        ASSERT_NE(picture.texture, kFailed);
        fill(0, 0, 0);
        picture.render(0.0f);
        auto px = at(0.5, 0.5, 1, 1);
        if (std::string(name) == "onlythere.jpg") {
            EXPECT_GT(px[1], 200);
        } else {
            EXPECT_GT(px[0], 200);  // "textures" is searched first
        }
    }
    // An empty list means both names were found, since a failed load shows one box per picture.
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
}

TEST_F(LoadingScreenPicturesTest, DotCoversItsSquareInThe1024By768Space) {
    putSolid("loaddot2.jpg", {230, 230, 230});
    auto dot = std::make_unique<LoadingDotEffect>("loaddot2.jpg", 10.0f, 131, 0.5f, 0.5f);
    EXPECT_EQ(dot->init(), 1);
    ASSERT_NE(dot->texture, kFailed);
    // The harness surface is 1024 x 768, so the space maps one unit to one pixel.
    for (float y : {0.0f, 256.0f}) {
        SCOPED_TRACE(y);
        dot->x = 0.0f;
        dot->y = y;
        // Each pass starts with a quarter-alpha fill and blending switched on, so the checks after
        // render show that the effect sets its own state instead of keeping what it found.
        fill(0, 0, 0, 0.25);
        glEnable(GL_BLEND);
        EXPECT_EQ(dot->render(0.0f), 1);
        const int yi = static_cast<int>(y);
        EXPECT_GT(testgl::readPixel(1, yi + 1)[0], 200);
        EXPECT_GT(testgl::readPixel(30, yi + 30)[0], 200);
        EXPECT_LT(testgl::readPixel(34, yi + 16)[0], 10);
        EXPECT_LT(testgl::readPixel(16, yi + 34)[0], 10);
        if (yi > 0) {
            EXPECT_LT(testgl::readPixel(16, yi - 2)[0], 10);
        }
        // At 500, 500, far from the dot, the depth must still read 1.0.
        EXPECT_NEAR(depthAt(500, 500), 1.0, 1e-3);
        expectStateLeft();
    }
    // Placed near the top: 700 + 16 = 716 falls inside the square, and 690 lies below it.
    dot->x = 500.0f;
    dot->y = 700.0f;
    fill(0, 0, 0);
    dot->render(0.0f);
    EXPECT_GT(testgl::readPixel(516, 716)[0], 200);
    EXPECT_LT(testgl::readPixel(516, 690)[0], 10);

    const GLuint id = dot->texture;
    dot.reset();
    EXPECT_EQ(refCount(id), 0);
}

// No pictures are put in the folder, so each init fails once and shows its box in call order, yet
// both renders still return 1.
TEST_F(LoadingScreenPicturesTest, MissingPicturesStillRenderSafely) {
    FullscreenImageEffect logo("logo.jpg");
    LoadingDotEffect dot("loaddot.jpg", 10.0f, 131, 0.5f, 0.5f);
    logo.init();
    dot.init();
    EXPECT_EQ(logo.texture, kFailed);
    EXPECT_EQ(dot.texture, kFailed);
    auto boxes = win32test::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, "logo.jpg not found!");
    EXPECT_EQ(boxes[1].text, "loaddot.jpg not found!");
    dot.x = 0.0f;
    dot.y = 32.0f;
    EXPECT_EQ(logo.render(0.0f), 1);
    EXPECT_EQ(dot.render(0.0f), 1);
    expectStateLeft();
}

}  // namespace
