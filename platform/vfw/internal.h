// Shared state of the video stand-in: memory device contexts and DIB sections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/vfw/vfw.h"

struct GdiObject {
    int width = 0;
    int height = 0;        // rows
    bool topDown = false;  // rows stored top row first (negative biHeight)
    int stride = 0;        // bytes a row, padded to four
    std::vector<uint8_t> bits;
    struct MemoryDc* selectedInto = nullptr;
};

struct MemoryDc {
    GdiObject* bitmap = nullptr;  // the selected DIB section, or null
};

namespace vfw {

// Largest picture accepted anywhere in the stand-in: sides and area.
constexpr int kMaxSide = 16384;
constexpr int64_t kMaxPixels = 4096 * 4096;

// Bytes kept after every picture buffer that libswscale writes: its SIMD
// converters store whole blocks of pixels and may pass the end of a row.
constexpr size_t kScalerSlack = 256;

// Bytes a row of a 24-bit DIB of `width` pixels: padded to four.
inline int dibStride(int width) { return (width * 3 + 3) & ~3; }

inline bool pictureSizeOk(int64_t width, int64_t height) {
    return width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide &&
           width * height <= kMaxPixels;
}

// The live memory dc behind a handle, or null for any other handle.
MemoryDc* memoryDc(HDC dc);

}  // namespace vfw
