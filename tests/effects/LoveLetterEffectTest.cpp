// The love-letter scene without a readable archive: the scene stays empty and
// unplayed, only the depth clear and the depth state remain; release is safe.
#include <gtest/gtest.h>

#include "effects/LoveLetterEffect.h"
#include "runtime/GlApi.h"
#include "runtime/RenderStateCache.h"
#include "scene/Scene.h"
#include "tests/support/GlHarness.h"

namespace {

TEST(LoveLetterEffectTest, UnreadableSceneOnlyClearsDepthAndReleasesCleanly) {
    ZZ_REQUIRE_GL();
    LoveLetterEffect fx;  // no archive is open in this process
    ASSERT_NE(fx.scene, nullptr);
    EXPECT_EQ(fx.scene->cameraIndex, 2);
    EXPECT_EQ(fx.init(), 1);
    glViewport(0, 0, 64, 64);
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glMatrixMode(GL_PROJECTION);
    EXPECT_EQ(fx.render(1.0f), 1);
    float depth = 0;
    glReadPixels(3, 3, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    EXPECT_NEAR(depth, 1.0f, 1e-4);
    EXPECT_TRUE(g_renderStateCache.current.depthTest);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_PROJECTION) << "an unplayed scene leaves the matrices alone";
    EXPECT_EQ(fx.release(), 1);
    EXPECT_EQ(fx.scene, nullptr);
    EXPECT_EQ(fx.depthState, nullptr);
    EXPECT_EQ(fx.render(2.0f), 1);
    EXPECT_EQ(fx.init(), 1);
}

}  // namespace
