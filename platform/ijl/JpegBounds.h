// How large a picture a JPEG's data can stand for, so that a header claiming a
// picture its file cannot hold, or one no texture load should take, is turned
// away before any buffer is sized from it (libjpeg sizes its whole-image
// coefficient buffers in jpeg_start_decompress, the loaders size their pixel
// blocks before that). Shared by the JPEG library stand-in and the libjpeg
// loader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE
#include <cstring>

#include <jpeglib.h>

namespace ijl {

// Pixels no picture may pass, whatever its data: 16384 x 16384, the largest
// texture Mesa's software renderer takes at its own size. Decoding one takes
// 768 MiB of R, G, B rows (twice that again in coefficients for a progressive
// or arithmetic-progressive picture), so anything larger is refused as damage
// rather than left to exhaust memory; a mipmapped load scales what it takes
// down to the GL's largest texture in any case.
constexpr uint64_t kMostPixels = 16384ull * 16384ull;

// Fewest bytes the first scan of a Huffman-coded picture takes once
// jpeg_read_header has returned. Every Huffman code is at least one bit long:
// a sequential block codes its DC difference and at least one AC symbol (the
// end of block at the least), two bits; a progressive DC scan codes one DC
// code or one refinement bit a block. 0 where no such bound holds: arithmetic
// coding, and progressive AC scans, whose end-of-band runs cover thousands of
// blocks in a few bits.
inline uint64_t minimumFirstScanBytes(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code || cinfo.Ss != 0) return 0;
    const uint64_t bitsPerBlock = cinfo.progressive_mode ? 1 : 2;
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* c = cinfo.cur_comp_info[i];
        if (c) blocks += static_cast<uint64_t>(c->width_in_blocks) * c->height_in_blocks;
    }
    return (blocks * bitsPerBlock + 7) / 8;
}

// Pixels any data may stand for, and pixels each byte of coded data may stand
// for beyond that. No complete Huffman-coded picture reaches 512 pixels a byte
// (one bit per 8 x 8 block of a grey progressive DC scan), and an
// arithmetic-coded picture only passes 1024 where it is flat: a real picture
// never does at sizes above 2048 x 2048. The arithmetic coder itself has no
// floor: it codes a flat block in a small fraction of a bit, and data that
// ends early is read as zeros, so a few hundred bytes make a valid picture of
// any size.
constexpr uint64_t kPixelsForAnyData = 2048ull * 2048ull;
constexpr uint64_t kPixelsPerDataByte = 1024;

inline uint64_t picturePixels(const jpeg_decompress_struct& cinfo) {
    return static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
}

// Bytes of coded data the header's picture needs after the header: its first
// scan, and one byte for each kPixelsPerDataByte pixels past kPixelsForAnyData.
inline uint64_t codedBytesNeeded(const jpeg_decompress_struct& cinfo) {
    const uint64_t pixels = picturePixels(cinfo);
    const uint64_t forPixels =
        pixels > kPixelsForAnyData ? (pixels + kPixelsPerDataByte - 1) / kPixelsPerDataByte : 0;
    return std::max(minimumFirstScanBytes(cinfo), forPixels);
}

// Finds where a picture's coded data ends, fed the bytes after the header in
// pieces of any size: at its end-of-image marker, found by walking the marker
// structure as the decoder does. In entropy-coded data FF 00 is a stuffed FF,
// FF FF a fill byte and FF D0 to FF D7 a restart marker; any other marker but
// the start of image and TEM carries a length, and its segment (the tables and
// scan headers between progressive scans, comments) is skipped whole, so that
// bytes inside it are never taken for a marker. Whatever follows the
// end-of-image marker is not the picture's, however long.
class CodedDataEnd {
public:
    void feed(const uint8_t* p, size_t n) {
        size_t i = 0;
        while (i < n && !ended_) {
            switch (state_) {
            case kData: {
                const void* ff = std::memchr(p + i, 0xFF, n - i);
                i = ff ? static_cast<size_t>(static_cast<const uint8_t*>(ff) - p) + 1 : n;
                if (ff) state_ = kMarker;
                break;
            }
            case kMarker: {
                const uint8_t code = p[i++];
                if (code == 0xFF) break;  // a fill byte: the marker is still to come
                if (code == 0xD9) {
                    ended_ = true;
                    bytes_ = fed_ + i - 2;  // up to the marker's FF
                } else if (code == 0x00 || (code >= 0xD0 && code <= 0xD8) || code == 0x01) {
                    state_ = kData;  // stuffed byte, restart marker, SOI, TEM: no length
                } else {
                    state_ = kLengthHigh;
                }
                break;
            }
            case kLengthHigh:
                length_ = static_cast<uint32_t>(p[i++]) << 8;
                state_ = kLengthLow;
                break;
            case kLengthLow:
                length_ |= p[i++];
                skip_ = length_ > 2 ? length_ - 2 : 0;  // the length counts its own two bytes
                state_ = skip_ > 0 ? kSegment : kData;
                break;
            case kSegment: {
                const size_t take = std::min<size_t>(skip_, n - i);
                i += take;
                skip_ -= static_cast<uint32_t>(take);
                if (skip_ == 0) state_ = kData;
                break;
            }
            }
        }
        if (!ended_) fed_ += n;
    }

    bool ended() const { return ended_; }
    // Bytes before the end-of-image marker; all bytes fed while none was found.
    uint64_t bytes() const { return ended_ ? bytes_ : fed_; }

private:
    enum State { kData, kMarker, kLengthHigh, kLengthLow, kSegment };
    State state_ = kData;
    bool ended_ = false;
    uint64_t fed_ = 0;
    uint64_t bytes_ = 0;
    uint32_t length_ = 0;
    uint32_t skip_ = 0;
};

// True when the header's picture is one any picture may be and the coded data
// after the header can hold it. Called right after jpeg_read_header, with the
// source's unread bytes the first of that data; readMore(buffer, size) gives
// the bytes after those (0 at the end of the data) and is called only while
// more is needed, so that no more than the picture needs is read.
template <typename ReadMore>
bool pictureFitsInData(const jpeg_decompress_struct& cinfo, ReadMore readMore) {
    if (picturePixels(cinfo) > kMostPixels) return false;
    const uint64_t needed = codedBytesNeeded(cinfo);
    // A byte past what is needed: an end-of-image marker that starts in the
    // last needed byte still leaves too little.
    const uint64_t enough = needed + 1;
    CodedDataEnd end;
    const uint8_t* p = cinfo.src->next_input_byte;
    size_t n = cinfo.src->bytes_in_buffer;
    uint8_t chunk[16384];
    for (;;) {
        if (n > 0) end.feed(p, static_cast<size_t>(std::min<uint64_t>(n, enough - end.bytes())));
        if (end.ended() || end.bytes() >= enough) break;
        n = readMore(chunk, sizeof chunk);
        if (n == 0) break;
        p = chunk;
    }
    return end.bytes() >= needed;
}

// The same for data held whole in libjpeg's source (jpeg_mem_src).
inline bool pictureFitsInData(const jpeg_decompress_struct& cinfo) {
    return pictureFitsInData(cinfo, [](uint8_t*, size_t) { return size_t{0}; });
}

}  // namespace ijl
