// The love-letter scene without a readable archive: the scene stays empty and
// unplayed, only the depth clear and the depth state remain; release is safe.
#include <gtest/gtest.h>

#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/LoveLetterEffect.h"
#include "scene/Scene.h"
#include "tests/support/GlTest.h"

namespace {

TEST(LoveLetterEffectTest, UnreadableSceneOnlyClearsDepthAndReleasesCleanly) {
    ZZ_REQUIRE_GL();
    LoveLetterEffect fx;  // no archive is open in this process
    ASSERT_NE(fx.scene, nullptr);
    // The camera index is set even though no scene file could be read.
    EXPECT_EQ(fx.scene->cameraIndex, 2);
    EXPECT_EQ(fx.init(), 1);
    glViewport(0, 0, 64, 64);
    // The depth buffer is cleared to 0.5 first; reading 1.0 afterwards shows the render cleared
    // depth with the restored default of 1.0.
    glClearDepth(0.5);
    glClear(GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    // Projection mode is selected beforehand to see whether the render switches the matrix mode.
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
    // release leaves both pointers null, and render and init afterwards still return 1 without
    // touching them.
    EXPECT_EQ(fx.scene, nullptr);
    EXPECT_EQ(fx.depthState, nullptr);
    EXPECT_EQ(fx.render(2.0f), 1);
    EXPECT_EQ(fx.init(), 1);
}

}  // namespace

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "resources/DataArchive.h"
#include "tools/writers/KsfWriter.h"
#include "tools/writers/RarWriter.h"

namespace {

TEST(LoveLetterEffectTest, PlaysTheArchivedSceneThroughCameraTwo) {
    ZZ_REQUIRE_GL();
    ksf::Writer writer;
    for (uint32_t i = 0; i < 3; ++i) {
        ksf::Camera camera;
        camera.id = i;
        camera.name = "camera" + std::to_string(i);
        // Each camera gets its own distance, so the three are distinct in the scene.
        camera.defaultPosition = {0, 0, 10.0f + i};
        writer.camera(camera);
    }
    const std::vector<uint8_t> file = writer.finish();
    rarwriter::Member member;
    member.name = "loveletter.ksf";
    member.data.assign(file.begin(), file.end());
    const rarwriter::Built built = rarwriter::writeArchive({member});

    char dirTemplate[] = "/tmp/zz_loveletter_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::string path = std::string(dirTemplate) + "/scenes.dat";
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(built.archive.data(), 1, built.archive.size(), out);
    std::fclose(out);
    char cwd[PATH_MAX];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    // The archive is opened by a relative name, so the working directory must be the temporary
    // folder.
    ASSERT_EQ(chdir(dirTemplate), 0);
    ASSERT_EQ(g_dataArchive.open("scenes.dat"), 1);

    {
        LoveLetterEffect fx;
        ASSERT_EQ(fx.scene->cameras.size(), 3u);
        fx.init();
        glViewport(0, 0, 64, 64);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // The translation of 7 is a marker: the render pushes and pops the modelview, so it must
        // still be there afterwards.
        glTranslatef(7, 0, 0);
        EXPECT_EQ(fx.render(0.5f), 1);
        // The scene plays through its camera at index 2, the third one.
        EXPECT_EQ(fx.scene->activeCamera, fx.scene->cameras[2]);
        GLint mode = 0, depth = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
        EXPECT_EQ(mode, GL_MODELVIEW);
        EXPECT_EQ(depth, 1);
        GLfloat m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        EXPECT_FLOAT_EQ(m[12], 7.0f) << "the pop restores the saved modelview";
    }
    // The old directory is restored before the file and folder are removed.
    EXPECT_EQ(chdir(cwd), 0);
    std::remove(path.c_str());
    rmdir(dirTemplate);
}

}  // namespace
