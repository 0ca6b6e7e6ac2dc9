// JPEG fixture writer over libjpeg's compressor, writing to memory.
#include "tools/writers/JpegWriter.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace testjpeg {

// Row-major index: (y * width + x) * components. A grey picture repeats its single sample three
// times.
Rgb Picture::at(int x, int y) const {
    size_t i = (static_cast<size_t>(y) * width + x) * components;
    if (components == 1) return {samples[i], samples[i], samples[i]};
    return {samples[i], samples[i + 1], samples[i + 2]};
}

// Calls colour once per pixel, top row first and left to right, storing 3 samples per pixel.
Picture colourPicture(int width, int height, const std::function<Rgb(int, int)>& colour) {
    Picture p;
    p.width = width;
    p.height = height;
    p.components = 3;
    p.samples.reserve(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            Rgb c = colour(x, y);
            p.samples.push_back(c.r);
            p.samples.push_back(c.g);
            p.samples.push_back(c.b);
        }
    }
    return p;
}

// One sample per pixel, in the same row-major order as colourPicture.
Picture greyPicture(int width, int height, const std::function<uint8_t(int, int)>& grey) {
    Picture p;
    p.width = width;
    p.height = height;
    p.components = 1;
    p.samples.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) p.samples.push_back(grey(x, y));
    }
    return p;
}

Picture solidPicture(int width, int height, Rgb colour) {
    return colourPicture(width, height, [colour](int, int) { return colour; });
}

// Compresses into memory with libjpeg's standard error manager, so a fatal libjpeg error ends the
// process instead of returning.
std::vector<uint8_t> encode(const Picture& picture, const Options& options) {
    jpeg_compress_struct cinfo;
    jpeg_error_mgr errors;
    cinfo.err = jpeg_std_error(&errors);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &buffer, &size);

    cinfo.image_width = static_cast<JDIMENSION>(picture.width);
    cinfo.image_height = static_cast<JDIMENSION>(picture.height);
    // The input colour space must be set before jpeg_set_defaults, because the defaults are chosen
    // from it.
    cinfo.input_components = picture.components;
    cinfo.in_color_space = picture.components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    // TRUE forces baseline-compatible 8-bit quantisation tables.
    jpeg_set_quality(&cinfo, options.quality, TRUE);
    // Sampling factors of 1 for every component mean no chroma subsampling.
    for (int c = 0; c < cinfo.num_components; ++c) {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }
    cinfo.write_JFIF_header = options.jfifMarker ? TRUE : FALSE;
    if (options.progressive) jpeg_simple_progression(&cinfo);
    cinfo.arith_code = options.arithmetic ? TRUE : FALSE;
    cinfo.optimize_coding = options.optimized ? TRUE : FALSE;
    // Counted in rows of MCUs; 0 leaves restart markers off.
    cinfo.restart_in_rows = options.restartRows;

    jpeg_start_compress(&cinfo, TRUE);
    const size_t stride = static_cast<size_t>(picture.width) * picture.components;
    while (cinfo.next_scanline < cinfo.image_height) {
        // libjpeg's row type is non-const; each call hands over one row at next_scanline * stride.
        JSAMPROW row = const_cast<JSAMPROW>(picture.samples.data() + cinfo.next_scanline * stride);
        jpeg_write_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_compress(&cinfo);
    // The memory destination's buffer belongs to the caller, so it is copied out and then freed
    // with free.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> truncated(const std::vector<uint8_t>& jpeg, size_t keep) {
    // keep is clamped to the size, so any keep at or beyond the length returns the whole file.
    return std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + std::min(keep, jpeg.size()));
}

std::vector<uint8_t> notJpeg(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> out = jpeg;
    // The first two bytes, the FF D8 start-of-image marker, become zeros; files shorter than 2
    // bytes are returned unchanged.
    if (out.size() >= 2) out[0] = out[1] = 0;
    return out;
}

namespace {

// Offset of the first marker FF code at or after from; npos when none.
size_t findMarker(const std::vector<uint8_t>& jpeg, uint8_t code, size_t from = 2) {
    // The default start of 2 skips the start-of-image marker.
    for (size_t i = from; i + 1 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code) return i;
    }
    return std::string::npos;
}

