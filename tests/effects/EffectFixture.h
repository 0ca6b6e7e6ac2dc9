// Shared set-up of the 2D effect tests: the headless context with a known
// viewport and state, a fresh data folder behind the global texture manager,
// recorded message boxes, and pixel reads in an effect's orthographic space.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ExtensionLoader.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "platform/win32/testcontrol.h"
#include "resources/TextureManager.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"

namespace fxtest {

constexpr GLuint kFailed = static_cast<GLuint>(-1);

// A grey level of a colour channel after blending, in 0 ... 255.
inline int level(double v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0), 1.0) * 255.0)); }

class EffectTest : public testing::Test {
protected:
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_extensionLoader.load();  // the WGL entry points are absent here; multitexture is enough
        ASSERT_NE(glActiveTextureARB, nullptr);
        win32test::recordMessageBoxes(true);
        win32test::takeMessageBoxes();
        g_textureManager.addSearchPath("textures");
        glViewport(0, 0, testgl::kWidth, testgl::kHeight);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDepthMask(GL_TRUE);
        glColor4f(1, 1, 1, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    void TearDown() override { win32test::recordMessageBoxes(false); }

    // Pictures in the data folder's "textures"; flat blocks survive JPEG coding.
    void putSolid(const std::string& name, testjpeg::Rgb colour, int width = 64, int height = 64) {
        folder_.putJpeg("textures/" + name, testjpeg::solidPicture(width, height, colour));
    }
    void putPicture(const std::string& name, const testjpeg::Picture& picture) {
        folder_.putJpeg("textures/" + name, picture);
    }
    // Fills the colour buffer with one colour and the depth buffer with depth.
    static void fill(float r, float g, float b, double depth = 1.0) {
        glClearColor(r, g, b, 1);
        glClearDepth(depth);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearDepth(1.0);
    }

    // The pixel at (x, y) of a w by h orthographic space stretched over the viewport.
    static std::array<uint8_t, 4> at(double x, double y, double w, double h) {
        glFinish();
        return testgl::readPixel(static_cast<int>(x / w * testgl::kWidth), static_cast<int>(y / h * testgl::kHeight));
    }
    static double depthAt(int x, int y) {
        GLfloat d = -1;
        glReadPixels(x, y, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &d);
        return d;
    }
    static bool enabled(GLenum cap) { return glIsEnabled(cap) == GL_TRUE; }
    static GLint integer(GLenum name) {
        GLint v = 0;
        glGetIntegerv(name, &v);
        return v;
    }
    static std::array<float, 4> currentColour() {
        std::array<float, 4> c{};
        glGetFloatv(GL_CURRENT_COLOR, c.data());
        return c;
    }
    static std::vector<float> matrix(GLenum which) {
        std::vector<float> m(16);
        glGetFloatv(which, m.data());
        return m;
    }
    static int refCount(GLuint id) {
        for (const TextureRecord* r : g_textureManager.records)
            if (r->id == id && r->refCount > 0) return r->refCount;
        return 0;
    }

    testdata::DataFolder folder_;
};

// Channel within two levels of an expected value.
#define EXPECT_LEVEL(actual, expected) EXPECT_NEAR(static_cast<int>(actual), (expected), 3)

}  // namespace fxtest
