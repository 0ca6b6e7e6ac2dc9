// RgbaImage (libjpeg) and IjlImage (the JPEG library) against generated JPEGs
// whose pixels are known.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>

#include "resources/IjlImage.h"
#include "resources/RgbaImage.h"
#include "tests/resources/DataFolder.h"

using testdata::DataFolder;
using testdata::near;
using testjpeg::Rgb;

namespace {

// The channels differ by far more than kTolerance, so a coding error cannot make one colour pass
// for another.
const Rgb kRed{230, 20, 20}, kGreen{20, 230, 20}, kBlue{20, 20, 230}, kWhite{250, 250, 250};

// Quadrants of 8x8-aligned blocks: red top-left, green top-right, blue
// bottom-left, white bottom-right.
testjpeg::Picture quadrants(int width, int height) {
    return testjpeg::colourPicture(width, height, [=](int x, int y) {
        // Pixels are split at width / 2 and height / 2. In a 2 x 2 picture, (0,0) is red, (1,0)
        // green, (0,1) blue and (1,1) white, the order checked below.
        bool right = x >= width / 2, bottom = y >= height / 2;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

std::vector<char> readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return std::vector<char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void expectRgb(const uint8_t* px, Rgb want, const std::string& where) {
    // All three channels must lie within kTolerance. On failure the message prints both the value
    // got and the value wanted.
    EXPECT_TRUE(near(px[0], want.r) && near(px[1], want.g) && near(px[2], want.b))
        << where << ": got " << int(px[0]) << "," << int(px[1]) << "," << int(px[2]) << " want " << int(want.r)
        << "," << int(want.g) << "," << int(want.b);
}

struct DamagedCase {
    const char* what;
    // Each damage function builds a new byte vector from a good JPEG.
    std::vector<uint8_t> (*damage)(const std::vector<uint8_t>&);
};

std::vector<uint8_t> cutInHalf(const std::vector<uint8_t>& j) { return testjpeg::truncated(j, j.size() / 2); }
// Keeps the first 200 bytes, which are cut off inside the header segments.
std::vector<uint8_t> headerOnly(const std::vector<uint8_t>& j) { return testjpeg::truncated(j, 200); }
std::vector<uint8_t> empty(const std::vector<uint8_t>&) { return {}; }

// Both loaders run against this same list of broken inputs.
const DamagedCase kDamaged[] = {
    {"cut in half", cutInHalf},
    {"cut inside the headers", headerOnly},
    {"not a JPEG", testjpeg::notJpeg},
    {"frame with no components", testjpeg::badFrameHeader},
    {"overfull Huffman table", testjpeg::badHuffmanTable},
    {"empty", empty},
};

}  // namespace

TEST(RgbaImageTest, TwoByTwoIsTopRowFirstWithOpaqueAlpha) {
    DataFolder data;
    // The same file name is rewritten on each pass, so each load reads the variant just written.
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        testjpeg::Options options;
        options.progressive = progressive;
        data.putJpeg("quad.jpg", quadrants(2, 2), options);
        RgbaImage image;
        ASSERT_EQ(image.load("quad.jpg", 1), 1);
        ASSERT_EQ(image.width(), 2);
        ASSERT_EQ(image.height(), 2);
        const Rgb order[] = {kRed, kGreen, kBlue, kWhite};
        for (int i = 0; i < 4; ++i) {
            // Pixels are four bytes each, row after row with the top row first, so pixel i starts
            // at byte 4 * i.
            expectRgb(image.pixels + 4 * i, order[i], "pixel " + std::to_string(i));
            EXPECT_EQ(image.pixels[4 * i + 3], 255);
        }
        uintptr_t offset = static_cast<uintptr_t>(image.pixels - image.allocation);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(image.pixels) % 32, 0u);
        // pixels is 32-byte aligned and lies 1 to 32 bytes past the start of allocation, never at
        // the start itself.
        EXPECT_TRUE(offset >= 1 && offset <= 32) << offset;
    }
}

TEST(RgbaImageTest, OddSizesConvertEveryPixel) {
    DataFolder data;
    for (int w : {1, 3, 5, 13}) {
        for (int h : {1, 7}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            data.putJpeg("odd.jpg", testjpeg::solidPicture(w, h, kBlue));
            RgbaImage image;
            ASSERT_EQ(image.load("odd.jpg", 1), 1);
            ASSERT_EQ(image.width(), w);
            ASSERT_EQ(image.height(), h);
            expectRgb(image.pixels, kBlue, "first");
            // The last pixel is at 4 * (w * h - 1); for 13 x 7 that is 4 * 90 = 360.
            expectRgb(image.pixels + 4 * (w * h - 1), kBlue, "last");
            EXPECT_EQ(image.pixels[4 * (w * h - 1) + 3], 255);
        }
    }
}

TEST(RgbaImageTest, GreyPictureFailsWithTheBitDepthLine) {
    DataFolder data;
    data.putJpeg("grey.jpg", testjpeg::greyPicture(16, 8, [](int, int) { return 100; }));
    RgbaImage image;
    testing::internal::CaptureStdout();
    int result = image.load("grey.jpg", 1);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(result, 0);
    // The message is matched exactly, with no trailing newline.
    EXPECT_EQ(out, "image bitdepth != 24bit, exiting");
    EXPECT_FALSE(image.isValid());
    EXPECT_EQ(image.width(), 0);
    // width() reports 0 for the failed image, while imageWidth and imageHeight keep what the
    // header decoded.
    EXPECT_EQ(image.imageWidth, 16);  // the decoded size is kept
    EXPECT_EQ(image.imageHeight, 8);
}

TEST(RgbaImageTest, MissingFileAndFormats) {
    DataFolder data;
    RgbaImage image;
    testing::internal::CaptureStdout();
    EXPECT_EQ(image.load("nothere.jpg", 1), 0);
    // The message has a space and a newline after the name.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Can't open file: nothere.jpg \n");
    EXPECT_FALSE(image.isValid());

    // Mode 0 succeeds without reading anything and leaves a valid image of size 0 x 0; mode 2
    // fails.
    EXPECT_EQ(image.load("nothere.jpg", 0), 1);  // no file is read
    EXPECT_TRUE(image.isValid());
    EXPECT_EQ(image.width(), 0);
    EXPECT_EQ(image.height(), 0);
    EXPECT_EQ(image.load("nothere.jpg", 2), 0);
}

TEST(RgbaImageTest, DamagedDataFailsSilently) {
    DataFolder data;
    const std::vector<uint8_t> good = testjpeg::encode(quadrants(64, 48));
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.what);
        data.put("bad.jpg", c.damage(good));
        RgbaImage image;
        testing::internal::CaptureStdout();
        const int loaded = image.load("bad.jpg", 1);
        // Damaged data makes the load fail with nothing printed to stdout.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(loaded, 0);
        EXPECT_FALSE(image.isValid());
    }
}

