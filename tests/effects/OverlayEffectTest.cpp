// The spectrum overlays on the headless context: the opacities of each type
// against chosen spectra, the quads a type draws, the depth clear, the matrices,
// the state left and pictures that do not load.
#include "effects/OverlayEffect.h"

#include <array>
#include <memory>

#include "core/DemoGlobals.h"
#include "tests/effects/EffectFixture.h"

namespace {

using fxtest::kFailed;

class OverlayEffectTest : public fxtest::EffectTest {
protected:
    void SetUp() override {
        EffectTest::SetUp();
        if (HasFatalFailure()) return;
        saved_ = g_spectrum;
        g_spectrum = spectrum_;
        // One picture per colour channel, the fourth grey on all three.
        putSolid("overlay1.jpg", {100, 0, 0});
        putSolid("overlay2.jpg", {0, 100, 0});
        putSolid("overlay3.jpg", {0, 0, 100});
        putSolid("overlay4.jpg", {60, 60, 60});
    }
    void TearDown() override {
        g_spectrum = saved_;
        EffectTest::TearDown();
    }
    void band(int first, int last, float value) {
        for (int i = first; i <= last; ++i) spectrum_[i] = value;
    }

    float spectrum_[512] = {};
    float* saved_ = nullptr;
};

struct OverlayCase {
    const char* what;
    int type;
    float t;
    int lowBand;   // first index of the band set to value, -1 for silence
    int highBand;  // last index
    float value;
    int r, g, b;   // expected, added to black
};

TEST_F(OverlayEffectTest, TypesDrawTheirVariantsWithSpectrumOpacities) {
    const OverlayCase cases[] = {
        // overlay1 at 0.4 + 0.3 sin(0.2 t), the band quads at 0
        {"type 1 silent", 1, 0.0f, -1, -1, 0, 40, 0, 0},
        {"type 1 silent at 5 s", 1, 5.0f, -1, -1, 0, 65, 0, 0},
        // S(50, 89) = 0.4: 10 x 0.4 = 4, full strength
        {"type 1 low band", 1, 0.0f, 50, 89, 0.01f, 40, 100, 0},
        // S(90, 119) = 0.03: overlay3 at 0.3
        {"type 1 high band", 1, 0.0f, 90, 119, 0.001f, 40, 0, 30},
        // c = 1: overlay3 10 S(20, 49) = 0.3, overlay4 0.3, overlay1 10 S(90, 119) = 0
        {"type 2 band 20-49", 2, 0.0f, 20, 49, 0.001f, 18, 18, 48},
        {"type 2 band 90-119", 2, 0.0f, 90, 119, 0.001f, 48, 18, 18},
        // c = cos(3.14) < 0: nothing visible
        {"type 2 negative cosine", 2, 8.0f, 20, 119, 0.001f, 0, 0, 0},
        // cos(1.57): almost nothing
        {"type 2 at 4 s", 2, 4.0f, 20, 119, 0.001f, 0, 0, 0},
        // variants 3 to 6: overlay4 0.3; overlay3 0.3; overlay2 0.2 + 0.2
        {"type 3 silent", 3, 0.0f, -1, -1, 0, 18, 58, 48},
        {"type 4 silent", 4, 0.0f, -1, -1, 0, 0, 40, 30},
        // S(50, 89) = 0.04: overlay4 0.4 (variant 4), overlay3 0.4 (5) and 0.2 (6)
        {"type 4 low band", 4, 0.0f, 50, 89, 0.001f, 24, 64, 114},
        {"type 5 silent", 5, 0.0f, -1, -1, 0, 0, 40, 0},
        // overlay2 at 0.2 + 0.1 sin(0.5) and 0.2 (1 + sin(2/3))
        {"type 5 at 2 s", 5, 2.0f, -1, -1, 0, 0, 57, 0},
        // S(90, 119) = 0.03: overlay4 at 5 x 0.03 = 0.15
        {"type 6 high band", 6, 0.0f, 90, 119, 0.001f, 9, 29, 9},
        {"type 0", 0, 0.0f, 20, 119, 0.01f, 0, 0, 0},
        {"type 7", 7, 0.0f, 20, 119, 0.01f, 0, 0, 0},
    };
    for (const OverlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        for (float& v : spectrum_) v = 0.0f;
        if (c.lowBand >= 0) band(c.lowBand, c.highBand, c.value);
        OverlayEffect effect(c.type);
        ASSERT_NE(effect.overlay1, kFailed);
        effect.init();
        fill(0, 0, 0);
        EXPECT_EQ(effect.render(c.t), 1);
        for (auto [x, y] : {std::pair<int, int>{512, 256}, {3, 3}, {1020, 508}}) {
            auto px = at(x, y, 1024, 512);
            EXPECT_LEVEL(px[0], c.r) << "at " << x << "," << y;
            EXPECT_LEVEL(px[1], c.g) << "at " << x << "," << y;
            EXPECT_LEVEL(px[2], c.b) << "at " << x << "," << y;
        }
    }
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
}

TEST_F(OverlayEffectTest, FaintBandsStillBrightenTheFrame) {
    // A bright overlay2 so that opacities of a few hundredths show: type 1 draws
    // it at 10 S(50, 89), that is 400 times the level of each of the 40 bins.
    putSolid("overlay2.jpg", {0, 250, 0});
    const struct {
        float opacity;
        int green;
    } cases[] = {{0.02f, 5}, {0.03f, 8}, {0.04f, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.opacity);
        for (float& v : spectrum_) v = 0.0f;
        band(50, 89, c.opacity / 400.0f);
        OverlayEffect effect(1);
        effect.init();
        fill(0, 0, 0);
        EXPECT_EQ(effect.render(0.0f), 1);
        auto px = at(512, 256, 1024, 512);
        EXPECT_GT(px[1], 0);
        EXPECT_LEVEL(px[1], c.green);
    }
}

TEST_F(OverlayEffectTest, ClearsDepthKeepsMatricesAndLeavesState) {
    for (int type : {0, 4}) {
        SCOPED_TRACE(type);
        OverlayEffect effect(type);
        effect.init();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(-5, 5, -4, 4, -3, 3);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(1, 2, 3);
        const auto projection = matrix(GL_PROJECTION_MATRIX);
        const auto modelview = matrix(GL_MODELVIEW_MATRIX);
        fill(0, 0, 0, 0.25);
        effect.render(1.0f);
        EXPECT_NEAR(depthAt(300, 300), 1.0, 1e-3);
        EXPECT_EQ(integer(GL_MATRIX_MODE), GL_PROJECTION);
        EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelview);
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    }
    // The quads' last texture coordinate, (0, 0), stays current for later
    // drawing, also where every quad adds nothing (type 2 at 8 s).
    for (const auto [type, t] : {std::pair<int, float>{1, 1.0f}, {2, 8.0f}}) {
        SCOPED_TRACE(type);
        OverlayEffect effect(type);
        effect.init();
        glTexCoord2f(0.25f, 0.75f);
        effect.render(t);
        GLfloat st[4];
        glGetFloatv(GL_CURRENT_TEXTURE_COORDS, st);
        EXPECT_EQ((std::array<GLfloat, 4>{st[0], st[1], st[2], st[3]}), (std::array<GLfloat, 4>{0, 0, 0, 1}));
    }
    OverlayEffect effect(1);
    effect.init();
    effect.render(1.0f);
    EXPECT_FALSE(enabled(GL_BLEND));
    EXPECT_TRUE(enabled(GL_DEPTH_TEST));
    EXPECT_TRUE(enabled(GL_CULL_FACE));
    EXPECT_TRUE(enabled(GL_LIGHTING));
    EXPECT_EQ(currentColour()[3], 1.0f);
    EXPECT_EQ(g_renderStateCache.current.depthTest, 0);
    EXPECT_EQ(g_renderStateCache.current.cullFace, 0);
}

