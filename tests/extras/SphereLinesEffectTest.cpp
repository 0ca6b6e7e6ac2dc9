// The line effects' geometry from a known frame buffer, from noise, and from a
// video; their boxes when the video is missing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

#include "extras/SphereLinesEffect.h"
#include "platform/win32/testcontrol.h"
#include "resources/Noise.h"
#include "tests/extras/LineCapture.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"
#include "tools/writers/AviWriter.h"

namespace {

float sumOf(float x, float y, float z, int octaves) {
    float sum = 0, amp = 1;
    for (int k = 0; k < octaves; ++k) {
        sum += amp * noise3f(x, y, z);
        amp *= 0.9f;
        x *= 2;
        y *= 2;
    }
    return sum;
}

// The grey is the magnitude of the sum, times 100, rounded. Only its low eight bits are kept, so a
// sum of -1.234 gives 123, and 2.6 gives 260 & 0xff = 4.
int greyOf(float x, float y, float z) { return static_cast<int>(std::lrint(std::fabs(sumOf(x, y, z, 4)) * 100.0f)) & 0xff; }

float radius(const std::array<float, 3>& p) { return std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]); }

// The buffer is 256 by 256 RGB, so a row is 768 bytes. i is the column, j the row.
unsigned char* pixel(unsigned char* bits, int i, int j) { return bits + 3 * i + 768 * j; }

}  // namespace

TEST(SphereLinesEffect, MissingVideoShowsTheBoxAndLinesFollowTheRedOfTheFrameBuffer) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    // Message boxes are recorded only around init, then taken and recording is switched off again,
    // so later tests see none of them.
    win32test::recordMessageBoxes(true);
    SphereLinesEffect effect(1);
    effect.init();
    const auto boxes = win32test::takeMessageBoxes();
    win32test::recordMessageBoxes(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Failed To Open The AVI Stream");
    EXPECT_EQ(boxes[0].caption, "Error");
    // Only the icon bits of the box type are compared.
    EXPECT_EQ(boxes[0].type & 0xf0u, MB_ICONWARNING);
    unsigned char* bits = effect.video.video.dibBits;
    ASSERT_NE(bits, nullptr);  // the frame buffer exists without a video
    // The whole buffer is zeroed so that only the pixels set below can produce lines.
    std::memset(bits, 0, 256 * 256 * 3);
    pixel(bits, 0, 0)[0] = 11;   // theta 0: straight up, 40 down to 8.8
    pixel(bits, 0, 0)[1] = 200;
    pixel(bits, 4, 0)[0] = 50;   // length 0
    pixel(bits, 8, 0)[0] = 10;   // no line
    pixel(bits, 64, 0)[0] = 200; // theta ~ pi/2, phi 0: along +z, out to 160
    pixel(bits, 1, 0)[0] = 255;  // not visited
    // Three lines are expected, from red 11, 50 and 200. Red 10 draws nothing, and pixel 1 lies
    // off the every-fourth-pixel grid. The inner end sits at radius 0.8 times red: 11 gives 8.8,
    // 50 gives 40 (a zero-length line) and 200 gives 160.
    const auto lines = testfx::captureLines([&] { effect.render(0.0f); });
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NEAR(lines[0].a.p[1], 40.0f, 0.05f);
    EXPECT_NEAR(lines[0].b.p[1], 8.8f, 0.05f);
    EXPECT_NEAR(lines[0].a.rgb[0], 11 / 255.0f, 1e-3f);
    EXPECT_NEAR(lines[0].a.rgb[1], 200 / 255.0f, 1e-3f);
    // Only the start of a line takes the pixel's colour. The far end carries red 0.
    EXPECT_EQ(lines[0].b.rgb[0], 0.0f);
    EXPECT_NEAR(radius(lines[1].a.p), 40.0f, 0.05f);
    EXPECT_NEAR(radius(lines[1].b.p), 40.0f, 0.05f);
    EXPECT_NEAR(lines[2].a.p[2], 40.0f, 0.05f);
    EXPECT_NEAR(lines[2].b.p[2], 160.0f, 0.1f);
    // With no video opened, rendering leaves the frame counter at 0.
    EXPECT_EQ(effect.currentFrame, 0);
}

