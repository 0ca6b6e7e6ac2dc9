// The image fade on the headless context: opacity, blending, clears and texture
// window per flag word, the opacity mask, the simple form, the state it leaves
// and pictures that do not load.
#include "effects/ImageFadeEffect.h"

#include <cmath>
#include <memory>

#include "tests/effects/EffectFixture.h"

namespace {

using fxtest::kFailed;
using fxtest::level;

class ImageFadeEffectTest : public fxtest::EffectTest {
protected:
    void prepare(ImageFadeEffect& effect) { effect.init(); }
    // SetUp turns off depth test, culling and lighting, so finding them on here shows the render
    // set them. Every test checks this same state after a render, whatever flags it used: depth
    // writes on, blending off, 2D texturing on, current alpha 1 and no GL error.
    void expectStateLeft() {
        EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);
        EXPECT_FALSE(enabled(GL_BLEND));
        EXPECT_TRUE(enabled(GL_DEPTH_TEST));
        EXPECT_TRUE(enabled(GL_CULL_FACE));
        EXPECT_TRUE(enabled(GL_LIGHTING));
        EXPECT_TRUE(enabled(GL_TEXTURE_2D));
        EXPECT_EQ(currentColour()[3], 1.0f);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
};

// The expected opacities use the float 3.14 widened to double rather than π.
const double k314 = static_cast<double>(3.14f);

// A frame that keeps alpha, for as long as the object lives: the window's own
// when it has alpha bits, else an offscreen framebuffer of the same size.
class FrameWithAlpha {
public:
    // When the default frame already has alpha bits, nothing is created and the destructor does
    // nothing. Otherwise all eight framebuffer entry points must resolve; if any is missing the
    // object stays empty, the window's frame stays bound, and the alpha check after construction
    // fails.
    FrameWithAlpha() {
        GLint bits = 0;
        glGetIntegerv(GL_ALPHA_BITS, &bits);
        if (bits > 0) return;
        gen_ = entry<PFNGLGENFRAMEBUFFERSPROC>("glGenFramebuffers");
        bind_ = entry<PFNGLBINDFRAMEBUFFERPROC>("glBindFramebuffer");
        del_ = entry<PFNGLDELETEFRAMEBUFFERSPROC>("glDeleteFramebuffers");
        genRb_ = entry<PFNGLGENRENDERBUFFERSPROC>("glGenRenderbuffers");
        bindRb_ = entry<PFNGLBINDRENDERBUFFERPROC>("glBindRenderbuffer");
        storage_ = entry<PFNGLRENDERBUFFERSTORAGEPROC>("glRenderbufferStorage");
        attach_ = entry<PFNGLFRAMEBUFFERRENDERBUFFERPROC>("glFramebufferRenderbuffer");
        delRb_ = entry<PFNGLDELETERENDERBUFFERSPROC>("glDeleteRenderbuffers");
        if (!gen_ || !bind_ || !del_ || !genRb_ || !bindRb_ || !storage_ || !attach_ || !delRb_) return;
        // The framebuffer stays bound from here until destruction, so every clear, draw and read
        // in between lands in its RGBA8 colour buffer and its depth-stencil buffer of the test
        // window's size.
        gen_(1, &framebuffer_);
        bind_(GL_FRAMEBUFFER, framebuffer_);
        genRb_(2, renderbuffers_);
        bindRb_(GL_RENDERBUFFER, renderbuffers_[0]);
        storage_(GL_RENDERBUFFER, GL_RGBA8, testgl::kWidth, testgl::kHeight);
        attach_(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffers_[0]);
        bindRb_(GL_RENDERBUFFER, renderbuffers_[1]);
        storage_(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, testgl::kWidth, testgl::kHeight);
        attach_(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, renderbuffers_[1]);
        bindRb_(GL_RENDERBUFFER, 0);
    }
    ~FrameWithAlpha() {
        // framebuffer_ is still 0 when nothing was made, so there is nothing to unbind or delete.
        if (framebuffer_ == 0) return;
        // The default frame is bound again before deletion, so that later draws go to the window.
        bind_(GL_FRAMEBUFFER, 0);
        del_(1, &framebuffer_);
        delRb_(2, renderbuffers_);
    }
    // A copy would delete the same framebuffer and renderbuffer names a second time.
    FrameWithAlpha(const FrameWithAlpha&) = delete;
    FrameWithAlpha& operator=(const FrameWithAlpha&) = delete;

private:
    template <typename F>
    static F entry(const char* name) {
        // wglGetProcAddress returns null for an entry point the driver lacks; the constructor
        // checks every pointer before use.
        return reinterpret_cast<F>(wglGetProcAddress(name));
    }
    PFNGLGENFRAMEBUFFERSPROC gen_ = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_ = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC del_ = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRb_ = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRb_ = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC storage_ = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC attach_ = nullptr;
    PFNGLDELETERENDERBUFFERSPROC delRb_ = nullptr;
    GLuint framebuffer_ = 0;
    GLuint renderbuffers_[2] = {0, 0};
};

// opacity is the expected alpha of the picture. additive expects the destination factor GL_ONE
// instead of GL_ONE_MINUS_SRC_ALPHA. clearsColour and clearsDepth say whether the frame's colour
// is black under the picture and whether the depth is back at 1 afterwards.
struct FadeCase {
    const char* what;
    int flags;
    float alpha;
    float period;
    float t;
    double opacity;   // expected
    bool additive;
    bool clearsColour;
    bool clearsDepth;
};

// A white picture goes over a grey 0.4 frame (level 102) whose depth is 0.5; the red level, the
// blend factors and the depth then show what each flag word did.
TEST_F(ImageFadeEffectTest, FlagWordsSetOpacityBlendAndClears) {
    const FadeCase cases[] = {
        {"0x52 at the peak", 0x52, 1.0f, 2.0f, 1.0f, std::sin(1.0 * k314 / 2), false, false, true},
        {"0x52 rising", 0x52, 1.0f, 2.0f, 0.5f, std::sin(0.5 * k314 / 2), false, false, true},
        {"0x52 scaled", 0x52, 0.5f, 4.0f, 1.0f, 0.5 * std::sin(k314 / 4), false, false, true},
        {"0x4a early", 0x4a, 0.6f, 2.0f, 0.1f, 0.6, false, false, true},
        {"0x4a late", 0x4a, 0.6f, 2.0f, 1.9f, 0.6, false, false, true},
        {"0x252 added", 0x252, 0.5f, 2.0f, 0.5f, 0.5 * std::sin(0.5 * k314 / 2), true, false, true},
        {"0 clears nothing", 0x0, 0.3f, 2.0f, 1.0f, 0.3, false, false, false},
        {"0x1 clears colour", 0x1, 0.5f, 2.0f, 1.0f, 0.5, false, true, false},
        {"0x8 alone changes nothing", 0x8, 0.3f, 2.0f, 1.0f, 0.3, false, false, false},
        {"pulse", 0x810, 1.0f, 2.0f, 0.1f,
         (1.0 + 0.3 * std::sin(12.56 * 0.1)) * std::sin(0.1 * k314 / 2), false, false, false},
    };
    putSolid("white.jpg", {255, 255, 255});
    for (const FadeCase& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFadeEffect effect("white.jpg", c.period, c.flags, c.alpha);
        prepare(effect);
        ASSERT_NE(effect.texture, kFailed);
        fill(0.4f, 0.4f, 0.4f, 0.5);
        EXPECT_EQ(effect.render(c.t), 1);
        // This is the frame's level under the picture: 0 when the flags clear the colour, else
        // 102/255.
        const double below = c.clearsColour ? 0.0 : 102.0 / 255.0;
        // Worked examples: "0x4a early" gives level(0.6 + 0.4 × 0.4) = level(0.76) = 194. "0x252
        // added" has opacity 0.5 × sin(0.785) ≈ 0.354, so it gives level(0.4 + 0.354) = 192.
        const int expected = c.additive ? level(below + c.opacity) : level(c.opacity + below * (1.0 - c.opacity));
        // The samples are the centre and two opposite corners, so a picture that leaves any of
        // them uncovered shows up.
        for (auto [x, y] : {std::pair<int, int>{320, 240}, {5, 5}, {635, 475}}) {
            auto px = at(x, y, 640, 480);
            EXPECT_LEVEL(px[0], expected) << "at " << x << "," << y;
        }
        EXPECT_EQ(integer(GL_BLEND_SRC), GL_SRC_ALPHA);
        EXPECT_EQ(integer(GL_BLEND_DST), c.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        // Only the depth clear flag turns the 0.5 left by fill back into 1.
        EXPECT_NEAR(depthAt(500, 400), c.clearsDepth ? 1.0 : 0.5, 1e-3);
        expectStateLeft();
    }
}

// Flag 0x2 alone must stretch a window lying inside the red 160 x 120 corner over the whole
// screen, so every sample is red. With 0x42 the whole 256 x 128 texture shows, so the blue right
// part and blue bottom rows appear too.
TEST_F(ImageFadeEffectTest, TextureWindowAndRowOrder) {
    // 256 x 128: the 160 x 120 window at the start red, the rest blue.
    putPicture("window.jpg", testjpeg::colourPicture(256, 128, [](int x, int y) {
                   return x < 160 && y < 120 ? testjpeg::Rgb{230, 20, 20} : testjpeg::Rgb{20, 20, 230};
               }));
    ImageFadeEffect windowed("window.jpg", 2.0f, 0x2, 1.0f);
    prepare(windowed);
    fill(0, 0, 0);
    windowed.render(0.0f);
    for (auto [x, y] : {std::pair<int, int>{320, 240}, {625, 20}, {625, 470}, {10, 20}}) {
        auto px = at(x, y, 640, 480);
        EXPECT_GT(px[0], 200) << "windowed at " << x << "," << y;
        EXPECT_LT(px[2], 60) << "windowed at " << x << "," << y;
    }

    ImageFadeEffect full("window.jpg", 2.0f, 0x42, 1.0f);
    prepare(full);
    fill(0, 0, 0);
    full.render(0.0f);
    // The texture's first rows at the top of the screen, its last at the bottom.
    EXPECT_GT(at(100, 470, 640, 480)[0], 200);
    // Texture rows 120 to 127 are blue and fill the bottom 480 × 8 / 128 = 30 screen rows, so y =
    // 10 is blue.
    EXPECT_GT(at(100, 10, 640, 480)[2], 200);
    // x = 630 lies past the red part's 640 × 160 / 256 = 400 pixels.
    EXPECT_GT(at(630, 240, 640, 480)[2], 200);
}

TEST_F(ImageFadeEffectTest, MaskCutsThePictureOut) {
    putSolid("red.jpg", {230, 20, 20});
    folder_.putJpeg("textures/halfmask.jpg",
                    testjpeg::colourPicture(64, 64, [](int x, int) {
                        return x < 32 ? testjpeg::Rgb{255, 255, 255} : testjpeg::Rgb{0, 0, 0};
                    }));
    ImageFadeEffect effect("red.jpg", "halfmask.jpg", 2.0f, 0x4a, 1.0f);
    prepare(effect);
    ASSERT_NE(effect.texture, kFailed);
    fill(0, 0.4f, 0);
    effect.render(0.5f);
    // With the 0.625 window, the mask's white half covers the screen's left 0.8.
    auto left = at(100, 240, 640, 480);
    auto right = at(600, 240, 640, 480);
    // Where the mask is white, the red picture replaces the green frame.
    EXPECT_GT(left[0], 210);
    EXPECT_LT(left[1], 40);
    // Where the mask is black, the frame's green 0.4 (level 102) stays as it was and no red is
    // added.
    EXPECT_LT(right[0], 20);
    EXPECT_LEVEL(right[1], 102);
    // Both files are found, so no box may appear.
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
}

// A masked picture is filled only around the part of it that shows: the same
// pixels as the whole quad, from a fraction of the fragments, with the scissor
// state as it was. A mode where a clear fragment still changes the frame, and
// a picture without a mask, keep the whole quad.
TEST_F(ImageFadeEffectTest, MaskedPictureIsFilledOnlyAroundWhatShows) {
    // Every texel has its own colour, so a fragment that goes missing or lands in the wrong place
    // changes the frame compare.
    putPicture("stripes.jpg", testjpeg::colourPicture(256, 128, [](int x, int y) {
                   return testjpeg::Rgb{static_cast<uint8_t>(x), static_cast<uint8_t>(y * 2), 90};
               }));
    // A soft patch at texels 60-99 x 30-59; one beyond the 0.625 window; none.
    const auto patch = [](int x0, int x1) {
        return testjpeg::colourPicture(256, 128, [=](int x, int y) {
            const bool in = x >= x0 && x <= x1 && y >= 30 && y <= 59;
            // Only the patch's texels are non-black, ramping up from 120, and the rest of the mask
            // is 0.
            const uint8_t v = in ? static_cast<uint8_t>(120 + (x - x0) % 100) : 0;
            return testjpeg::Rgb{v, v, v};
        });
    };
    putPicture("patch.jpg", patch(60, 99));
    putPicture("outside.jpg", patch(196, 220));
    putPicture("clear.jpg", testjpeg::solidPicture(256, 128, {0, 0, 0}));
    struct Case {
        const char* what;
        const char* picture;
        const char* mask;
        int flags;
        // With trimmed set, the trimmed draw must pass fewer samples than the whole quad; with
        // nothingShows also set, it must pass none.
        bool trimmed;
        bool nothingShows;
        // The texture environment is set just before the render and put back to modulate after it,
        // so the effect sees the mode that was left by the drawing before it.
        GLint environment = GL_MODULATE;  // left by the drawing before
    };
    const Case cases[] = {
        {"fade, 0.625 window", "stripes.jpg", "patch.jpg", 0x0a, true, false},
        {"fade, whole texture, constant", "stripes.jpg", "patch.jpg", 0x4a, true, false},
        {"fade, whole texture", "stripes.jpg", "patch.jpg", 0x52, true, false},
        {"added", "stripes.jpg", "patch.jpg", 0x252, true, false},
        {"pulsing", "stripes.jpg", "patch.jpg", 0x85a, true, false},
        {"mask beyond the window", "stripes.jpg", "outside.jpg", 0x0a, true, true},
        {"clear mask", "stripes.jpg", "clear.jpg", 0x52, true, true},
        {"frame times picture", "stripes.jpg", "patch.jpg", 0x400, false, false},
        {"no mask", "stripes.jpg", "none", 0x52, false, false},
        // A black picture with the patch in colour, added: trimmed to the patch
        // where the frame has no alpha to change; faded, black covers the frame.
        {"added black picture", "patch.jpg", "none", 0x252, true, false},
        {"faded black picture", "patch.jpg", "none", 0x52, false, false},
        // Decal takes the colour's alpha, not the texel's: every fragment shows.
        {"decal environment", "stripes.jpg", "patch.jpg", 0x52, false, false, GL_DECAL},
        {"added under a decal environment", "stripes.jpg", "patch.jpg", 0x252, false, false, GL_DECAL},
    };
    const GLint alphaBits = integer(GL_ALPHA_BITS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ImageFadeEffect effect(c.picture, c.mask, 2.0f, c.flags, 0.9f);
        // Alpha the frame keeps, when it has any (as the show's frame has none).
        if (alphaBits > 0) glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        prepare(effect);
        ASSERT_NE(effect.texture, kFailed);
        // draw clears to a fixed colour, renders at t = 0.7, counts the samples that passed during
        // the render, and reads back the whole frame.
        const auto draw = [&](std::vector<uint8_t>* frame) {
            fill(0.2f, 0.5f, 0.7f);
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, c.environment);
            const uint32_t samples = testgl::samplesPassed([&] { effect.render(0.7f); });
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
            *frame = testgl::readFrame();
            return samples;
        };
        // The box is set while the scissor test stays off; after the trimmed draw the test must
        // still be off and the box unchanged, so the effect has put both back.
        glScissor(3, 4, 500, 600);  // off, with a box of its own
        std::vector<uint8_t> trimmed, whole;
        const uint32_t trimmedSamples = draw(&trimmed);
        EXPECT_FALSE(enabled(GL_SCISSOR_TEST));
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        EXPECT_EQ(box[0], 3);
        EXPECT_EQ(box[3], 600);
        // The second draw covers the whole quad and gives the reference frame and sample count.
        effect.footprint = AlphaFootprint();  // unmeasured: the whole quad
        const uint32_t wholeSamples = draw(&whole);
        // Identical frames show that trimming dropped only fragments that would not change
        // anything.
        EXPECT_TRUE(trimmed == whole);
        // The whole quad covers each pixel once: kWidth × kHeight samples.
        EXPECT_EQ(wholeSamples, static_cast<uint32_t>(testgl::kWidth * testgl::kHeight));
        if (!c.trimmed) {
            EXPECT_EQ(trimmedSamples, wholeSamples);
        } else if (c.nothingShows) {
            EXPECT_EQ(trimmedSamples, 0u);
        } else {
            EXPECT_GT(trimmedSamples, 0u);
            // The 40 x 30 texel patch is under 4% of the 256 x 128 texture, so a trim around it
            // stays well under a tenth of the quad.
            EXPECT_LT(trimmedSamples, wholeSamples / 10);
        }
        expectStateLeft();
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    }
    // Where the frame has alpha and it is written, the added black picture changes it everywhere.
    {
        // Here the frame has alpha, writes to it, and is cleared to alpha 0. Each fragment of the
        // added black picture changes that alpha, so every sample must pass and the trimmed frame
        // must match the whole-quad one.
        FrameWithAlpha alphaFrame;
        ASSERT_GT(integer(GL_ALPHA_BITS), 0);
        const auto clearWithoutAlpha = [] {
            glClearColor(0.2f, 0.5f, 0.7f, 0.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        };
        ImageFadeEffect effect("patch.jpg", "none", 2.0f, 0x252, 0.9f);
        prepare(effect);
        clearWithoutAlpha();
        EXPECT_EQ(testgl::samplesPassed([&] { effect.render(0.7f); }),
                  static_cast<uint32_t>(testgl::kWidth * testgl::kHeight));
        const std::vector<uint8_t> trimmed = testgl::readFrame();
        effect.footprint = AlphaFootprint();  // unmeasured: the whole quad
        clearWithoutAlpha();
        effect.render(0.7f);
        EXPECT_TRUE(trimmed == testgl::readFrame()) << "the frame's alpha changed as by the whole quad";
    }
    // With the patch drawn, the frame is not the background alone.
    ImageFadeEffect shown("stripes.jpg", "patch.jpg", 2.0f, 0x52, 1.0f);
    prepare(shown);
    fill(0.2f, 0.5f, 0.7f);
    shown.render(1.0f);
    // Texel (80, 45) of 256 x 128 at the top-left-first texture: screen (200, 311) of 640 x 480.
    EXPECT_GT(std::abs(at(200, 311, 640, 480)[2] - 179), 20);
}

// Two initialised entries share one texture and hold it twice. Destroying an entry that was never
// initialised leaves the count alone, and each destroyed initialised entry drops one, down to 0.
TEST_F(ImageFadeEffectTest, EntriesShareThePictureAndGiveItBack) {
    putSolid("shared.jpg", {255, 255, 255});
    auto first = std::make_unique<ImageFadeEffect>("shared.jpg", 2.0f, 0x52, 1.0f);
    auto second = std::make_unique<ImageFadeEffect>("shared.jpg", 3.0f, 0x4a, 0.5f);
    auto unused = std::make_unique<ImageFadeEffect>("shared.jpg", 3.0f, 0x4a, 0.5f);
    first->init();
    second->init();
    EXPECT_EQ(first->texture, second->texture);
    const GLuint id = first->texture;
    EXPECT_EQ(refCount(id), 2);
    unused.reset();  // never initialised: nothing to give back
    first.reset();
    EXPECT_EQ(refCount(id), 1);
    second.reset();
    EXPECT_EQ(refCount(id), 0);
}

// Only the exact lower-case "none" means no mask. "None" is looked up as a mask file, is not
// found, fails the texture and raises one box that names it.
TEST_F(ImageFadeEffectTest, OnlyLowerCaseNoneMeansNoMask) {
    putSolid("plain.jpg", {200, 200, 200});
    ImageFadeEffect plain("plain.jpg", "none", 2.0f, 0x4a, 1.0f);
    prepare(plain);
    EXPECT_NE(plain.texture, kFailed);
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());

    ImageFadeEffect named("plain.jpg", "None", 2.0f, 0x4a, 1.0f);
    prepare(named);
    EXPECT_EQ(named.texture, kFailed);
    auto boxes = win32test::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find("None"), std::string::npos) << boxes[0].text;
}