TEST_F(OverlayEffectTest, InstancesShareThePicturesAndGiveThemBack) {
    auto first = std::make_unique<OverlayEffect>(1);
    auto second = std::make_unique<OverlayEffect>(5);
    EXPECT_EQ(first->overlay3, second->overlay3);
    EXPECT_EQ(refCount(first->overlay3), 2);
    const GLuint ids[] = {first->overlay1, first->overlay2, first->overlay3, first->overlay4};
    first.reset();
    for (GLuint id : ids) EXPECT_EQ(refCount(id), 1);
    second.reset();
    for (GLuint id : ids) EXPECT_EQ(refCount(id), 0);
}

TEST_F(OverlayEffectTest, WithoutSpectrumOrPicturesStillRendersSafely) {
    g_spectrum = nullptr;
    {
        OverlayEffect effect(3);
        effect.init();
        fill(0, 0, 0);
        EXPECT_EQ(effect.render(0.0f), 1);
        EXPECT_LEVEL(at(512, 256, 1024, 512)[1], 58);  // the time-driven quads only
    }
    testdata::DataFolder empty;  // no pictures at all
    OverlayEffect effect(4);
    effect.init();
    EXPECT_EQ(effect.overlay1, kFailed);
    EXPECT_EQ(effect.overlay4, kFailed);
    auto boxes = win32test::takeMessageBoxes();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "overlay1.jpg not found!");
    EXPECT_EQ(boxes[3].text, "overlay4.jpg not found!");
    EXPECT_EQ(effect.render(2.0f), 1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
