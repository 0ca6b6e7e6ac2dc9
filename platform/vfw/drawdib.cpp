// DrawDib: stretches a 24-bit DIB into the DIB section selected into a memory dc,
// with libswscale.
#include <algorithm>
#include <new>

#include "platform/vfw/ffmpeg.h"
#include "platform/vfw/internal.h"

namespace {

// FFmpeg's entry points, for code that runs only once a draw has loaded them.
const vfw::Ffmpeg& ff() { return *vfw::ffmpeg(); }

}  // namespace

struct DrawDibContext {
    SwsContext* scaler = nullptr;  // reused while the sizes stay the same
};

HDRAWDIB DrawDibOpen() { return new (std::nothrow) DrawDibContext; }

BOOL DrawDibClose(HDRAWDIB drawDib) {
    if (!drawDib) return FALSE;
    if (drawDib->scaler) ff().sws_freeContext(drawDib->scaler);  // made by a draw, which loaded FFmpeg
    delete drawDib;
    return TRUE;
}

BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst,
                 LPBITMAPINFOHEADER header, LPVOID bits, int xSrc, int ySrc, int dxSrc, int dySrc,
                 UINT /*flags*/) {
    MemoryDc* target = vfw::memoryDc(dc);
    if (!drawDib || !target || !target->bitmap || !header || !bits) return FALSE;
    GdiObject& dib = *target->bitmap;
    if (header->biBitCount != 24 || header->biCompression != BI_RGB || header->biPlanes != 1) return FALSE;
    const int64_t srcWidth = header->biWidth;
    const bool srcTopDown = header->biHeight < 0;
    const int64_t srcHeight = srcTopDown ? -static_cast<int64_t>(header->biHeight) : header->biHeight;
    if (!vfw::pictureSizeOk(srcWidth, srcHeight)) return FALSE;
    // Both rectangles lie wholly inside their pictures (64-bit sums: no overflow).
    if (xSrc < 0 || ySrc < 0 || dxSrc < 1 || dySrc < 1 || int64_t{xSrc} + dxSrc > srcWidth ||
        int64_t{ySrc} + dySrc > srcHeight)
        return FALSE;
    if (xDst < 0 || yDst < 0 || dxDst < 1 || dyDst < 1 || int64_t{xDst} + dxDst > dib.width ||
        int64_t{yDst} + dyDst > dib.height)
        return FALSE;

    // Rectangles are measured from the top; memory rows of a bottom-up picture
    // run from its bottom. Each rectangle is taken as it lies in memory, with
    // positive strides; when the two orientations differ, the rows are reversed
    // afterwards.
    const int srcStride = vfw::dibStride(static_cast<int>(srcWidth));
    const int64_t srcFirstRow = srcTopDown ? ySrc : srcHeight - ySrc - dySrc;
    const uint8_t* srcFirst = static_cast<const uint8_t*>(bits) + static_cast<size_t>(srcFirstRow) * srcStride +
                              static_cast<size_t>(xSrc) * 3;
    const int64_t dstFirstRow = dib.topDown ? yDst : int64_t{dib.height} - yDst - dyDst;
    uint8_t* dstFirst = dib.bits.data() + static_cast<size_t>(dstFirstRow) * dib.stride + static_cast<size_t>(xDst) * 3;
    const bool reverseRows = srcTopDown != dib.topDown;
    if (vfw::ffmpeg() == nullptr) return FALSE;  // no scaler to stretch with
    drawDib->scaler = ff().sws_getCachedContext(drawDib->scaler, dxSrc, dySrc, AV_PIX_FMT_BGR24, dxDst, dyDst,
                                           AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!drawDib->scaler) return FALSE;
    const uint8_t* srcPlanes[4] = {srcFirst, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStride, 0, 0, 0};
    uint8_t* dstPlanes[4] = {dstFirst, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dib.stride, 0, 0, 0};
    if (ff().sws_scale(drawDib->scaler, srcPlanes, srcStrides, 0, dySrc, dstPlanes, dstStrides) != dyDst) return FALSE;
    if (reverseRows) {
        const size_t rowBytes = static_cast<size_t>(dxDst) * 3;
        for (int a = 0, b = dyDst - 1; a < b; ++a, --b)
            std::swap_ranges(dstFirst + static_cast<size_t>(a) * dib.stride,
                             dstFirst + static_cast<size_t>(a) * dib.stride + rowBytes,
                             dstFirst + static_cast<size_t>(b) * dib.stride);
    }
    return TRUE;
}
