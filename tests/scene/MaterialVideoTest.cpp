// The video frame calls on writer-made AVIs (codecs, seeking, orientation,
// stretching, damaged files) and the video material's frame choice and upload.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ExtensionLoader.h"
#include "platform/vfw/vfw.h"
#include "platform/win32/testcontrol.h"
#include "scene/VideoTextureMaterial.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/GlTest.h"
#include "tools/writers/AviWriter.h"

namespace {

// Each channel may differ by at most 8 either way, so near(228, 220) holds and near(229, 220) does
// not.
constexpr int kTolerance = 8;  // lossy codecs and bilinear stretching

bool near(int a, int b) { return std::abs(a - b) <= kTolerance; }

// Writes the test pattern clip under a textures folder relative to the working directory; a failed
// write is reported with the writer's reason, but the path is still returned, so a later open
// fails on its own.
std::string writeClip(const testdata::DataFolder&, const std::string& name, const testavi::Options& o) {
    std::string why;
    std::filesystem::create_directories("textures");
    const std::string path = "textures/" + name;
    EXPECT_TRUE(testavi::writeAvi(path, o, testavi::Pattern(), &why)) << why;
    return path;
}

// Pixel (x, row) of a packed bottom-up DIB as B, G, R.
const uint8_t* dibPixel(const void* dib, int x, int row) {
    const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
    // Rows of 24-bit pixels are padded to a multiple of four bytes: width 64 gives 192 bytes,
    // width 5 gives 15 rounded up to 16.
    const int stride = (h->biWidth * 3 + 3) & ~3;
    // Pixel data follows the header (biSize bytes) and a colour table of biClrUsed four-byte
    // entries; because the DIB is bottom-up, row 0 is the picture's bottom line.
    return static_cast<const uint8_t*>(dib) + h->biSize + 4 * h->biClrUsed + row * stride + x * 3;
}

class VideoTest : public ::testing::Test {
protected:
    // Each test gets its own AVIFileInit/AVIFileExit pair, so no stream or frame handle outlives
    // the library between tests.
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }
    testdata::DataFolder folder;
};

}  // namespace

TEST_F(VideoTest, FramesOfEveryCodecComeOutAsBottomUpDibsInAnyOrder) {
    // Each codec is written as a 30-frame clip with the writer's default size, which the checks
    // below expect to be 64 by 48.
    for (const char* codec : {"mpeg4", "mjpeg", "rawvideo", "ffv1"}) {
        testavi::Options o;
        o.codec = codec;
        o.frames = 30;
        const std::string path = writeClip(folder, std::string("clip_") + codec + ".avi", o);
        PAVISTREAM stream = nullptr;
        ASSERT_EQ(AVIStreamOpenFromFileA(&stream, path.c_str(), streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK)
            << codec;
        AVISTREAMINFOA info;
        ASSERT_EQ(AVIStreamInfoA(stream, &info, sizeof(info)), AVIERR_OK);
        EXPECT_EQ(info.rcFrame.right - info.rcFrame.left, 64) << codec;
        EXPECT_EQ(info.rcFrame.bottom - info.rcFrame.top, 48) << codec;
        EXPECT_EQ(AVIStreamLength(stream), 30) << codec;
        // 30 frames taking 1200 ms means 40 ms a frame, that is 25 frames a second.
        EXPECT_EQ(AVIStreamSampleToTime(stream, 30), 1200) << codec;

        PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr);
        ASSERT_NE(frames, nullptr) << codec;
        // The order jumps forward and back, repeats frame 3 and returns to 0, so every codec must
        // decode correctly after any seek, not only on sequential reads.
        for (int n : {0, 1, 2, 17, 29, 3, 3, 28, 0}) {
            void* dib = AVIStreamGetFrame(frames, n);
            ASSERT_NE(dib, nullptr) << codec << " frame " << n;
            const auto* h = static_cast<const BITMAPINFOHEADER*>(dib);
            EXPECT_EQ(h->biSize, 40u);
            EXPECT_EQ(h->biWidth, 64);
            EXPECT_EQ(h->biHeight, 48);
            EXPECT_EQ(h->biBitCount, 24);
            EXPECT_EQ(h->biCompression, static_cast<DWORD>(BI_RGB));
            // Row 2 of 48 lies near the picture's bottom and row 45 near its top, because the DIB
            // stores rows bottom-up.
            const uint8_t* bottom = dibPixel(dib, 32, 2);  // the picture's bottom half: blue
            const uint8_t* top = dibPixel(dib, 32, 45);    // its top half: red
            // The pattern's green level depends on the frame number, so a wrongly chosen frame
            // shows up as a wrong green.
            const int green = testavi::greenOfFrame(n);
            EXPECT_TRUE(near(bottom[0], 220) && near(bottom[1], green) && near(bottom[2], 30))
                << codec << " frame " << n << " bottom BGR " << int(bottom[0]) << " " << int(bottom[1]) << " "
                << int(bottom[2]) << ", green expected " << green;
            EXPECT_TRUE(near(top[0], 30) && near(top[1], green) && near(top[2], 220))
                << codec << " frame " << n << " top BGR " << int(top[0]) << " " << int(top[1]) << " "
                << int(top[2]);
        }
        // With a length of 30, index 30 is one past the last frame and -1 is before the first;
        // both must give null.
        EXPECT_EQ(AVIStreamGetFrame(frames, 30), nullptr);
        EXPECT_EQ(AVIStreamGetFrame(frames, -1), nullptr);
        EXPECT_EQ(AVIStreamGetFrameClose(frames), AVIERR_OK);
        AVIStreamRelease(stream);
    }
}

