// The four screen effects on the headless context: opacity over time, the
// scroller's position, the lens strip's place, matrices and the state left.
#include <cmath>
#include <memory>

#include "effects/EndScrollEffect.h"
#include "effects/FadeToBlackEffect.h"
#include "effects/FrontFadeInEffect.h"
#include "effects/LensStampEffect.h"
#include "effects/ScreenSteps.h"
#include "tests/effects/EffectFixture.h"

namespace {

using fxtest::kFailed;
using fxtest::level;

// The constant 3.14 is rounded to float first, so the expected sines use the same single-precision
// value as a 3.14f literal; sin(3.0 * k314 / 6) then comes out just under 1, not exactly 1.
const double k314 = static_cast<double>(3.14f);

class ScreenEffectsTest : public fxtest::EffectTest {
protected:
    // Checks the state that the restoring effects must leave behind: blending off; depth test,
    // culling and lighting on; current alpha 1; no GL error. glGetError also clears the error
    // flag, so each call checks only what happened since the last check.
    void expectRestored() {
        EXPECT_FALSE(enabled(GL_BLEND));
        EXPECT_TRUE(enabled(GL_DEPTH_TEST));
        EXPECT_TRUE(enabled(GL_CULL_FACE));
        EXPECT_TRUE(enabled(GL_LIGHTING));
        EXPECT_EQ(currentColour()[3], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// The white picture is drawn with opacity sin(t * 3.14 / 6) up to 3 s and is fully opaque
// afterwards; for example, t = 1.5 gives sin(0.785) ≈ 0.707 in both red and green.
TEST_F(ScreenEffectsTest, FrontFadeInRisesOnBlackThenStays) {
    putSolid("front.jpg", {255, 255, 255});
    auto front = std::make_unique<FrontFadeInEffect>();
    FrontFadeInEffect& effect = *front;
    EXPECT_EQ(effect.period, 6.0f);
    EXPECT_EQ(effect.alpha, 1.0f);
    effect.init();
    // The picture written by putSolid must load, or every level checked below would be
    // meaningless.
    ASSERT_NE(effect.texture, kFailed);

    const struct {
        float t;
        double opacity;
    } cases[] = {{0.5f, std::sin(0.5 * k314 / 6)}, {1.5f, std::sin(1.5 * k314 / 6)},
                 {3.0f, std::sin(3.0 * k314 / 6)}, {3.01f, 1.0}, {9.0f, 1.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        // A red frame goes under each render, so the red channel shows whether the effect cleared
        // to black first.
        fill(1, 0, 0);
        EXPECT_EQ(effect.render(c.t), 1);
        auto px = at(320, 240, 640, 480);
        // Before 3 s the red frame is cleared to black first.
        const double red = c.t < 3.0f ? c.opacity : c.opacity + (1.0 - c.opacity);
        EXPECT_LEVEL(px[0], level(red));
        EXPECT_LEVEL(px[1], level(c.opacity));
        expectRestored();
    }
    // The id is taken before the effect is destroyed; a count of 0 afterwards shows that the
    // destructor let go of the texture.
    const GLuint id = effect.texture;
    front.reset();
    EXPECT_EQ(refCount(id), 0);
}

// The grey 0.8 frame is scaled by 1 - sin(t * 3.14 / 6). At t = 0 it stays at 204, at t = 3 it is
// near black, and at t = 4 it gives 204 * (1 - 0.866) ≈ 27.
TEST_F(ScreenEffectsTest, FadeToBlackDarkensWithTheHalfSine) {
    FadeToBlackEffect effect(6.0f);
    EXPECT_EQ(effect.init(), 1);
    for (float t : {0.0f, 1.0f, 3.0f, 4.0f}) {
        SCOPED_TRACE(t);
        fill(0.8f, 0.8f, 0.8f);
        // Texturing is switched on beforehand so that the check below shows the effect turns it
        // off.
        glEnable(GL_TEXTURE_2D);
        EXPECT_EQ(effect.render(t), 1);
        const double a = std::sin(t * k314 / 6);
        EXPECT_LEVEL(at(320, 240, 640, 480)[0], level(204.0 / 255.0 * (1.0 - a)));
        // A second sample near the lower-left corner shows the darkening covers the whole screen,
        // not just the centre.
        EXPECT_LEVEL(at(2, 478, 640, 480)[1], level(204.0 / 255.0 * (1.0 - a)));
        EXPECT_FALSE(enabled(GL_TEXTURE_2D));
        expectRestored();
    }
}

TEST_F(ScreenEffectsTest, EndScrollCrossesTheLeftHalfOnce) {
    // Top eighth red, the rest white.
    putPicture("endscroll.jpg", testjpeg::colourPicture(64, 128, [](int, int y) {
                   return y < 16 ? testjpeg::Rgb{230, 20, 20} : testjpeg::Rgb{255, 255, 255};
               }));
    // The picture is loaded at construction, because the texture is checked before init is called.
    auto scroll = std::make_unique<EndScrollEffect>(30.0f);
    EndScrollEffect& effect = *scroll;
    ASSERT_NE(effect.texture, kFailed);
    effect.init();
    g_renderStateCache.forceDepthState();

    // The thresholds leave room for filtering at the picture's edges.
    const auto white = [](std::array<uint8_t, 4> px) { return px[0] > 200 && px[1] > 200; };
    const auto red = [](std::array<uint8_t, 4> px) { return px[0] > 200 && px[1] < 60; };
    const auto black = [](std::array<uint8_t, 4> px) { return px[0] < 10 && px[1] < 10; };

    // t = 15: top at 7/6, bottom 1/6 below the screen: the left half is covered.
    fill(0, 0, 0);
    EXPECT_EQ(effect.render(15.0f), 1);
    EXPECT_TRUE(white(at(0.25, 0.02, 1, 1)));
    EXPECT_TRUE(white(at(0.25, 0.97, 1, 1)));
    EXPECT_TRUE(black(at(0.75, 0.5, 1, 1)));

    // t = 7.5: top at 0.5833.
    fill(0, 0, 0);
    effect.render(7.5f);
    EXPECT_FALSE(black(at(0.25, 0.55, 1, 1)));
    // The y coordinate counts up from the bottom: 0.55 lies below the top edge at 0.5833 and is
    // covered, while 0.61 lies above it and stays black.
    EXPECT_TRUE(black(at(0.25, 0.61, 1, 1)));

    // Top at 0.5: the picture's first rows (1/6 of the screen) lead.
    fill(0, 0, 0);
    // The top edge rises 2.3333 screen heights over 30 s (7/6 at 15 s, 0.5833 at 7.5 s), so t ≈
    // 6.43 puts it at 0.5. The 16 red rows are 1/8 of the picture's 4/3 screen height, which spans
    // 0.333 to 0.5.
    effect.render(30.0f * 0.5f / 2.33333333f);
    EXPECT_TRUE(red(at(0.25, 0.45, 1, 1)));
    EXPECT_TRUE(white(at(0.25, 0.25, 1, 1)));
    EXPECT_TRUE(black(at(0.25, 0.52, 1, 1)));

    // t = 0: the top edge sits on the bottom of the screen.
    fill(0, 0, 0);
    // Blending is switched on with a plain replacing function, to show that the effect leaves
    // blending as it found it.
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ZERO);
    effect.render(0.0f);
    EXPECT_TRUE(black(at(0.25, 0.01, 1, 1)));

    // Nothing restored; blending as found; the cache believes depth test and culling on.
    EXPECT_FALSE(enabled(GL_DEPTH_TEST));
    EXPECT_FALSE(enabled(GL_CULL_FACE));
    EXPECT_FALSE(enabled(GL_LIGHTING));
    EXPECT_TRUE(enabled(GL_TEXTURE_2D));
    EXPECT_TRUE(enabled(GL_BLEND));
    EXPECT_EQ(g_renderStateCache.current.depthTest, 1);
    EXPECT_EQ(g_renderStateCache.current.cullFace, 1);
    // Blending is switched off again so it does not reach the fixture's later checks.
    glDisable(GL_BLEND);

    const GLuint id = effect.texture;
    scroll.reset();
    EXPECT_EQ(refCount(id), 0);
}

// A grey of 100 is added to the 0.2 frame (51), giving 151 inside a strip near the bottom-right of
// the 1024 x 512 frame and 51 everywhere else.
TEST_F(ScreenEffectsTest, LensStampAddsTheSameCornerStripAndKeepsMatrices) {
    putSolid("lens.jpg", {100, 100, 100});
    auto effect = std::make_unique<LensStampEffect>();
    ASSERT_NE(effect->texture, kFailed);
    effect->init();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Non-identity matrices are set up so the comparison shows they are restored, not merely
    // reset.
    glOrtho(-5, 5, -4, 4, -3, 3);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, 3);
    const auto projection = matrix(GL_PROJECTION_MATRIX);
    const auto modelview = matrix(GL_MODELVIEW_MATRIX);

    // The strip lands in the same place at t = 0 and t = 50, so its position does not depend on
    // time.
    for (float t : {0.0f, 50.0f}) {
        SCOPED_TRACE(t);
        fill(0.2f, 0.2f, 0.2f);
        EXPECT_EQ(effect->render(t), 1);
        EXPECT_LEVEL(at(900, 8, 1024, 512)[0], 151);  // added
        EXPECT_LEVEL(at(772, 2, 1024, 512)[0], 151);
        // Just left of the strip and just above it, the frame stays at 51.
        EXPECT_LEVEL(at(760, 8, 1024, 512)[0], 51);
        EXPECT_LEVEL(at(900, 20, 1024, 512)[0], 51);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
        EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
        expectRestored();
        // The cache believes what the depth state asked for, OpenGL has them on.
        EXPECT_EQ(g_renderStateCache.current.depthTest, 0);
        EXPECT_EQ(g_renderStateCache.current.cullFace, 0);
    }

    const GLuint id = effect->texture;
    const int before = refCount(id);
    effect.reset();
    // Only one reference is dropped by the effect's destruction, so the count falls by one rather
    // than reaching zero.
    EXPECT_EQ(refCount(id), before - 1);
}

// No pictures are written for this test, so all three loads fail. Each failure leaves one message
// box, in the order the effects were made and initialised.
TEST_F(ScreenEffectsTest, MissingPicturesStillRenderSafely) {
    FrontFadeInEffect front;
    front.init();
    EndScrollEffect scroll(30.0f);
    auto lens = std::make_unique<LensStampEffect>();
    scroll.init();
    lens->init();
    EXPECT_EQ(front.texture, kFailed);
    EXPECT_EQ(scroll.texture, kFailed);
    EXPECT_EQ(lens->texture, kFailed);
    auto boxes = win32test::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0].text, "front.jpg not found!");
    EXPECT_EQ(boxes[1].text, "endscroll.jpg not found!");
    EXPECT_EQ(boxes[2].text, "lens.jpg not found!");