TEST(SphereLinesEffect, NoiseModeWritesTheGreysOfVisitedPixelsOnly) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    win32test::recordMessageBoxes(true);
    SphereLinesEffect effect(0);
    effect.init();
    win32test::takeMessageBoxes();
    win32test::recordMessageBoxes(false);
    unsigned char* bits = effect.video.video.dibBits;
    ASSERT_NE(bits, nullptr);
    // Filling with 0x77 makes any byte the noise pass does not touch stand out.
    std::memset(bits, 0x77, 256 * 256 * 3);
    const float t = 1.3f;
    const auto lines = testfx::captureLines([&] { effect.drawNoiseLines(t); });
    size_t expected = 0;
    // This loop walks the same 4-pixel grid the effect visits, recomputes each grey from (i / 256,
    // j / 256, t), and counts the greys above 10. Those are the ones that must yield a line.
    for (int i = 0; i < 256; i += 4)
        for (int j = 0; j < 256; j += 4) {
            const int g = greyOf(i / 256.0f, j / 256.0f, t);
            ASSERT_EQ(pixel(bits, i, j)[0], g) << i << "," << j;
            ASSERT_EQ(pixel(bits, i, j)[2], g);
            if (g > 10) ++expected;
        }
    // (1, 0) is off the grid in x and (4, 3) is off it in y, so both keep the fill value.
    EXPECT_EQ(pixel(bits, 1, 0)[0], 0x77);
    EXPECT_EQ(pixel(bits, 4, 3)[1], 0x77);
    ASSERT_EQ(lines.size(), expected);
    // Without at least one line, the loop over lines below would pass without checking anything.
    ASSERT_GT(expected, 0u);
    for (const auto& l : lines) {
        EXPECT_NEAR(radius(l.a.p), 40.0f, 0.05f);
        // The line's length is recovered from its start colour. The inner radius is 0.8 times the
        // red byte, as in the frame-buffer test.
        EXPECT_NEAR(radius(l.b.p), 0.8f * std::lrint(l.a.rgb[0] * 255.0f), 0.1f);
    }
}

TEST(SphereLinesEffect, VideoFramesFollowTimeAndWrap) {
    ZZ_REQUIRE_GL();
    testdata::DataFolder folder;
    std::filesystem::create_directories("textures");
    testavi::Options o;
    o.frames = 10;
    // At 25 frames a second, t 0.12 falls in frame 3. t 0.4 reaches frame 10, which wraps to 0 in
    // a ten-frame clip.
    o.fpsNum = 25;  // 40 ms a frame
    o.codec = "ffv1";
    std::string why;
    // Red 220 on top, 5 at the bottom.
    const testavi::Pattern pattern = [&](int frame, int, int y) {
        // Each frame's green carries its own marker from greenOfFrame, so the grabbed frame can be
        // identified from any pixel.
        const uint8_t g = testavi::greenOfFrame(frame);
        return y < o.height / 2 ? testavi::Rgb{220, g, 30} : testavi::Rgb{5, g, 220};
    };
    ASSERT_TRUE(testavi::writeAvi("textures/test5.avi", o, pattern, &why)) << why;
    win32test::recordMessageBoxes(true);
    SphereLinesEffect effect(1);
    effect.init();
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
    win32test::recordMessageBoxes(false);
    testfx::captureLines([&] { effect.drawVideoLines(0.12f); });
    EXPECT_EQ(effect.currentFrame, 3);
    // Red on top, blue at the bottom: red bytes first after the swap.
    unsigned char* bits = effect.video.video.dibBits;
    // Buffer row 252 holds the red top of the picture and row 4 the blue bottom, so the rows are
    // stored bottom-up.
    EXPECT_GT(pixel(bits, 128, 252)[0], 200);
    EXPECT_LT(pixel(bits, 128, 4)[0], 40);
    // A green near frame 3's marker shows that time 0.12 grabbed frame 3.
    EXPECT_NEAR(pixel(bits, 128, 252)[1], testavi::greenOfFrame(3), 8);
    const auto lines = testfx::captureLines([&] { effect.drawVideoLines(0.4f); });
    EXPECT_EQ(effect.currentFrame, 0);
    // Lines only from the red half of the picture.
    EXPECT_GE(lines.size(), 64u * 31u);
    EXPECT_LE(lines.size(), 64u * 33u);
    for (const auto& l : lines) {
        EXPECT_NEAR(radius(l.a.p), 40.0f, 0.05f);
        EXPECT_NEAR(radius(l.b.p), 0.8f * std::lrint(l.a.rgb[0] * 255.0f), 0.1f);
    }
}
