// A material whose texture plays an AVI video from "textures/": each frame is
// stretched into a 256 x 256 24-bit DIB section, turned from BGR to RGB and
// copied into a 256 x 256 GL_RGB texture. The frame follows the scene time in
// seconds; the video repeats.
#pragma once

#include "platform/vfw/vfw.h"
#include "scene/Material.h"

constexpr int kVideoTextureSize = 256;  // texels on a side

// The video record the open, grab and close routines work on.
struct VideoSource {
    AVISTREAMINFOA streamInfo = {};
    PAVISTREAM stream = nullptr;
    PGETFRAME frameObject = nullptr;
    BITMAPINFOHEADER bitmapInfo = {};  // the 256 x 256 24-bit frame buffer
    int length = 0;                    // frames in the stream
    int frameWidth = 0;                // source size, pixels
    int frameHeight = 0;
    unsigned char* frameBits = nullptr;  // pixels of the frame last decoded
    int msPerFrame = 0;
    HDRAWDIB drawDib = nullptr;
    HBITMAP bitmap = nullptr;          // the DIB section
    HDC memoryDC = nullptr;            // the DIB section is selected into it
    unsigned char* dibBits = nullptr;  // 256 x 256 x 3 bytes, rows bottom-up; RGB after a grab
};

class VideoTextureMaterial : public ProceduralTextureMaterial {
public:
    explicit VideoTextureMaterial(const char* name);
    // Closes the video, frees the memory dc, then the base destructors.
    ~VideoTextureMaterial() override;

    // Binds the texture on unit 0 with the opacity in the material colours.
    int apply(int pass) override;
    // Opens "textures/" + colourMapName and creates the texture. Returns 1.
    int load() override;
    // Opacity track, then (unless failed) the frame for *seconds uploaded.
    int update(const float* seconds) override;

    // The routines on the record. grabFrame uploads into whatever texture is
    // bound to GL_TEXTURE_2D on the active unit.
    void openVideo(const char* path);
    void grabFrame(int frame);
    static void swapRedBlue(unsigned char* pixels);  // 65,536 pixels of 3 bytes
    void closeVideo();

    // The frame shown at seconds: nearest integer (ties to even) of
    // seconds x 1000 / msPerFrame, modulo length.
    int frameAt(float seconds) const;

    uint8_t failed = 0;      // 1 once the stream or its frame object could not be opened
    VideoSource video;
    int currentFrame = 0;    // the frame last requested

private:
    bool videoOpened = false;  // AVIFileInit ran and awaits its AVIFileExit
};
