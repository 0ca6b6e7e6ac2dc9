// DrawDib: stretches a 24-bit DIB into the DIB section selected into a memory dc,
// with libswscale. Bottom-up pictures are walked with negative row strides.
extern "C" {
#include <libswscale/swscale.h>
}

#include <new>

#include "platform/vfw/internal.h"

struct DrawDibContext {
    SwsContext* scaler = nullptr;  // reused while the sizes stay the same
};

HDRAWDIB DrawDibOpen() { return new (std::nothrow) DrawDibContext; }

BOOL DrawDibClose(HDRAWDIB drawDib) {
    if (!drawDib) return FALSE;
    sws_freeContext(drawDib->scaler);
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

    const int srcStride = vfw::dibStride(static_cast<int>(srcWidth));
    const uint8_t* srcBase = static_cast<const uint8_t*>(bits);
    const uint8_t* srcTop;  // first pixel of the rectangle's top row
    int srcStep;
    if (srcTopDown) {
        srcTop = srcBase + static_cast<size_t>(ySrc) * srcStride + static_cast<size_t>(xSrc) * 3;
        srcStep = srcStride;
    } else {
        srcTop = srcBase + static_cast<size_t>(srcHeight - 1 - ySrc) * srcStride + static_cast<size_t>(xSrc) * 3;
        srcStep = -srcStride;
    }
    uint8_t* dstTop;
    int dstStep;
    if (dib.topDown) {
        dstTop = dib.bits.data() + static_cast<size_t>(yDst) * dib.stride + static_cast<size_t>(xDst) * 3;
        dstStep = dib.stride;
    } else {
        dstTop = dib.bits.data() + static_cast<size_t>(dib.height - 1 - yDst) * dib.stride +
                 static_cast<size_t>(xDst) * 3;
        dstStep = -dib.stride;
    }

    drawDib->scaler = sws_getCachedContext(drawDib->scaler, dxSrc, dySrc, AV_PIX_FMT_BGR24, dxDst, dyDst,
                                           AV_PIX_FMT_BGR24, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!drawDib->scaler) return FALSE;
    const uint8_t* srcPlanes[4] = {srcTop, nullptr, nullptr, nullptr};
    const int srcStrides[4] = {srcStep, 0, 0, 0};
    uint8_t* dstPlanes[4] = {dstTop, nullptr, nullptr, nullptr};
    const int dstStrides[4] = {dstStep, 0, 0, 0};
    return sws_scale(drawDib->scaler, srcPlanes, srcStrides, 0, dySrc, dstPlanes, dstStrides) == dyDst ? TRUE
                                                                                                    : FALSE;
}
