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
};

// Colour is coded without chroma subsampling, so pictures made of flat 8x8
// blocks decode to within a couple of levels of their samples.
std::vector<uint8_t> encode(const Picture& picture, const Options& options = Options());

// Damaged variants.
std::vector<uint8_t> truncated(const std::vector<uint8_t>& jpeg, size_t keep);  // the first keep bytes
std::vector<uint8_t> notJpeg(const std::vector<uint8_t>& jpeg);        // start-of-image marker overwritten
std::vector<uint8_t> badFrameHeader(const std::vector<uint8_t>& jpeg); // frame header claims 0 components
std::vector<uint8_t> badHuffmanTable(const std::vector<uint8_t>& jpeg);  // first Huffman table overfull

// Writes bytes to path (creating it); false on failure.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
// encode + writeFile.
bool writeJpeg(const std::string& path, const Picture& picture, const Options& options = Options());

}  // namespace testjpeg
