// The AVIFile calls' 32-bit results: stream lengths and times that do not fit a
// LONG are held at its limits, never cut to their low 32 bits.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vfw/vfw.h"
#include "tests/resources/DataFolder.h"
#include "tests/support/PipeWatchdog.h"
#include "tools/writers/AviWriter.h"

namespace {

constexpr LONG kLongMax = 0x7FFFFFFF;
constexpr LONG kLongMin = -kLongMax - 1;

// Every frame count of the file's headers (main header, stream header, OpenDML
// header) set to `frames`.
std::vector<uint8_t> withFrameCount(std::vector<uint8_t> avi, uint32_t frames) {
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4 && at + i < avi.size(); ++i) avi[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto find = [&](const char* tag, size_t from) {
        const std::string bytes(avi.begin(), avi.end());
        return bytes.find(tag, from);
    };
    int patched = 0;
    for (const auto& [tag, offset] : {std::pair<const char*, size_t>{"avih", 8 + 16}, {"strh", 8 + 32}, {"dmlh", 8}}) {
        for (size_t at = find(tag, 0); at != std::string::npos; at = find(tag, at + 4)) {
            put32(at + offset, frames);
            ++patched;
        }
    }
    EXPECT_GE(patched, 2) << "no AVI headers found";
    return avi;
}

class AviFileTest : public ::testing::Test {
protected:
    void SetUp() override { AVIFileInit(); }
    void TearDown() override { AVIFileExit(); }

    // A 25 frames-a-second clip of 10 frames, its headers claiming `frames`.
    PAVISTREAM openClaiming(uint32_t frames) {
        testavi::Options o;
        o.width = 16;
        o.height = 16;
        o.codec = "rawvideo";
        std::string why;
        EXPECT_TRUE(testavi::writeAvi("clip.avi", o, testavi::Pattern(), &why)) << why;
        testavi::writeBytes("claim.avi", withFrameCount(testavi::readBytes("clip.avi"), frames));
        PAVISTREAM stream = nullptr;
        EXPECT_EQ(AVIStreamOpenFromFileA(&stream, "claim.avi", streamtypeVIDEO, 0, OF_READ, nullptr), AVIERR_OK);
        return stream;
    }

    testdata::DataFolder folder;
};

}  // namespace

TEST_F(AviFileTest, LengthBeyondALongIsHeldAtItsLimit) {
    const struct {
        uint32_t claimed;
        LONG length;
    } cases[] = {
        {0x7FFFFFFFu, kLongMax},
        {0x80000000u, kLongMax},  // was read as -2147483648
        {0xFFFFFFFFu, kLongMax},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.claimed);
        PAVISTREAM stream = openClaiming(c.claimed);
        ASSERT_NE(stream, nullptr);
        const LONG length = AVIStreamLength(stream);
        AVISTREAMINFOA info;
        ASSERT_EQ(AVIStreamInfoA(stream, &info, sizeof(info)), AVIERR_OK);
        EXPECT_EQ(length, c.length);
        EXPECT_EQ(info.dwLength, static_cast<DWORD>(length));
        PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr);
        ASSERT_NE(frames, nullptr);
        EXPECT_NE(AVIStreamGetFrame(frames, 0), nullptr);
        AVIStreamGetFrame(frames, length - 1);  // past the real frames: may fail, must not crash
        AVIStreamGetFrameClose(frames);
        AVIStreamRelease(stream);
    }
}

TEST_F(AviFileTest, TimesBeyondALongAreHeldAtItsLimits) {
    PAVISTREAM stream = openClaiming(10);
    ASSERT_NE(stream, nullptr);
    // 40 ms a frame.
    const struct {
        LONG frame;
        LONG ms;
    } cases[] = {
        {0, 0},
        {25, 1000},
        {53687091, 2147483640},  // the last whole frame below the limit
        {53687092, kLongMax},    // 2147483680 ms
        {kLongMax, kLongMax},    // was -40
        {-25, -1000},
        {kLongMin, kLongMin},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AVIStreamSampleToTime(stream, c.frame), c.ms) << "frame " << c.frame;
    }
    AVIStreamRelease(stream);
}

// A named pipe opens as a missing file does, and the open does not wait on it.
TEST(AviFilePipeTest, APipeOpensAsAMissingFile) {
    testdata::DataFolder folder;
    ASSERT_TRUE(testpipes::makePipe("pipe.avi"));
    testpipes::PipeWatchdog watchdog({"pipe.avi"});
    AVIFileInit();
    const auto open = [](const char* name) {
        PAVISTREAM stream = nullptr;
        const HRESULT result = AVIStreamOpenFromFileA(&stream, name, streamtypeVIDEO, 0, OF_READ, nullptr);
        if (stream) AVIStreamRelease(stream);
        return result;
    };
    EXPECT_EQ(open("pipe.avi"), open("missing.avi"));
    EXPECT_EQ(open("pipe.avi"), AVIERR_FILEOPEN);
    AVIFileExit();
    EXPECT_FALSE(watchdog.stuck()) << "the open waited on the pipe";
}
