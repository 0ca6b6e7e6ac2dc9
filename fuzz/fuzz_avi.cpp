// The video frame calls on arbitrary bytes as an AVI file: open, stream info,
// every few frames decoded and stretched into a 256 x 256 DIB section. Nothing
// may crash, hang, read out of bounds or take unbounded memory.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

#include "fuzz/FuzzSupport.h"
#include "platform/vfw/vfw.h"

// Enters a per-process working folder named for this harness, so the relative "input.avi" written
// below lands there; libFuzzer's relative arguments are made absolute first.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzsupport::enterWorkFolder("avi", argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Inputs over 1 MiB (1u << 20 = 1048576 bytes) are skipped, which bounds the file written for
    // each run.
    if (size > (1u << 20)) return 0;
    FILE* f = std::fopen("input.avi", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    // AVIFileInit here and AVIFileExit at the end bracket every input, including one whose stream
    // fails to open.
    AVIFileInit();
    PAVISTREAM stream = nullptr;
    if (AVIStreamOpenFromFileA(&stream, "input.avi", streamtypeVIDEO, 0, OF_READ, nullptr) == AVIERR_OK) {
        AVISTREAMINFOA info;
        AVIStreamInfoA(stream, &info, sizeof(info));
        // The length and its conversion to time are asked for only so that those paths run on
        // whatever length the header claims; neither result is checked.
        const LONG length = AVIStreamLength(stream);
        AVIStreamSampleToTime(stream, length);
        HDC dc = CreateCompatibleDC(nullptr);
        HDRAWDIB drawDib = DrawDibOpen();
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = 256;
        bi.bmiHeader.biHeight = 256;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 24;
        bi.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        SelectObject(dc, section);
        if (PGETFRAME frames = AVIStreamGetFrameOpen(stream, nullptr)) {
            // A claimed length of zero or less gives 0 here, so no negative index is asked for.
            const LONG last = length > 0 ? length - 1 : 0;  // the stream may claim any length
            // Indices jump forward, back and to the end: a length of 10 asks for 0, 1, 7, 3, 9 and
            // then 4.
            for (LONG n : {LONG{0}, LONG{1}, LONG{7}, LONG{3}, last, last / 2}) {
                auto* header = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(frames, n));
                if (!header) continue;
                // The pixels are taken to start after the header and biClrUsed four-byte colour
                // entries; the source size comes from the stream's rcFrame.
                DrawDibDraw(drawDib, dc, 0, 0, 256, 256, header,
                            reinterpret_cast<uint8_t*>(header) + header->biSize + 4 * header->biClrUsed, 0, 0,
                            info.rcFrame.right - info.rcFrame.left, info.rcFrame.bottom - info.rcFrame.top, 0);
            }
            AVIStreamGetFrameClose(frames);
        }
        DeleteObject(section);
        DrawDibClose(drawDib);
        DeleteDC(dc);
        AVIStreamRelease(stream);
    }
    AVIFileExit();
    return 0;
}