TEST(RgbaImageTest, DataNamesIgnoreCaseAndTakeBackslashes) {
    DataFolder data;
    data.putJpeg("Tex/Sub/pic.jpg", testjpeg::solidPicture(8, 8, kGreen));
    RgbaImage image;
    // Data names match files in any case, and backslashes act as path separators.
    ASSERT_EQ(image.load("tex\\SUB\\PIC.JPG", 1), 1);
    expectRgb(image.pixels, kGreen, "pixel");
}

TEST(IjlImageTest, ColourRowsArePackedTopRowFirst) {
    DataFolder data;
    for (bool progressive : {false, true}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        testjpeg::Options options;
        options.progressive = progressive;
        // Width 3: rows of 9 bytes. Top 8 rows red, the next 8 blue.
        data.putJpeg("narrow.jpg",
                     testjpeg::colourPicture(3, 16, [](int, int y) { return y < 8 ? kRed : kBlue; }), options);
        std::vector<char> bytes = readAll("narrow.jpg");
        IjlImage image;
        // The pixels come out packed as three bytes each with no row padding. Row r, column c
        // starts at 9r + 3c; row 7, column 2 is 63 + 6 = 69.
        ASSERT_EQ(image.loadFromMemory(bytes.data(), static_cast<int>(bytes.size()), 0), 1);
        EXPECT_EQ(image.width, 3);
        EXPECT_EQ(image.height, 16);
        EXPECT_EQ(image.channels, 3);
        expectRgb(image.pixels, kRed, "row 0 column 0");
        expectRgb(image.pixels + 6, kRed, "row 0 column 2");
        expectRgb(image.pixels + 9 * 7 + 6, kRed, "row 7 column 2");
        expectRgb(image.pixels + 9 * 8, kBlue, "row 8 column 0");
        expectRgb(image.pixels + 9 * 15 + 6, kBlue, "row 15 column 2");
    }
}

