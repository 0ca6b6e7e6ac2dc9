// The stand-alone video texture: frames reach the bound texture as RGB; a
// missing video shows its box, keeps a frame buffer and grabs nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "extras/VideoTexture.h"
#include "platform/win32/testcontrol.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"
#include "tools/writers/AviWriter.h"

namespace {

// Creates a 256 by 256 RGB texture of zeros and leaves it bound, so any texel the grab does not
// write reads back as 0.
GLuint makeTexture() {
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    std::vector<unsigned char> zero(256 * 256 * 3, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 256, 256, 0, GL_RGB, GL_UNSIGNED_BYTE, zero.data());
    return id;
}

}  // namespace

TEST(VideoTexture, GrabbedFramesReachTheBoundTextureAsRgb) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    std::filesystem::create_directories("textures");
    testavi::Options o;
    o.codec = "ffv1";
    std::string why;
    ASSERT_TRUE(testavi::writeAvi("textures/clip.avi", o, testavi::Pattern(), &why)) << why;
    VideoTexture v;
    // The video needs a memory DC and a DrawDib handle set up before open. The test creates both
    // itself, and deletes the DC after close.
    v.video.memoryDC = CreateCompatibleDC(nullptr);
    v.video.drawDib = DrawDibOpen();
    v.glTexture = makeTexture();
    v.open("textures/clip.avi");
    ASSERT_TRUE(v.usable);
    // At 40 ms a frame, 0.2 s is frame 5. 0.4 s is frame 10, which wraps to 0 in the ten-frame
    // clip.
    EXPECT_EQ(v.frameAt(0.2f), 5);  // 40 ms a frame
    EXPECT_EQ(v.frameAt(0.4f), 0);  // ten frames: wraps
    // The grab writes into whichever texture is bound, so the test's texture is bound first.
    glBindTexture(GL_TEXTURE_2D, v.glTexture);
    v.grabFrame(4);
    std::vector<unsigned char> texels(256 * 256 * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    // A texel's offset is 3 × (x + 256 × row). Row 250 is near the top of the picture and row 5
    // near the bottom.
    const unsigned char* top = &texels[3 * (128 + 256 * 250)];  // rows bottom-up
    const unsigned char* bottom = &texels[3 * (128 + 256 * 5)];
    // Red above blue at the top and blue above red at the bottom show the channels arrive in RGB
    // order rather than swapped.
    EXPECT_GT(top[0], top[2]);
    EXPECT_GT(bottom[2], bottom[0]);
    EXPECT_NEAR(top[1], testavi::greenOfFrame(4), 12);
    v.close();
    DeleteDC(v.video.memoryDC);
    glDeleteTextures(1, &v.glTexture);
}

TEST(VideoTexture, AMissingVideoShowsItsBoxAndGrabsNothing) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    VideoTexture v;
    v.video.memoryDC = CreateCompatibleDC(nullptr);
    v.video.drawDib = DrawDibOpen();
    win32test::recordMessageBoxes(true);
    v.open("textures/none.avi");
    const auto boxes = win32test::takeMessageBoxes();
    win32test::recordMessageBoxes(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed To Open The AVI Stream");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OK | MB_ICONWARNING));
    ASSERT_NE(v.video.dibBits, nullptr);
    // The marker byte 7 must survive the grab, showing that an unusable video writes nothing into
    // the frame buffer.
    v.video.dibBits[0] = 7;
    v.grabFrame(0);
    EXPECT_EQ(v.video.dibBits[0], 7);
    // An unusable video maps any time to frame 0.
    EXPECT_EQ(v.frameAt(3.0f), 0);
    v.close();
    DeleteDC(v.video.memoryDC);
}