// Offset of the frame header's FF Cx: baseline, extended, progressive, or
// arithmetic extended or progressive; npos when none.
size_t findFrameHeader(const std::vector<uint8_t>& jpeg) {
    for (size_t i = 2; i + 1 < jpeg.size(); ++i) {
        const uint8_t code = jpeg[i + 1];
        // Accepts C0, C1, C2, C9 and CA; any other start-of-frame kind returns npos.
        if (jpeg[i] == 0xFF && (code == 0xC0 || code == 0xC1 || code == 0xC2 || code == 0xC9 || code == 0xCA)) return i;
    }
    return std::string::npos;
}

}  // namespace

std::vector<uint8_t> badFrameHeader(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> out = jpeg;
    const size_t sof = findFrameHeader(out);
    // FF Cx, length (2), precision (1), height (2), width (2), components (1)
    if (sof != std::string::npos && sof + 9 < out.size()) out[sof + 9] = 0;
    return out;
}

std::vector<uint8_t> badHuffmanTable(const std::vector<uint8_t>& jpeg) {
    std::vector<uint8_t> out = jpeg;
    // Arithmetic-coded files have no DHT segment, so they come back unchanged.
    size_t dht = findMarker(out, 0xC4);
    // FF C4, length (2), class and slot (1), then 16 code counts: 16 x 255 codes
    // is more than a table can hold.
    if (dht != std::string::npos && dht + 21 <= out.size()) {
        // Bytes dht+5 through dht+20 are the 16 per-length code counts.
        for (size_t i = dht + 5; i < dht + 21; ++i) out[i] = 255;
    }
    return out;
}

namespace {

// Offset of the first byte after the first scan's header; npos when none.
size_t firstScanData(const std::vector<uint8_t>& jpeg) {
    const size_t sos = findMarker(jpeg, 0xDA);
    if (sos == std::string::npos || sos + 4 > jpeg.size()) return std::string::npos;
    // The big-endian length counts itself but not the marker. A length of 12 puts scan data at sos
    // + 14.
    return sos + 2 + (static_cast<size_t>(jpeg[sos + 2]) << 8 | jpeg[sos + 3]);
}

// Offset of the end-of-image marker: the writer puts it last.
size_t endOfImage(const std::vector<uint8_t>& jpeg) {
    const size_t n = jpeg.size();
    // Without a trailing FF D9, returns the file size, so codedBytes counts to the end of the
    // file.
    return n >= 2 && jpeg[n - 2] == 0xFF && jpeg[n - 1] == 0xD9 ? n - 2 : n;
}

}  // namespace

std::vector<uint8_t> withFrameSize(const std::vector<uint8_t>& jpeg, int width, int height) {
    std::vector<uint8_t> out = jpeg;
    const size_t sof = findFrameHeader(out);
    // FF Cx, length (2), precision (1), height (2), width (2)
    if (sof != std::string::npos && sof + 8 < out.size()) {
        // Big-endian, height before width; values are cut to their low 16 bits.
        out[sof + 5] = static_cast<uint8_t>(height >> 8);
        out[sof + 6] = static_cast<uint8_t>(height);
        out[sof + 7] = static_cast<uint8_t>(width >> 8);
        out[sof + 8] = static_cast<uint8_t>(width);
    }
    return out;
}

size_t codedBytes(const std::vector<uint8_t>& jpeg) {
    const size_t start = firstScanData(jpeg);
    return start == std::string::npos ? 0 : endOfImage(jpeg) - start;
}

std::vector<uint8_t> withCodedBytes(const std::vector<uint8_t>& jpeg, size_t bytes) {
    std::vector<uint8_t> out = jpeg;
    const size_t have = codedBytes(out);
    // Inserts exactly the shortfall before the end marker. For example, 300 coded bytes and a
    // target of 1000 insert 700 zeros.
    if (have < bytes) out.insert(out.begin() + static_cast<std::ptrdiff_t>(endOfImage(out)), bytes - have, 0);
    return out;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // An empty vector still creates an empty file. A failed fclose also counts as failure.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool writeJpeg(const std::string& path, const Picture& picture, const Options& options) {
    return writeFile(path, encode(picture, options));
}

}  // namespace testjpeg
