// How large a picture a JPEG's data can stand for, so that a header claiming a
// picture its file cannot hold is turned away before any buffer is sized from
// it (libjpeg sizes its whole-image coefficient buffers in
// jpeg_start_decompress, the loaders size their pixel blocks before that).
// Shared by the JPEG library stand-in and the libjpeg loader.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace ijl {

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

// Pixels any data may stand for, and pixels each byte of data after the
// header may stand for beyond that. No complete Huffman-coded picture reaches
// 512 pixels a byte (one bit per 8 x 8 block of a grey progressive DC scan),
// and an arithmetic-coded picture only passes 1024 where it is flat: a real
// picture never does at sizes above 2048 x 2048. The arithmetic coder itself
// has no floor: it codes a flat block in a small fraction of a bit, and data
// that ends early is read as zeros, so a few hundred bytes make a valid
// picture of any size.
constexpr uint64_t kPixelsForAnyData = 2048ull * 2048ull;
constexpr uint64_t kPixelsPerDataByte = 1024;

inline uint64_t largestPictureForData(uint64_t bytesLeft) {
    return std::max(kPixelsForAnyData, kPixelsPerDataByte * bytesLeft);
}

// True when the bytes after the header (bytesLeft) can hold the picture of the
// header: its first scan, and its pixels at the rate any coding reaches.
inline bool pictureFitsInData(const jpeg_decompress_struct& cinfo, uint64_t bytesLeft) {
    const uint64_t pixels = static_cast<uint64_t>(cinfo.image_width) * cinfo.image_height;
    return minimumFirstScanBytes(cinfo) <= bytesLeft && pixels <= largestPictureForData(bytesLeft);
}

}  // namespace ijl
