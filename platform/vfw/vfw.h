// The Video for Windows and GDI DIB-section calls that the video routines use,
// as our own declarations over FFmpeg: AVIFile opens an AVI with libavformat and
// hands out frames decoded by libavcodec as packed bottom-up 24-bit DIBs;
// DrawDib stretches such a frame into a DIB section's bits with libswscale.
// Single-threaded, like the program.
#pragma once

#include <cstdint>

#include "platform/win32/win32.h"

typedef LONG HRESULT;
typedef void* LPVOID;
typedef DWORD FOURCC;
typedef unsigned long ULONG;

// Results of the AVIFile calls.
#define AVIERR_OK 0
#define AVIERR_FILEOPEN ((HRESULT)0x80044069)
#define AVIERR_BADFORMAT ((HRESULT)0x80044066)
#define AVIERR_NOMEM ((HRESULT)0x80044067)

#define MAKEFOURCC_VFW(a, b, c, d) \
    ((DWORD)(BYTE)(a) | ((DWORD)(BYTE)(b) << 8) | ((DWORD)(BYTE)(c) << 16) | ((DWORD)(BYTE)(d) << 24))
#define streamtypeVIDEO MAKEFOURCC_VFW('v', 'i', 'd', 's')

#define OF_READ 0
#define BI_RGB 0
#define DIB_RGB_COLORS 0

// The source rectangle of a stream, in pixels.
struct AVIRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};

// What AVIStreamInfoA reports of a stream.
struct AVISTREAMINFOA {
    FOURCC fccType;               // streamtypeVIDEO
    FOURCC fccHandler;            // codec tag of the file
    DWORD dwFlags;
    DWORD dwCaps;
    WORD wPriority;
    WORD wLanguage;
    DWORD dwScale;                // dwRate / dwScale frames a second
    DWORD dwRate;
    DWORD dwStart;
    DWORD dwLength;               // frames
    DWORD dwInitialFrames;
    DWORD dwSuggestedBufferSize;
    DWORD dwQuality;
    DWORD dwSampleSize;
    AVIRECT rcFrame;              // (0, 0, width, height)
    DWORD dwEditCount;
    DWORD dwFormatChangeCount;
    char szName[64];
};

struct BITMAPINFOHEADER {
    DWORD biSize;                 // 40
    LONG biWidth;
    LONG biHeight;                // positive: rows bottom-up
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;          // BI_RGB
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;              // colour-table entries after the header
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER* LPBITMAPINFOHEADER;

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};

struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};

struct AviStream;
struct AviGetFrame;
struct DrawDibContext;
struct GdiObject;
typedef AviStream* PAVISTREAM;
typedef AviGetFrame* PGETFRAME;
typedef DrawDibContext* HDRAWDIB;
typedef GdiObject* HGDIOBJ;
typedef GdiObject* HBITMAP;
struct CLSID;
typedef void* HANDLE;

// AVIFile. Init and Exit are counted; a stream stays usable until released.
void AVIFileInit();
void AVIFileExit();
// Opens the first stream of type fccType (only streamtypeVIDEO; lParam is the
// stream number among those, 0 for the first) of the AVI file named by the data
// file name `file`. AVIERR_OK on success, with *stream set; else an error and
// *stream null. A file that is missing, not an AVI, without such a stream, or
// with a picture size outside 16384 on a side or 4096 x 4096 in area fails here.
HRESULT AVIStreamOpenFromFileA(PAVISTREAM* stream, LPCSTR file, DWORD fccType, LONG lParam, UINT mode,
                               CLSID* handler);
// Fills up to size bytes of *info. AVIERR_OK, or an error for a null stream.
HRESULT AVIStreamInfoA(PAVISTREAM stream, AVISTREAMINFOA* info, LONG size);
// Frames in the stream (0 for a null stream).
LONG AVIStreamLength(PAVISTREAM stream);
// Milliseconds from the stream start to the start of frame `sample`, truncated.
LONG AVIStreamSampleToTime(PAVISTREAM stream, LONG sample);
// Releases a stream (and its frame objects' use of it once they are closed).
// Returns the remaining references.
ULONG AVIStreamRelease(PAVISTREAM stream);
// A decompressor for single frames into 24-bit DIBs; wanted must be null (the
// only format offered). Null on failure, e.g. when no decoder knows the codec.
PGETFRAME AVIStreamGetFrameOpen(PAVISTREAM stream, LPBITMAPINFOHEADER wanted);
// The frame at index `position` as a packed DIB (BITMAPINFOHEADER, no colour
// table, bottom-up 24-bit rows padded to four bytes), owned by the frame object
// and valid until its next call; null when the index is outside the stream or
// the frame cannot be decoded.
LPVOID AVIStreamGetFrame(PGETFRAME frameObject, LONG position);
HRESULT AVIStreamGetFrameClose(PGETFRAME frameObject);

// DrawDib: stretch a 24-bit BI_RGB DIB into the DIB section selected into dc.
HDRAWDIB DrawDibOpen();
BOOL DrawDibClose(HDRAWDIB drawDib);
// Stretches the source rectangle (from the picture's top-left) of the DIB
// (header, bits) onto the destination rectangle (from the section's top-left).
// FALSE, drawing nothing, for a source that is not a 24-bit BI_RGB DIB, a
// rectangle not wholly inside its picture, or a dc with no DIB section selected.
BOOL DrawDibDraw(HDRAWDIB drawDib, HDC dc, int xDst, int yDst, int dxDst, int dyDst,
                 LPBITMAPINFOHEADER header, LPVOID bits, int xSrc, int ySrc, int dxSrc, int dySrc,
                 UINT flags);

// GDI: memory device contexts and DIB sections.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// A 24-bit BI_RGB bitmap of the header's size (up to 16384 on a side), its
// bits zeroed, rows bottom-up and padded to four bytes; *bits points at them.
// Null (and *bits null) for any other format. section and offset must be 0.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
// Selects a bitmap into a memory dc; returns the one selected before (or null).
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees a bitmap; a memory dc that holds it lets go of it.
BOOL DeleteObject(HGDIOBJ object);
