// A contact sheet of a run: small labelled frames in rows, written as one PNG.
// Labels are digits drawn with a built-in 3 x 5 bitmap font.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace showcheck {

// RGB pixels, top row first.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel

    Image() = default;
    Image(int w, int h, uint8_t grey = 0) : width(w), height(h), rgb(static_cast<size_t>(w) * h * 3, grey) {}
    uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
    const uint8_t* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

// An image from RGBA rows as glReadPixels gives them (bottom row first).
Image fromGlRows(const std::vector<uint8_t>& rgba, int width, int height);

// A box-filtered copy of src at width x height.
Image shrink(const Image& src, int width, int height);

// Digits and the characters ' ', '.', ':', '-', 's' of text in colour at (x, y)
// (top-left corner), each glyph 3 x 5 cells of scale pixels; other characters
// are left blank.
void drawLabel(Image& image, int x, int y, const std::string& text, int scale, const uint8_t colour[3]);

class ContactSheet {
public:
    // Tiles of tileWidth x tileHeight in `columns` columns, each with a label
    // strip beneath it.
    ContactSheet(int columns, int tileWidth, int tileHeight);
    void add(const Image& frame, const std::string& label);
    // Writes the sheet as an 8-bit RGB PNG; false with a reason in *error.
    bool writePng(const std::string& path, std::string* error) const;
    size_t size() const { return tiles_.size(); }

private:
    int columns_, tileWidth_, tileHeight_;
    std::vector<Image> tiles_;
    std::vector<std::string> labels_;
};

}  // namespace showcheck
