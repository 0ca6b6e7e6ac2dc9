// How much entropy-coded data a JPEG's header commits it to, so that a header
// claiming a picture its file cannot hold is turned away before any buffer is
// sized from it. Shared by the JPEG library stand-in and the libjpeg loader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

namespace ijl {

// Fewest bytes the first scan of a Huffman-coded picture takes once
// jpeg_read_header has returned: every block of each component in the scan
// costs at least one bit (the code of its DC difference; a sequential block
// also needs an end of band). 0 where no such bound holds: arithmetic coding,
// and progressive files that open with an AC scan, whose end-of-band runs
// cover thousands of blocks in a few bits.
inline uint64_t minimumFirstScanBytes(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code || cinfo.Ss != 0) return 0;
    uint64_t blocks = 0;
    for (int i = 0; i < cinfo.comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i) {
        const jpeg_component_info* c = cinfo.cur_comp_info[i];
        if (c) blocks += static_cast<uint64_t>(c->width_in_blocks) * c->height_in_blocks;
    }
    return (blocks + 7) / 8;
}

// True when the bytes after the header (bytesLeft) can hold the first scan.
inline bool scanFitsInData(const jpeg_decompress_struct& cinfo, uint64_t bytesLeft) {
    return minimumFirstScanBytes(cinfo) <= bytesLeft;
}

}  // namespace ijl