// With the Simple word at alpha 1, the picture is drawn opaque despite the GL_ONE, GL_ONE blend
// left on: 128 replaces 102 instead of adding to it.
TEST_F(ImageFadeEffectTest, SimpleWordDrawsOpaqueOrAdded) {
    putSolid("grey.jpg", {128, 128, 128});
    ImageFadeEffect opaque("grey.jpg", 2.0f, ImageFadeFlags::Simple, 1.0f);
    prepare(opaque);
    fill(0.4f, 0.4f, 0.4f, 0.5);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    EXPECT_EQ(opaque.render(3.0f), 1);
    EXPECT_LEVEL(at(320, 240, 640, 480)[0], 128);
    EXPECT_NEAR(depthAt(500, 400), 0.5, 1e-3);  // no clear
    expectStateLeft();

    ImageFadeEffect added("grey.jpg", 2.0f, ImageFadeFlags::Simple, 0.5f);
    prepare(added);
    // At alpha 0.5 the picture is added at half strength: 102 + 0.5 × 128 = 166.
    fill(0.4f, 0.4f, 0.4f);
    added.render(0.0f);
    EXPECT_LEVEL(at(320, 240, 640, 480)[0], level((102 + 0.5 * 128) / 255.0));
    EXPECT_EQ(integer(GL_BLEND_DST), GL_ONE);
    expectStateLeft();
}