TEST_F(VideoTest, NamesAreDataFileNames) {
    testavi::Options o;
    o.frames = 2;
    writeClip(folder, "Clip.AVI", o);
    PAVISTREAM stream = nullptr;
    // The file was written as textures/Clip.AVI, so this open succeeds only if lookups ignore case
    // and accept a backslash separator.
    EXPECT_EQ(AVIStreamOpenFromFileA(&stream, "TEXTURES\\clip.avi", streamtypeVIDEO, 0, OF_READ, nullptr),
              AVIERR_OK);
    if (stream) AVIStreamRelease(stream);
    // An absolute path, a path that climbs out with "..", and a file that does not exist must all
    // be refused.
    for (const char* refused : {"/etc/passwd", "../textures/Clip.AVI", "textures/missing.avi"}) {
        // The stream is preset to a non-null dummy so the check below proves that a refused open
        // clears it.
        stream = reinterpret_cast<PAVISTREAM>(1);
        EXPECT_NE(AVIStreamOpenFromFileA(&stream, refused, streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK)
            << refused;
        EXPECT_EQ(stream, nullptr);
    }
}

TEST_F(VideoTest, DrawDibStretchesTheWholeSourceIntoTheSection) {
    // A 5 x 2 source (rows of 15 bytes padded to 16): left column red, the rest
    // green, blue in the top row.
    BITMAPINFOHEADER h = {};
    h.biSize = 40;
    h.biWidth = 5;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    // Each row holds 5 × 3 = 15 bytes, padded to 16.
    std::vector<uint8_t> bits(16 * 2, 0);  // bottom row first
    for (int row = 0; row < 2; ++row)
        for (int x = 0; x < 5; ++x) {
            uint8_t* p = &bits[row * 16 + x * 3];
            p[2] = x == 0 ? 255 : 0;
            p[1] = x == 0 ? 0 : 255;
            p[0] = row == 1 ? 200 : 0;  // top row (stored last) has blue
        }
    HDC dc = CreateCompatibleDC(nullptr);
    BITMAPINFO info = {};
    info.bmiHeader = h;
    // The destination is 256 × 256 at 24 bits, so its rows are 768 bytes with no padding, which
    // the at() lambda relies on.
    info.bmiHeader.biWidth = 256;
    info.bmiHeader.biHeight = 256;
    void* dibBits = nullptr;
    HBITMAP section = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &dibBits, nullptr, 0);
    ASSERT_NE(section, nullptr);
    ASSERT_NE(dibBits, nullptr);
    SelectObject(dc, section);
    HDRAWDIB drawDib = DrawDibOpen();
    // The whole 5 × 2 source is stretched over the 256 × 256 section, so source column 0 (red)
    // lands at x 0, column 4 (green) at x 255, and the stored-last source row becomes the top
    // destination row.
    ASSERT_TRUE(DrawDibDraw(drawDib, dc, 0, 0, 256, 256, &h, bits.data(), 0, 0, 5, 2, 0));
    const auto* d = static_cast<const uint8_t*>(dibBits);
    auto at = [&](int x, int row) { return d + row * 768 + x * 3; };
    EXPECT_EQ(at(0, 0)[2], 255) << "bottom-left is red";
    EXPECT_EQ(at(0, 0)[0], 0);
    EXPECT_EQ(at(255, 0)[1], 255) << "bottom-right is green";
    EXPECT_EQ(at(255, 255)[0], 200) << "top row keeps its blue";
    EXPECT_EQ(at(0, 255)[2], 255);
    // Rectangles outside either picture draw nothing.
    EXPECT_FALSE(DrawDibDraw(drawDib, dc, 0, 0, 256, 256, &h, bits.data(), 0, 0, 6, 2, 0));
    EXPECT_FALSE(DrawDibDraw(drawDib, dc, 0, 0, 257, 256, &h, bits.data(), 0, 0, 4, 2, 0));
    h.biBitCount = 32;
    EXPECT_FALSE(DrawDibDraw(drawDib, dc, 0, 0, 256, 256, &h, bits.data(), 0, 0, 4, 2, 0));
    DeleteObject(section);
    // The section selected into the DC has been deleted, so this draw is expected to fail.
    EXPECT_FALSE(DrawDibDraw(drawDib, dc, 0, 0, 16, 16, &h, bits.data(), 0, 0, 4, 2, 0));
    DrawDibClose(drawDib);
    DeleteDC(dc);

    // 1 << 20 pixels × 3 bytes × 256 rows would need about 805 million bytes; the call must refuse
    // it and leave the bits pointer null.
    info.bmiHeader.biWidth = 1 << 20;
    EXPECT_EQ(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &dibBits, nullptr, 0), nullptr);
    EXPECT_EQ(dibBits, nullptr);
}

