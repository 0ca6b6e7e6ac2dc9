// The contact sheet: box-filtered tiles, 3 x 5 bitmap labels, libpng output.
#include "tests/show/ContactSheet.h"

#include <png.h>

#include <cstdio>
#include <cstring>

namespace showcheck {

namespace {

// Rows of a 3 x 5 glyph, top first; bit 2 is the left column.
struct Glyph {
    char c;
    uint8_t rows[5];
};
constexpr Glyph kGlyphs[] = {
    {'0', {7, 5, 5, 5, 7}}, {'1', {2, 6, 2, 2, 7}}, {'2', {7, 1, 7, 4, 7}}, {'3', {7, 1, 7, 1, 7}},
    {'4', {5, 5, 7, 1, 1}}, {'5', {7, 4, 7, 1, 7}}, {'6', {7, 4, 7, 5, 7}}, {'7', {7, 1, 1, 1, 1}},
    {'8', {7, 5, 7, 5, 7}}, {'9', {7, 5, 7, 1, 7}}, {'.', {0, 0, 0, 0, 2}}, {':', {0, 2, 0, 2, 0}},
    {'-', {0, 0, 7, 0, 0}}, {'s', {0, 3, 4, 2, 6}}, {' ', {0, 0, 0, 0, 0}},
};

// Linear scan of the table; characters not in it give nullptr, and drawLabel leaves a blank cell
// for them.
const Glyph* glyphOf(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// With scale 2 a glyph is 10 pixels tall and starts 1 pixel below the tile, so it fits within the
// 12-pixel strip.
constexpr int kLabelHeight = 12;  // pixels of the strip under each tile

}  // namespace

Image fromGlRows(const std::vector<uint8_t>& rgba, int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y) {
        // GL rows run bottom first, so output row y is read from source row height - 1 - y. Only 3
        // of each 4 bytes are copied, dropping alpha.
        const uint8_t* row = &rgba[static_cast<size_t>(height - 1 - y) * width * 4];
        for (int x = 0; x < width; ++x) std::memcpy(image.at(x, y), row + x * 4, 3);
    }
    return image;
}

Image shrink(const Image& src, int width, int height) {
    Image out(width, height);
    for (int y = 0; y < height; ++y) {
        // Each output pixel averages the source box [x0, x1) by [y0, y1). Shrinking 640 to 160, x
        // = 1 covers source columns 4 to 7.
        const int y0 = y * src.height / height, y1 = (y + 1) * src.height / height;
        for (int x = 0; x < width; ++x) {
            const int x0 = x * src.width / width, x1 = (x + 1) * src.width / width;
            unsigned sum[3] = {0, 0, 0};
            unsigned n = 0;
            for (int sy = y0; sy < y1; ++sy)
                for (int sx = x0; sx < x1; ++sx, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += src.at(sx, sy)[c];
            // When enlarging, a box can be empty, as with 80 to 160 where x = 0 has x0 = x1 = 0,
            // and it comes out black.
            for (int c = 0; c < 3; ++c) out.at(x, y)[c] = static_cast<uint8_t>(n ? sum[c] / n : 0);
        }
    }
    return out;
}

void drawLabel(Image& image, int x, int y, const std::string& text, int scale, const uint8_t colour[3]) {
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = glyphOf(text[i]);
        if (!g) continue;
        // Each glyph advances 4 cells: 3 columns plus one blank.
        const int gx = x + static_cast<int>(i) * 4 * scale;
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col) {
                // 4 >> col maps column 0 to bit 2, the left column.
                if (!(g->rows[row] & (4 >> col))) continue;
                for (int dy = 0; dy < scale; ++dy)
                    for (int dx = 0; dx < scale; ++dx) {
                        const int px = gx + col * scale + dx, py = y + row * scale + dy;
                        // Pixels outside the image are skipped, so labels near the edge are
                        // clipped.
                        if (px >= 0 && py >= 0 && px < image.width && py < image.height)
                            std::memcpy(image.at(px, py), colour, 3);
                    }
            }
    }
}

ContactSheet::ContactSheet(int columns, int tileWidth, int tileHeight)
    : columns_(columns), tileWidth_(tileWidth), tileHeight_(tileHeight) {}

void ContactSheet::add(const Image& frame, const std::string& label) {
    // Frames already at the tile size are copied as they are; any other size is box-shrunk to fit,
    // without keeping the aspect ratio.
    tiles_.push_back(frame.width == tileWidth_ && frame.height == tileHeight_ ? frame
                                                                              : shrink(frame, tileWidth_, tileHeight_));
    labels_.push_back(label);
}

bool ContactSheet::writePng(const std::string& path, std::string* error) const {
    // Rows are rounded up: 17 tiles in 8 columns make 3 rows.
    const int rows = static_cast<int>((tiles_.size() + columns_ - 1) / columns_);
    const int cellHeight = tileHeight_ + kLabelHeight;
    // The grey value 40 fills the label strips and any empty cells in the last row.
    Image sheet(columns_ * tileWidth_, rows * cellHeight, 40);
    const uint8_t white[3] = {255, 255, 255};
    for (size_t i = 0; i < tiles_.size(); ++i) {
        const int left = static_cast<int>(i % columns_) * tileWidth_;
        const int top = static_cast<int>(i / columns_) * cellHeight;
        for (int y = 0; y < tileHeight_; ++y)
            std::memcpy(sheet.at(left, top + y), tiles_[i].at(0, y), static_cast<size_t>(tileWidth_) * 3);
        drawLabel(sheet, left + 3, top + tileHeight_ + 1, labels_[i], 2, white);
    }

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        if (error) *error = "cannot open " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back to this setjmp, so the same branch handles both failed creation
    // and later write errors.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        if (error) *error = "libpng failed writing " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(sheet.width), static_cast<png_uint_32>(sheet.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < sheet.height; ++y) png_write_row(png, sheet.at(0, y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The result of fclose is checked because buffered data is written out there.
    const bool closed = std::fclose(file) == 0;
    if (!closed && error) *error = "cannot finish " + path;
    return closed;
}

}  // namespace showcheck