TEST(IjlImageTest, GreyArrivesAsEqualRgb) {
    DataFolder data;
    data.putJpeg("grey.jpg", testjpeg::greyPicture(8, 16, [](int, int y) { return y < 8 ? 40 : 200; }));
    std::vector<char> bytes = readAll("grey.jpg");
    IjlImage image;
    ASSERT_EQ(image.loadFromMemory(bytes.data(), static_cast<int>(bytes.size()), 0), 1);
    ASSERT_EQ(image.width, 8);
    ASSERT_EQ(image.height, 16);
    // Indices 0 and 63 are the first and last pixels of the top eight rows, and 64 and 127 the
    // first and last of the bottom eight. Pixels below 64 should read about 40 and the rest about
    // 200.
    for (int i : {0, 8 * 7 + 7, 8 * 8, 8 * 16 - 1}) {
        const uint8_t* px = image.pixels + 3 * i;
        EXPECT_EQ(px[0], px[1]);
        EXPECT_EQ(px[1], px[2]);
        EXPECT_TRUE(near(px[0], i < 64 ? 40 : 200)) << i << ": " << int(px[0]);
    }
}

TEST(IjlImageTest, PictureWithoutJfifMarkerDecodes) {
    testjpeg::Options options;
    options.jfifMarker = false;
    std::vector<uint8_t> bytes = testjpeg::encode(testjpeg::solidPicture(8, 8, kGreen), options);
    // Bytes 2 and 3 follow the start-of-image marker; FF E0 there would be a JFIF APP0 segment.
    ASSERT_FALSE(bytes.size() > 6 && bytes[2] == 0xFF && bytes[3] == 0xE0);  // really no APP0
    IjlImage image;
    ASSERT_EQ(image.loadFromMemory(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size()), 0), 1);
    expectRgb(image.pixels, kGreen, "pixel");
}

TEST(IjlImageTest, DamagedDataGivesZero) {
    const std::vector<uint8_t> good = testjpeg::encode(quadrants(64, 48));
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bad = c.damage(good);
        IjlImage image;
        EXPECT_EQ(image.loadFromMemory(reinterpret_cast<const char*>(bad.data()), static_cast<int>(bad.size()), 0), 0);
    }
    IjlImage image;
    // A null pointer with size 0 fails the same way.
    EXPECT_EQ(image.loadFromMemory(nullptr, 0, 0), 0);
}

TEST(JpegImagesTest, HeaderClaimingMoreThanTheDataHoldsFails) {
    // A valid header claiming 16000 x 16000 pixels followed by one block of data.
    std::vector<uint8_t> jpeg = testjpeg::encode(testjpeg::solidPicture(8, 8, kRed));
    for (size_t i = 2; i + 8 < jpeg.size(); ++i) {
        // FF C0 starts a baseline frame header. After its 2-byte length and 1-byte precision come
        // the height and then the width, each a big-endian 16-bit value. 0x3E80 is 16000. Only the
        // first such marker is changed.
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = 0x3E; jpeg[i + 6] = 0x80;  // height 16000
            jpeg[i + 7] = 0x3E; jpeg[i + 8] = 0x80;  // width 16000
            break;
        }
    }
    IjlImage image;
    EXPECT_EQ(image.loadFromMemory(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size()), 0), 0);
    DataFolder data;
    data.put("huge.jpg", jpeg);
    RgbaImage rgba;
    // The file loader must fail on the same bytes.
    EXPECT_EQ(rgba.load("huge.jpg", 1), 0);
}

