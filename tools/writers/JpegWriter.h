// JPEG fixtures written with libjpeg: colour or grey pictures of chosen sizes,
// baseline or progressive, Huffman or arithmetic-coded, and damaged variants
// of any encoded file.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testjpeg {

struct Rgb {
    uint8_t r, g, b;
};

// Samples top row first: 3 bytes a pixel for colour, 1 for grey.
struct Picture {
    int width = 0;
    int height = 0;
    int components = 3;
    std::vector<uint8_t> samples;

    Rgb at(int x, int y) const;  // grey pictures give r = g = b
};

Picture colourPicture(int width, int height, const std::function<Rgb(int x, int y)>& colour);
Picture greyPicture(int width, int height, const std::function<uint8_t(int x, int y)>& grey);
Picture solidPicture(int width, int height, Rgb colour);

struct Options {
    bool progressive = false;
    int quality = 100;
    bool jfifMarker = true;  // false: no APP0 JFIF segment
    bool arithmetic = false;  // arithmetic coding in place of Huffman tables
    bool optimized = false;   // Huffman tables made for the picture: a flat one codes a block in two bits
    int restartRows = 0;      // a restart marker after every so many rows of blocks; 0: none
};

// Colour is coded without chroma subsampling, so pictures made of flat 8x8
// blocks decode to within a couple of levels of their samples.
std::vector<uint8_t> encode(const Picture& picture, const Options& options = Options());

// Damaged variants.
std::vector<uint8_t> truncated(const std::vector<uint8_t>& jpeg, size_t keep);  // the first keep bytes
std::vector<uint8_t> notJpeg(const std::vector<uint8_t>& jpeg);        // start-of-image marker overwritten
std::vector<uint8_t> badFrameHeader(const std::vector<uint8_t>& jpeg); // frame header claims 0 components
std::vector<uint8_t> badHuffmanTable(const std::vector<uint8_t>& jpeg);  // first Huffman table overfull
// The frame header's picture size replaced (any coding).
std::vector<uint8_t> withFrameSize(const std::vector<uint8_t>& jpeg, int width, int height);
// Zero bytes put before the end-of-image marker, so that `bytes` bytes lie
// between the end of the first scan's header and the marker (unchanged when
// more already do). An arithmetic decoder reads zeros as it reads data that
// ends early: a flat rest of the picture.
std::vector<uint8_t> withCodedBytes(const std::vector<uint8_t>& jpeg, size_t bytes);
// Bytes of the file from the end of the first scan's header to the
// end-of-image marker (to the end of the file when it has none); 0 without a scan.
size_t codedBytes(const std::vector<uint8_t>& jpeg);

// Writes bytes to path (creating it); false on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// encode + writeFile.
bool writeJpeg(const std::string& path, const Picture& picture, const Options& options = Options());

}  // namespace testjpeg
