// The stand-alone video routines: open, grab, swap, close and a full-screen draw.
#include "extras/VideoTexture.h"

#include "platform/win32/win32.h"

void VideoTexture::open(const char* path) {
    AVIFileInit();
    // Recorded so that close calls AVIFileExit for this AVIFileInit.
    fileLibraryOpen = true;
    // Cleared first, so a failed open leaves no stale frame object, length or timing behind.
    usable = false;
    video.bitmap = nullptr;
    video.frameObject = nullptr;
    video.length = 0;
    video.msPerFrame = 0;
    if (AVIStreamOpenFromFileA(&video.stream, path, streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK) {
        video.stream = nullptr;
        MessageBoxA(nullptr, "Failed To Open The AVI Stream", "Error", MB_OK | MB_ICONWARNING);
        // The buffer is still made on this path, so a caller can draw from its pixels even with no
        // stream.
        videosource::createFrameBuffer(video);
        return;
    }
    AVIStreamInfoA(video.stream, &video.streamInfo, sizeof(AVISTREAMINFOA));
    video.frameWidth = video.streamInfo.rcFrame.right - video.streamInfo.rcFrame.left;
    video.frameHeight = video.streamInfo.rcFrame.bottom - video.streamInfo.rcFrame.top;
    video.length = AVIStreamLength(video.stream);
    // Milliseconds per frame: for example, 100 frames over 4000 ms give 40. The length test keeps
    // this from dividing by zero.
    if (video.length > 0) video.msPerFrame = AVIStreamSampleToTime(video.stream, video.length) / video.length;
    // Created before the frame object, so the buffer exists even when the frame object fails to
    // open.
    videosource::createFrameBuffer(video);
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
    // Nothing happens before a successful open, after close, or without a frame buffer.
    if (!usable || !video.dibBits) return;
    videosource::grabIntoBuffer(video, frame);
}

void VideoTexture::grabFrame(int frame) {
    if (!usable || !video.dibBits) return;
    grabIntoBuffer(frame);
    // Writes into whichever texture the caller has bound; that texture needs an image at least
    // kVideoTextureSize square.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kVideoTextureSize, kVideoTextureSize, GL_RGB, GL_UNSIGNED_BYTE,
                    video.dibBits);
}

void VideoTexture::swapRedBlue(unsigned char* pixels) { videosource::swapRedBlue(pixels); }

void VideoTexture::close() {
    videosource::close(video);
    if (fileLibraryOpen) AVIFileExit();
    fileLibraryOpen = false;
    // Later grabs do nothing until open succeeds again.
    usable = false;
}

int VideoTexture::frameAt(float seconds) const { return videosource::frameAt(video, seconds); }

// Sets its own projection and modelview, and leaves texturing enabled afterwards.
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
    // Alpha is 0.7 along the bottom edge and 0 along the top.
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
