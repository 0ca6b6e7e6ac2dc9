// An environment-mapped triangle group followed by a 2D picture, as a scene part
// and an image fade meet in one frame: the group shows its normal map tiled
// 16 x 8 by its texture matrix, and the picture drawn after it is whole.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "effects/ImageFadeEffect.h"
#include "math/Matrix34.h"
#include "scene/Material.h"
#include "scene/SceneNode.h"
#include "scene/TriangleGroup.h"
#include "tests/effects/EffectFixture.h"

#ifndef GL_TEXTURE_CUBE_MAP_ARB
#define GL_TEXTURE_CUBE_MAP_ARB 0x8513
#endif

namespace {

constexpr uint8_t kA[3] = {220, 60, 30};   // the normal map's two texel colours
constexpr uint8_t kB[3] = {30, 60, 220};

class EnvironmentGroupTest : public fxtest::EffectTest {
protected:
    void SetUp() override {
        fxtest::EffectTest::SetUp();
        if (HasFatalFailure()) return;
        // A 4 x 4 checker of 2 x 2 blocks, so that a texture matrix scaled by
        // (16, 8) repeats it 16 times across and 8 times up a quad.
        std::vector<uint8_t> texels;
        for (int j = 0; j < 4; ++j)
            for (int i = 0; i < 4; ++i) {
                const uint8_t* c = ((i < 2) != (j < 2)) ? kB : kA;
                texels.insert(texels.end(), c, c + 3);
            }
        glGenTextures(1, &normalMap_);
        glBindTexture(GL_TEXTURE_2D, normalMap_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    void TearDown() override {
        glDeleteTextures(1, &normalMap_);
        for (GLenum unit : {GL_TEXTURE1_ARB, GL_TEXTURE0_ARB}) {
            glActiveTextureARB(unit);
            glDisable(GL_TEXTURE_CUBE_MAP_ARB);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
        glMatrixMode(GL_MODELVIEW);
        fxtest::EffectTest::TearDown();
    }

    // A quad over the whole 0..1 space, texture coordinates 0..1, drawn as a
    // scene's opaque pass draws it (or, for a transparent group, its
    // transparent pass): the group's material, then its list.
    void drawEnvironmentQuad(Material* material, bool transparent = false) {
        MeshNode node("quad", "");
        node.update(0, g_matIdentity);
        std::unique_ptr<TriangleGroup> made(transparent ? new TransparentTriangleGroup(2) : new TriangleGroup(2));
        TriangleGroup& group = *made;
        group.node = &node;
        group.material = material;
        group.hasTexCoords = true;
        const float corners[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
        for (int v = 0; v < 6; ++v) {
            group.setPosition(v, Vector3(corners[v][0], corners[v][1], 0));
            group.setTexCoord(v, Vector3(corners[v][0], corners[v][1], 0));
            group.setNormal(v, Vector3(0, 0, 1));
        }
        group.compile();
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 1, 0, 1, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        glColor4f(1, 1, 1, 1);
        // A textured group drawn before leaves unit 0's 2D target on; the
        // environment material itself neither enables nor disables it.
        glActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
        group.draw();
        glFinish();
    }

    static bool near(const std::array<uint8_t, 4>& px, const uint8_t* c) {
        for (int i = 0; i < 3; ++i)
            if (std::abs(int(px[i]) - int(c[i])) > 6) return false;
        return true;
    }

    GLuint normalMap_ = 0;
};

}  // namespace

TEST_F(EnvironmentGroupTest, GroupShowsItsNormalMapTiledSixteenByEight) {
    EnvMapMaterial chrome("chrome");
    chrome.mapFlags = 0x12;
    chrome.load();  // no map names: nothing is loaded
    chrome.normalMapTexture = normalMap_;
    fill(0, 0, 0);
    drawEnvironmentQuad(&chrome);
    ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Cell (k, m) of the 16 x 8 tiling holds one whole checker: its lower-left
    // quarter A, lower-right B, upper-left B, upper-right A.
    int wrong = 0;
    for (int k = 0; k < 16; ++k)
        for (int m = 0; m < 8; ++m)
            for (int qi = 0; qi < 2; ++qi)
                for (int qj = 0; qj < 2; ++qj) {
                    const double u = (k + 0.25 + 0.5 * qi) / 16.0;
                    const double v = (m + 0.25 + 0.5 * qj) / 8.0;
                    const uint8_t* expected = (qi != qj) ? kB : kA;
                    const auto px = at(u, v, 1.0, 1.0);
                    if (!near(px, expected)) {
                        ++wrong;
                        ADD_FAILURE() << "cell " << k << "," << m << " quarter " << qi << qj << ": got "
                                      << int(px[0]) << "," << int(px[1]) << "," << int(px[2]);
                        if (wrong > 8) return;
                    }
                }
}

TEST_F(EnvironmentGroupTest, PictureAfterTheGroupIsWhole) {
    // Left half red, right half blue; flat 8 x 8 blocks survive the JPEG coding.
    putPicture("halves.jpg", testjpeg::colourPicture(64, 64, [](int x, int) {
                   return x < 32 ? testjpeg::Rgb{230, 20, 20} : testjpeg::Rgb{20, 20, 230};
               }));
    ImageFadeEffect picture("halves.jpg", 2.0f, ImageFadeFlags::FullTexture | ImageFadeFlags::ClearDepth, 1.0f);
    picture.init();
    ASSERT_NE(picture.texture, fxtest::kFailed);

    // The same after a group of the transparent pass (opacity below 1).
    for (bool transparent : {false, true}) {
        SCOPED_TRACE(transparent ? "transparent group" : "opaque group");
        EnvMapMaterial chrome("chrome");
        chrome.mapFlags = 0x12;
        chrome.load();
        chrome.normalMapTexture = normalMap_;
        if (transparent) {
            chrome.opacity = 0.5f;
            chrome.transparent = 1;
        }
        fill(0, 0, 0);
        drawEnvironmentQuad(&chrome, transparent);

        // What the group leaves behind for everything drawn after it.
        for (GLenum unit : {GL_TEXTURE0_ARB, GL_TEXTURE1_ARB}) {
            glActiveTextureARB(unit);
            const std::vector<float> m = matrix(GL_TEXTURE_MATRIX);
            for (int i = 0; i < 16; ++i)
                EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << "texture matrix of unit " << unit - GL_TEXTURE0_ARB;
            EXPECT_FALSE(enabled(GL_TEXTURE_CUBE_MAP_ARB)) << "unit " << unit - GL_TEXTURE0_ARB;
        }
        glActiveTextureARB(GL_TEXTURE0_ARB);

        picture.render(0.5f);
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // One picture over the whole 640 x 480 space: every sample of the left half
        // red, every sample of the right half blue (a tiled picture mixes them).
        for (int i = 0; i < 20; ++i) {
            const double x = 640.0 * (i + 0.5) / 20.0;
            if (std::fabs(x - 320.0) < 20.0) continue;  // the filtered seam
            for (double y : {30.0, 170.0, 310.0, 450.0}) {
                const auto px = at(x, y, 640, 480);
                if (x < 320) {
                    EXPECT_TRUE(px[0] > 200 && px[2] < 60) << "left half at " << x << "," << y << ": " << int(px[0])
                                                           << "," << int(px[1]) << "," << int(px[2]);
                } else {
                    EXPECT_TRUE(px[2] > 200 && px[0] < 60) << "right half at " << x << "," << y << ": " << int(px[0])
                                                           << "," << int(px[1]) << "," << int(px[2]);
                }
            }
        }
    }
}