    // A failed texture still renders and returns 1.
    EXPECT_EQ(front.render(1.0f), 1);
    EXPECT_EQ(lens->render(1.0f), 1);
    expectRestored();
    // The scroller is rendered after the restore check because, as the scroller test shows, it
    // leaves the 3D state switched off.
    EXPECT_EQ(scroll.render(1.0f), 1);
    lens.reset();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ScreenEffectsTest, WithoutMultitextureNoCallGoesThroughANullEntryPoint) {
    // The entry point put back however the test ends.
    struct Restore {
        decltype(glActiveTextureARB) saved = glActiveTextureARB;
        ~Restore() { glActiveTextureARB = saved; }
    } restore;
    // Clearing the multitexture entry point makes the following calls run as on a driver without
    // it.
    glActiveTextureARB = nullptr;

    glEnable(GL_TEXTURE_2D);
    screensteps::unitOneOff();
    EXPECT_TRUE(enabled(GL_TEXTURE_2D)) << "unit 0 keeps its texturing";

    EndScrollEffect scroll(30.0f);
    LensStampEffect lens;
    scroll.init();
    lens.init();
    // Drops the boxes from the two missing pictures; only the rendering is under test here.
    win32test::takeMessageBoxes();
    EXPECT_EQ(lens.render(1.0f), 1);
    EXPECT_EQ(scroll.render(1.0f), 1);
    // No GL error means nothing reached a null entry point or sent an invalid call.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
