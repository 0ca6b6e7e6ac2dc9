// An AVI video streamed into a 256 x 256 RGB picture in memory (a DIB section)
// and, on request, into the OpenGL texture bound by the caller; the owner
// creates the memory dc, the DrawDib handle and the texture before open().
#pragma once

#include "core/GlApi.h"
#include "scene/VideoTextureMaterial.h"

class VideoTexture {
public:
    // Opens the stream and its frame object and creates the frame buffer. A
    // stream or frame object that cannot be opened shows its box; grabbing then
    // does nothing, but the frame buffer exists whenever GDI can make it.
    void open(const char* path);
    // Stretches the frame into the frame buffer, swaps red and blue, and
    // uploads the pixels into the texture bound to GL_TEXTURE_2D.
    void grabFrame(int frame);
    // grabFrame without the upload.
    void grabIntoBuffer(int frame);
    static void swapRedBlue(unsigned char* pixels);  // 65,536 pixels of 3 bytes
    // Frees the DIB section, DrawDib, the frame object and the stream.
    void close();
    // glTexture over a 640 x 480 orthographic screen with a vertical alpha ramp.
    void drawFullScreen();

    // rint(seconds * 1000 / msPerFrame) modulo the frame count; 0 without a video.
    int frameAt(float seconds) const;

    VideoSource video;
    GLuint glTexture = 0;
    bool usable = false;  // stream, frame object and timing all in place

private:
    bool fileLibraryOpen = false;  // AVIFileInit ran and awaits its AVIFileExit
};
