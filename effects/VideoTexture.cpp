// The stand-alone video routines: open, grab, swap, close and a full-screen draw.
#include "effects/VideoTexture.h"

#include <cmath>

#include "platform/win32/win32.h"

namespace {

constexpr int kSide = kVideoTextureSize;
// One 24-bit frame, side × side pixels at 3 bytes each; swapRedBlue walks exactly this many bytes.
constexpr int kFrameBytes = kSide * kSide * 3;

// Builds a square 24-bit DIB. Its positive height makes the rows bottom-up, so the first row in
// memory is the bottom row, which is the row order glTexSubImage2D expects for t = 0.
void createFrameBuffer(VideoSource& video) {
    video.bitmapInfo = BITMAPINFOHEADER{};
    video.bitmapInfo.biSize = sizeof(BITMAPINFOHEADER);
    video.bitmapInfo.biWidth = kSide;
    video.bitmapInfo.biHeight = kSide;
    video.bitmapInfo.biPlanes = 1;
    video.bitmapInfo.biBitCount = 24;
    video.bitmapInfo.biCompression = BI_RGB;
    BITMAPINFO info = {};
    info.bmiHeader = video.bitmapInfo;
    void* bits = nullptr;
    // If this fails, bitmap and dibBits are null, and both grab methods check dibBits before
    // writing.
    video.bitmap = CreateDIBSection(video.memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    video.dibBits = static_cast<unsigned char*>(bits);
    // Selecting the section into memoryDC is what makes DrawDibDraw on memoryDC write into
    // dibBits.
    if (video.bitmap && video.memoryDC) SelectObject(video.memoryDC, video.bitmap);
}

}  // namespace

void VideoTexture::open(const char* path) {
    AVIFileInit();
    // The flag pairs this AVIFileInit with one AVIFileExit in close.
    fileLibraryOpen = true;
    usable = false;
    video.bitmap = nullptr;
    video.frameObject = nullptr;
    video.length = 0;
    video.msPerFrame = 0;
    // On failure the frame buffer is still created, so dibBits exist, but usable stays false and
    // grabs do nothing.
    if (AVIStreamOpenFromFileA(&video.stream, path, streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK) {
        video.stream = nullptr;
        MessageBoxA(nullptr, "Failed To Open The AVI Stream", "Error", MB_OK | MB_ICONWARNING);
        createFrameBuffer(video);
        return;
    }
    AVIStreamInfoA(video.stream, &video.streamInfo, sizeof(AVISTREAMINFOA));
    video.frameWidth = video.streamInfo.rcFrame.right - video.streamInfo.rcFrame.left;
    video.frameHeight = video.streamInfo.rcFrame.bottom - video.streamInfo.rcFrame.top;
    video.length = AVIStreamLength(video.stream);
    // Integer milliseconds per frame; for example, 10000 ms over 250 frames gives 40. A length of
    // 0 leaves msPerFrame at 0.
    if (video.length > 0) video.msPerFrame = AVIStreamSampleToTime(video.stream, video.length) / video.length;
    createFrameBuffer(video);
    video.frameObject = AVIStreamGetFrameOpen(video.stream, nullptr);
    if (!video.frameObject) {
        MessageBoxA(nullptr, "Failed To Open The AVI Frame", "Error", MB_OK | MB_ICONWARNING);
        return;
    }
    // A video without frames, or faster than a frame a millisecond, has no
    // frame to choose from the time.
    usable = video.length > 0 && video.msPerFrame > 0;
}

void VideoTexture::grabIntoBuffer(int frame) {
    if (!usable || !video.dibBits) return;
    auto* header = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(video.frameObject, frame));
    if (!header) return;
    // The returned packed DIB is laid out as header, then biClrUsed 4-byte palette entries, then
    // pixels. With biSize 40 and biClrUsed 0, the pixels start 40 bytes in.
    video.frameBits = reinterpret_cast<unsigned char*>(header) + header->biSize + 4 * header->biClrUsed;
    // Stretches the frameWidth × frameHeight source to side × side in memoryDC, which is to say
    // into dibBits.
    DrawDibDraw(video.drawDib, video.memoryDC, 0, 0, kSide, kSide, header, video.frameBits, 0, 0,
                video.frameWidth, video.frameHeight, 0);
    // The DIB stores pixels as BGR, and the upload reads them as GL_RGB.
    swapRedBlue(video.dibBits);
}

// Writes into whatever texture is bound to GL_TEXTURE_2D at the time of the call, and that
// texture's level 0 must already be at least side × side.
void VideoTexture::grabFrame(int frame) {
    if (!usable || !video.dibBits) return;
    grabIntoBuffer(frame);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kSide, kSide, GL_RGB, GL_UNSIGNED_BYTE, video.dibBits);
}

void VideoTexture::swapRedBlue(unsigned char* pixels) {
    if (!pixels) return;
    for (int i = 0; i < kFrameBytes; i += 3) {
        const unsigned char red = pixels[i + 2];
        pixels[i + 2] = pixels[i];
        pixels[i] = red;
    }
}

// Everything is nulled and both flags cleared, so a second close releases nothing.
void VideoTexture::close() {
    if (video.bitmap) DeleteObject(video.bitmap);
    if (video.drawDib) DrawDibClose(video.drawDib);
    if (video.frameObject) AVIStreamGetFrameClose(video.frameObject);
    if (video.stream) AVIStreamRelease(video.stream);
    if (fileLibraryOpen) AVIFileExit();
    video.bitmap = nullptr;
    video.drawDib = nullptr;
    video.frameObject = nullptr;
    video.stream = nullptr;
    video.dibBits = nullptr;
    video.frameBits = nullptr;
    fileLibraryOpen = false;
    usable = false;
}

// Rounds to the nearest frame and wraps it. With 40 ms frames and length 250, 11 s → 275 → 25.
// fmod keeps the sign, so a negative time gives a negative frame.
int VideoTexture::frameAt(float seconds) const {
    if (video.msPerFrame <= 0 || video.length <= 0) return 0;
    const float frame = std::nearbyint(seconds * 1000.0f / static_cast<float>(video.msPerFrame));
    // An infinite or NaN time gives frame 0 instead of an out-of-range conversion to int.
    if (!std::isfinite(frame)) return 0;
    return static_cast<int>(std::fmod(static_cast<double>(frame), static_cast<double>(video.length)));
}

// Texture coordinate (0, 0) sits at the bottom left, which matches the bottom-up DIB rows. Both
// matrices are left reset, and texturing is left enabled.
void VideoTexture::drawFullScreen() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, glTexture);
    glDisable(GL_BLEND);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, 0.7f);
    glTexCoord2f(0, 0);
    glVertex2f(0, 0);
    glColor4f(1, 1, 1, 0.7f);
    glTexCoord2f(1, 0);
    glVertex2f(640, 0);
    glColor4f(1, 1, 1, 0);
    glTexCoord2f(1, 1);
    glVertex2f(640, 480);
    glColor4f(1, 1, 1, 0);
    glTexCoord2f(0, 1);
    glVertex2f(0, 480);
    glEnd();
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
}