namespace {

// A side x side claim of an 8 x 8 picture, and zeros after its end.
std::vector<uint8_t> afterTheEnd(const std::vector<uint8_t>& block, int side, size_t zeros) {
    // The frame header claims side x side, and the zeros are appended after the end-of-image
    // marker.
    std::vector<uint8_t> jpeg = testjpeg::withFrameSize(block, side, side);
    jpeg.insert(jpeg.end(), zeros, 0);
    return jpeg;
}

struct HeaderSizeCase {
    const char* what;
    std::vector<uint8_t> jpeg;
    // Whether both loaders must succeed; otherwise both must fail without allocating.
    bool loads;
};

std::vector<HeaderSizeCase> headerSizeCases() {
    testjpeg::Options progressive;
    progressive.progressive = true;
    testjpeg::Options arithmetic;
    arithmetic.arithmetic = true;
    testjpeg::Options arithmeticProgressive = arithmetic;
    arithmeticProgressive.progressive = true;
    const testjpeg::Picture red = testjpeg::solidPicture(8, 8, kRed);
    const std::vector<uint8_t> block = testjpeg::encode(red);
    const std::vector<uint8_t> progressiveBlock = testjpeg::encode(red, progressive);
    // The arithmetic coder reads data that ends early as zeros, so these few
    // hundred bytes are a valid picture of the size claimed.
    const std::vector<uint8_t> arithmeticBlock = testjpeg::encode(red, arithmetic);
    const std::vector<uint8_t> arithmeticProgressiveBlock = testjpeg::encode(red, arithmeticProgressive);
    testjpeg::Options optimized;
    optimized.optimized = true;
    // A smooth sky: more pixels than any data may claim, but coded in some
    // bits a block, as any real picture is.
    testjpeg::Options sky = arithmeticProgressive;
    sky.quality = 75;
    // Every channel stays within 0 to 255. x / 10 reaches 230, y / 9 reaches 227, and (2303 +
    // 2047) / 17 = 255, giving a blue of 0 at the far corner.
    const testjpeg::Picture gradient = testjpeg::colourPicture(2304, 2048, [](int x, int y) {
        return Rgb{static_cast<uint8_t>(x / 10), static_cast<uint8_t>(y / 9), static_cast<uint8_t>(255 - (x + y) / 17)};
    });
    // Worked bounds for the cases below. 8000 x 8000 is 1000 x 1000 blocks. 2048 x 2049 is 4196352
    // pixels, and 4196352 / 1024 = 4098 bytes. At 1024 x 1024 each of three components has 128 x
    // 128 blocks: 49152 blocks at two bits each is 12288 bytes, so 12287 is one byte short.
    return {
        {"30000 x 30000 claimed by one block", testjpeg::withFrameSize(block, 30000, 30000), false},
        {"65000 x 65000 claimed by one block", testjpeg::withFrameSize(block, 65000, 65000), false},
        // 1000 x 1000 blocks need far more than the file has.
        {"8000 x 8000 claimed by one block", testjpeg::withFrameSize(block, 8000, 8000), false},
        {"1 x 4000 claimed by one block", testjpeg::withFrameSize(block, 1, 4000), false},
        {"progressive 8192 x 8192 claimed by one block", testjpeg::withFrameSize(progressiveBlock, 8192, 8192), false},
        {"arithmetic 8192 x 8192 claimed by one block", testjpeg::withFrameSize(arithmeticBlock, 8192, 8192), false},
        {"arithmetic 65000 x 65000 claimed by one block", testjpeg::withFrameSize(arithmeticBlock, 65000, 65000),
         false},
        {"arithmetic progressive 8192 x 8192 claimed by one block",
         testjpeg::withFrameSize(arithmeticProgressiveBlock, 8192, 8192), false},
        {"arithmetic 4096 x 1100 claimed by one block", testjpeg::withFrameSize(arithmeticBlock, 4096, 1100), false},
        // Past 2048 x 2048 pixels a byte of coded data for each 1024: 2048 x
        // 2049 needs 4098 (more than the stdio source reads at once).
        {"arithmetic 2048 x 2049 in 4098 coded bytes",
         testjpeg::withCodedBytes(testjpeg::withFrameSize(arithmeticBlock, 2048, 2049), 4098), true},
        {"arithmetic 2048 x 2049 in 4097 coded bytes",
         testjpeg::withCodedBytes(testjpeg::withFrameSize(arithmeticBlock, 2048, 2049), 4097), false},
        // Two bits a sequential block: 3 x 128 x 128 blocks need 12288 bytes.
        {"1024 x 1024 in a byte less than two bits a block",
         testjpeg::withCodedBytes(testjpeg::withFrameSize(block, 1024, 1024), 12287), false},
        // Bytes after the end-of-image marker are no part of the picture.
        {"arithmetic 10000 x 10000 with 100 KB after its end", afterTheEnd(arithmeticBlock, 10000, 100000), false},
        // More pixels than any picture may have, with the data a flat one needs.
        {"arithmetic 65500 x 65500 in 4 MiB of coded data",
         testjpeg::withCodedBytes(testjpeg::withFrameSize(arithmeticBlock, 65500, 65500), 4 << 20), false},
        // Real pictures of any side the data can hold.
        {"9000 x 8 decodes", testjpeg::encode(testjpeg::solidPicture(9000, 8, kBlue)), true},
        {"8 x 9000 decodes", testjpeg::encode(testjpeg::solidPicture(8, 9000, kBlue)), true},
        // Flat pictures code each block in a few bits; the data bound must not refuse them.
        {"flat 1024 x 1024 baseline", testjpeg::encode(testjpeg::solidPicture(1024, 1024, kGreen)), true},
        {"flat 1024 x 1024 progressive", testjpeg::encode(testjpeg::solidPicture(1024, 1024, kGreen), progressive),
         true},
        {"flat 1024 x 1024 arithmetic", testjpeg::encode(testjpeg::solidPicture(1024, 1024, kGreen), arithmetic),
         true},
        {"flat 1024 x 1024 baseline, tables made for it: two bits a block",
         testjpeg::encode(testjpeg::solidPicture(1024, 1024, kGreen), optimized), true},
        {"flat 2048 x 2048 arithmetic claimed by one block", testjpeg::withFrameSize(arithmeticBlock, 2048, 2048),
         true},
        {"gradient 2304 x 2048 arithmetic progressive", testjpeg::encode(gradient, sky), true},
    };
}

}  // namespace