// For each codec and each kind of damage, the file may either fail to open, leaving the stream
// null, or open and be read to the end without crashing.
TEST_F(VideoTest, DamagedFilesFailCleanly) {
  for (const char* codec : {"mpeg4", "rawvideo"}) {
    testavi::Options o;
    o.frames = 20;
    o.codec = codec;
    const std::string good = writeClip(folder, "good.avi", o);
    const std::vector<uint8_t> bytes = testavi::readBytes(good);
    const testavi::Damage kinds[] = {testavi::Damage::Truncated,     testavi::Damage::HeaderOnly,
                                     testavi::Damage::HugeFrameSize, testavi::Damage::HugeLength,
                                     testavi::Damage::ZeroRate,      testavi::Damage::GarbageFrames};
    for (testavi::Damage kind : kinds) {
        testavi::writeBytes("textures/bad.avi", testavi::damaged(bytes, kind));
        PAVISTREAM stream = nullptr;
        if (AVIStreamOpenFromFileA(&stream, "textures/bad.avi", streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK) {
            EXPECT_EQ(stream, nullptr);
            continue;
        }
        AVISTREAMINFOA info;
        AVIStreamInfoA(stream, &info, sizeof(info));
        // Even after HugeFrameSize damage, the reported frame width must stay within 16384.
        EXPECT_LE(info.rcFrame.right, 16384) << int(kind);
        const LONG length = AVIStreamLength(stream);
        PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr);
        if (frames) {
            // The reads include length - 1 and length / 2, computed from whatever length the
            // damaged header reports; results are ignored, since only returning without a crash
            // matters here.
            for (LONG n : {LONG{0}, LONG{5}, LONG{19}, LONG{2}, length - 1, length / 2}) AVIStreamGetFrame(frames, n);
            AVIStreamGetFrameClose(frames);
        }
        AVIStreamRelease(stream);
    }
  }
    // A zero-byte file must be refused outright.
    testavi::writeBytes("textures/empty.avi", {});
    PAVISTREAM stream = nullptr;
    EXPECT_NE(AVIStreamOpenFromFileA(&stream, "textures/empty.avi", streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
}

class VideoMaterialTest : public ::testing::Test {
protected:
    // The test is skipped without a GL context, and the extension entry points are loaded before
    // any material creates its texture.
    void SetUp() override {
        ZZ_REQUIRE_GL();
        g_extensionLoader.load();
    }
    testdata::DataFolder folder;
};

TEST_F(VideoMaterialTest, FrameFollowsSecondsAndRepeats) {
    testavi::Options o;
    o.width = 16;
    o.height = 16;
    // 100 frames at 40 ms make a 4-second loop.
    o.frames = 100;  // 40 ms a frame
    writeClip(folder, "loop.AVI", o);
    VideoTextureMaterial m("screen");
    m.colourMapName = strdup("loop.AVI");
    m.load();
    ASSERT_EQ(m.failed, 0);
    EXPECT_EQ(m.kind, kMaterialProcedural);
    EXPECT_EQ(m.video.length, 100);
    EXPECT_EQ(m.video.msPerFrame, 40);
    // Expected frames follow seconds × 25, rounded and wrapped at 100: 3.99 s gives 99.75, which
    // rounds to 100 and wraps to 0, and 5.04 s gives 126, which wraps to 26; the halfway cases
    // 0.02 s and 0.06 s are pinned to frames 0 and 2.
    const struct { float seconds; int frame; } cases[] = {
        {0.0f, 0}, {1.0f, 25}, {4.0f, 0}, {0.02f, 0}, {0.06f, 2}, {0.059f, 1}, {3.99f, 0}, {5.04f, 26}, {400.0f, 0},
    };
    for (const auto& c : cases) {
        const float seconds = c.seconds;
        m.update(&seconds);
        EXPECT_EQ(m.currentFrame, c.frame) << "at " << c.seconds << " s";
        const int green = testavi::greenOfFrame(c.frame);
        // dibBits[1] is the green byte of the first pixel (B, G, R order), so this checks that the
        // decoded picture changed, not just the frame index.
        EXPECT_TRUE(near(m.video.dibBits[1], green)) << "at " << c.seconds << " s green " << int(m.video.dibBits[1]);
    }
}

TEST_F(VideoMaterialTest, UploadFillsTheWholeTextureInRgbBottomRowFirst) {
    testavi::Options o;
    o.width = 320;
    o.height = 240;
    o.frames = 3;
    o.codec = "rawvideo";
    writeClip(folder, "wide.AVI", o);
    VideoTextureMaterial m("screen");
    m.colourMapName = strdup("wide.AVI");
    m.load();
    ASSERT_EQ(m.failed, 0);
    // 0.08 s × 25 = frame 2.
    const float seconds = 0.08f;  // frame 2
    m.update(&seconds);
    EXPECT_EQ(m.currentFrame, 2);
    std::vector<uint8_t> texels(256 * 256 * 3);
    glBindTexture(GL_TEXTURE_2D, m.texture);
    // Packing alignment 1 keeps the read-back rows tight, so texel (x, t) sits at (t × 256 + x) ×
    // 3.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, texels.data());
    auto rgb = [&](int x, int t) { return &texels[(t * 256 + x) * 3]; };
    const int green = testavi::greenOfFrame(2);
    for (int x : {0, 128, 255}) {
        // The 320 × 240 picture is stretched to fill all 256 × 256 texels, and the first texture
        // row is the picture's bottom; in RGB order, blue 220 appears at index 2.
        const uint8_t* first = rgb(x, 0);    // the picture's bottom row: blue
        const uint8_t* last = rgb(x, 255);   // its top row: red
        EXPECT_TRUE(near(first[0], 30) && near(first[1], green) && near(first[2], 220))
            << "t = 0, x " << x << ": " << int(first[0]) << " " << int(first[1]) << " " << int(first[2]);
        EXPECT_TRUE(near(last[0], 220) && near(last[1], green) && near(last[2], 30))
            << "t = 255, x " << x << ": " << int(last[0]) << " " << int(last[1]) << " " << int(last[2]);
    }

    // Texture generation is switched on first, so the check below shows that apply() turns it off.
    glEnable(GL_TEXTURE_GEN_S);
    m.opacity = 0.25f;
    m.apply(0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), m.texture);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    GLfloat d[4];
    glGetMaterialfv(GL_FRONT, GL_DIFFUSE, d);
    // The material's opacity becomes the alpha of the front diffuse colour.
    EXPECT_EQ(d[3], 0.25f);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(VideoMaterialTest, MissingOrDamagedVideoFailsSilently) {
    // Message boxes are recorded instead of shown; at the end the record must be empty, so none of
    // these failures may raise one.
    win32test::recordMessageBoxes(true);
    VideoTextureMaterial missing("screen");
    missing.colourMapName = strdup("none.AVI");
    missing.load();
    EXPECT_EQ(missing.failed, 1);
    EXPECT_NE(missing.texture, 0u) << "the texture exists all the same";
    const float seconds = 1.0f;
    missing.update(&seconds);
    EXPECT_EQ(missing.currentFrame, 0) << "no frame is chosen";

    testavi::Options o;
    o.frames = 10;
    const std::string good = writeClip(folder, "good.AVI", o);
    testavi::writeBytes("textures/huge.AVI", testavi::damaged(testavi::readBytes(good), testavi::Damage::HugeFrameSize));
    VideoTextureMaterial huge("screen");
    huge.colourMapName = strdup("huge.AVI");
    huge.load();
    // The picture size comes from the codec's own headers, or the open fails.
    EXPECT_TRUE(huge.failed == 1 || (huge.video.frameWidth == 64 && huge.video.frameHeight == 48));

    testavi::writeBytes("textures/noise.AVI", testavi::damaged(testavi::readBytes(good), testavi::Damage::GarbageFrames));
    VideoTextureMaterial noisy("screen");
    noisy.colourMapName = strdup("noise.AVI");
    noisy.load();
    // Updating at several times, including a step back to 0.04 s, drives the decoder through the
    // garbage frames.
    for (float s : {0.0f, 0.1f, 0.2f, 0.04f}) noisy.update(&s);
    EXPECT_TRUE(win32test::takeMessageBoxes().empty());
    win32test::recordMessageBoxes(false);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
