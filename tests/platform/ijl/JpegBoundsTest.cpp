// The bounds on what a JPEG header may claim: where a picture's coded data
// ends, and which headers the library's parameter read turns away for the
// data they come with. Pictures are claimed by an 8 x 8 picture with another
// size in its frame header and its coded data padded to a chosen length.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ijl/JpegBounds.h"
#include "platform/ijl/ijl.h"
#include "tools/writers/JpegWriter.h"

namespace {

struct EndCase {
    const char* what;
    std::vector<uint8_t> bytes;  // the bytes after a header
    uint64_t coded;              // bytes before the end-of-image marker
    bool ended;
};

const EndCase kEndCases[] = {
    {"data without an end", {0x12, 0x34, 0x56}, 3, false},
    {"an end at once", {0xFF, 0xD9, 0x12}, 0, true},
    {"data after the end is not counted", {0x12, 0x34, 0xFF, 0xD9, 0, 0, 0, 0xFF, 0xD9, 0}, 2, true},
    {"a stuffed FF is data", {0x12, 0xFF, 0x00, 0x34, 0xFF, 0xD9}, 4, true},
    {"a stuffed FF before the end's bytes", {0xFF, 0x00, 0xFF, 0xD9, 0xFF, 0x00, 0xFF}, 2, true},
    {"fill bytes before the end", {0x12, 0xFF, 0xFF, 0xFF, 0xD9, 0x34}, 3, true},
    {"restart markers carry no length", {0x12, 0xFF, 0xD0, 0x34, 0xFF, 0xD7, 0x56, 0xFF, 0xD9}, 7, true},
    // Between scans: a table whose bytes hold FF D9, then the next scan's header.
    {"a segment is skipped whole",
     {0x12, 0xFF, 0xC4, 0x00, 0x06, 0xFF, 0xD9, 0xFF, 0xD9, 0x34, 0xFF, 0xDA, 0x00, 0x03, 0xFF, 0x56, 0xFF, 0xD9},
     16, true},
    {"a segment running past the data", {0x12, 0xFF, 0xFE, 0x10, 0x00, 0xFF, 0xD9}, 7, false},
    {"a marker cut at the end", {0x12, 0xFF}, 2, false},
};

TEST(JpegBoundsTest, CodedDataEndsAtTheEndOfImageMarker) {
    for (const EndCase& c : kEndCases) {
        SCOPED_TRACE(c.what);
        // Whole, in two pieces split anywhere, and byte by byte: the same end.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            ijl::CodedDataEnd end;
            end.feed(c.bytes.data(), split);
            end.feed(c.bytes.data() + split, c.bytes.size() - split);
            EXPECT_EQ(end.bytes(), c.coded) << "split at " << split;
            EXPECT_EQ(end.ended(), c.ended) << "split at " << split;
        }
        ijl::CodedDataEnd end;
        for (uint8_t b : c.bytes) end.feed(&b, 1);
        EXPECT_EQ(end.bytes(), c.coded) << "byte by byte";
        EXPECT_EQ(end.ended(), c.ended) << "byte by byte";
    }
}

int readParams(const std::vector<uint8_t>& jpeg) {
    ijl::Properties props{};
    ijl::initProperties(&props);
    props.jpegData = jpeg.data();
    props.jpegSize = static_cast<int>(jpeg.size());
    const int result = ijl::read(&props, ijl::kReadParamsFromMemory);
    ijl::freeProperties(&props);
    return result;
}

// An 8 x 8 picture claiming width x height with `coded` bytes of coded data.
std::vector<uint8_t> claim(const std::vector<uint8_t>& block, int width, int height, size_t coded) {
    return testjpeg::withCodedBytes(testjpeg::withFrameSize(block, width, height), coded);
}

std::vector<uint8_t> appended(std::vector<uint8_t> jpeg, size_t zeros) {
    jpeg.insert(jpeg.end(), zeros, 0);
    return jpeg;
}

struct ClaimCase {
    const char* what;
    std::vector<uint8_t> jpeg;
    bool taken;
};

std::vector<ClaimCase> claimCases() {
    const testjpeg::Picture red = testjpeg::solidPicture(8, 8, {230, 20, 20});
    testjpeg::Options arithmetic;
    arithmetic.arithmetic = true;
    testjpeg::Options progressive;
    progressive.progressive = true;
    const std::vector<uint8_t> sequential = testjpeg::encode(red);
    const std::vector<uint8_t> dcFirst = testjpeg::encode(red, progressive);
    const std::vector<uint8_t> flat = testjpeg::encode(red, arithmetic);
    // A sequential scan of 1024 x 1024 colour pixels: 3 x 128 x 128 blocks,
    // two bits each at the least, 12288 bytes; a progressive DC scan, one bit.
    // Past 2048 x 2048 pixels, a byte for each 1024: 2048 x 2049 needs 4098.
    return {
        {"sequential, two bits a block", claim(sequential, 1024, 1024, 12288), true},
        {"sequential, a byte less", claim(sequential, 1024, 1024, 12287), false},
        {"progressive DC scan, one bit a block", claim(dcFirst, 1024, 1024, 6144), true},
        {"progressive DC scan, a byte less", claim(dcFirst, 1024, 1024, 6143), false},
        {"arithmetic, 1024 pixels a byte", claim(flat, 2048, 2049, 4098), true},
        {"arithmetic, a byte less", claim(flat, 2048, 2049, 4097), false},
        {"arithmetic 2048 x 2048 in a few bytes", testjpeg::withFrameSize(flat, 2048, 2048), true},
        // Data after the end-of-image marker holds nothing of the picture.
        {"10000 x 10000 with 100 KB of coded data", claim(flat, 10000, 10000, 100000), true},
        {"10000 x 10000 with 100 KB after its end", appended(testjpeg::withFrameSize(flat, 10000, 10000), 100000),
         false},
        // The most pixels any picture may have, whatever its data.
        {"16384 x 16384 with the data for it", claim(flat, 16384, 16384, 262144), true},
        {"65500 x 4098 with the data for it", claim(flat, 65500, 4098, 262128), true},
        {"16384 x 16385 with the data for it", claim(flat, 16384, 16385, 262160), false},
        {"65500 x 65500 in 4 MiB of coded data", claim(flat, 65500, 65500, 4 << 20), false},
    };
}

}  // namespace

// The parameter read takes a header exactly when its picture is one any
// picture may be and the coded data before the end-of-image marker can hold
// it: a Huffman scan's fewest bits a block, and past 2048 x 2048 pixels a byte
// for each 1024.
TEST(JpegBoundsTest, ParameterReadTakesWhatTheCodedDataCanHold) {
    for (const ClaimCase& c : claimCases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(readParams(c.jpeg), c.taken ? ijl::kOk : ijl::kErrorDecode);
    }
}