// A header alone must not make either loader reserve memory for a picture
// that the file cannot hold: the load fails before any pixel block exists,
// whatever the coding, while real pictures of any coding load.
TEST(JpegImagesTest, HeaderSizesAreCheckedBeforeAllocating) {
    DataFolder data;
    // Each case goes through both loaders: the JPEG library reads the bytes from memory, and
    // libjpeg reads them from size.jpg, which is rewritten for every case.
    for (const HeaderSizeCase& c : headerSizeCases()) {
        SCOPED_TRACE(c.what);
        IjlImage ijl;
        const int ijlLoaded =
            ijl.loadFromMemory(reinterpret_cast<const char*>(c.jpeg.data()), static_cast<int>(c.jpeg.size()), 0);
        data.put("size.jpg", c.jpeg);
        RgbaImage rgba;
        testing::internal::CaptureStdout();
        const int rgbaLoaded = rgba.load("size.jpg", 1);
        // No case may print anything, whether it loads or not.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        if (!c.loads) {
            EXPECT_EQ(ijlLoaded, 0);
            // On failure both loaders must report it and leave their pixel pointers null.
            EXPECT_EQ(ijl.pixels, nullptr) << "allocated " << ijl.width << " x " << ijl.height;
            EXPECT_EQ(rgbaLoaded, 0);
            EXPECT_EQ(rgba.allocation, nullptr) << "allocated " << rgba.imageWidth << " x " << rgba.imageHeight;
            EXPECT_FALSE(rgba.isValid());
        } else {
            ASSERT_EQ(ijlLoaded, 1) << "the JPEG library's load";
            ASSERT_EQ(rgbaLoaded, 1) << "the libjpeg load";
            ASSERT_EQ(rgba.width(), ijl.width);
            ASSERT_EQ(rgba.height(), ijl.height);
            // The index is computed in size_t; for 9000 x 8 the last pixel is 71999. The JPEG
            // library's pixels are three bytes each and libjpeg's are four, so the same pixel sits
            // at 3 * last and 4 * last.
            const size_t last = static_cast<size_t>(ijl.width) * ijl.height - 1;
            const uint8_t* px = ijl.pixels + 3 * last;
            expectRgb(rgba.pixels + 4 * last, Rgb{px[0], px[1], px[2]}, "last pixel, both loaders");
        }
    }
}

TEST(IjlImageTest, LoadFromFileByDataName) {
    DataFolder data;
    data.putJpeg("Textures/Lens.jpg", testjpeg::solidPicture(16, 8, kBlue));
    IjlImage image;
    // Files are found case-insensitively, with backslashes, as RgbaImage does.
    ASSERT_EQ(image.loadFromFile("textures\\lens.JPG", 0), 1);
    EXPECT_EQ(image.width, 16);
    expectRgb(image.pixels + 3 * (16 * 8 - 1), kBlue, "last");
    // A name that climbs out of the data folder with ".." fails with 0.
    EXPECT_EQ(image.loadFromFile("../Lens.jpg", 0), 0);
}