TEST_F(ImageFadeEffectTest, ModulateFlagAsksForAValidBlend) {
    putSolid("half.jpg", {128, 128, 128});
    ImageFadeEffect effect("half.jpg", 2.0f, 0x400, 1.0f);
    prepare(effect);
    fill(0.4f, 0.4f, 0.4f);
    effect.render(0.0f);
    // The modulate flag must ask for the blend factors (GL_ONE, GL_SRC_COLOR).
    EXPECT_EQ(integer(GL_BLEND_DST), GL_SRC_COLOR);
    // picture × 1 + frame × picture
    EXPECT_LEVEL(at(320, 240, 640, 480)[0], level((128 + 102 * 128 / 255.0) / 255.0));
    expectStateLeft();
}

TEST_F(ImageFadeEffectTest, MissingPictureStillRendersSafely) {
    ImageFadeEffect effect("missing.jpg", 2.0f, 0x52, 1.0f);
    // The texture stays 0 until init, which turns it into kFailed when the picture is missing
    // while still returning 1.
    EXPECT_EQ(effect.texture, 0u);
    EXPECT_EQ(effect.init(), 1);
    EXPECT_EQ(effect.texture, kFailed);
    auto boxes = win32test::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "missing.jpg not found!");
    fill(0, 0, 0);
    // Render still returns 1 on a failed texture and hands back the same state as after a real
    // draw.
    EXPECT_EQ(effect.render(1.0f), 1);
    expectStateLeft();

    ImageFadeEffect masked("missing.jpg", "missingmask.jpg", 2.0f, 0x252, 1.0f);
    masked.init();
    EXPECT_EQ(masked.texture, kFailed);
    // With both files missing, at least one box is raised.
    EXPECT_FALSE(win32test::takeMessageBoxes().empty());
    EXPECT_EQ(masked.render(1.0f), 1);
    expectStateLeft();
}

}  // namespace
