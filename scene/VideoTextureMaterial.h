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

// The routines on the record that the video material and the stand-alone video
// share.
namespace videosource {
// The 256 x 256 24-bit DIB section in the record's memory dc (dibBits stays
// null when GDI cannot make it).
void createFrameBuffer(VideoSource& video);
// Decodes frame, stretches it into the frame buffer and swaps red and blue;
// false when the stream hands out no frame.
bool grabIntoBuffer(VideoSource& video, int frame);
void swapRedBlue(unsigned char* pixels);  // 65,536 pixels of 3 bytes
// Frees the DIB section, DrawDib, the frame object and the stream; the pointers
// are null afterwards. The memory dc stays.
void close(VideoSource& video);
// The frame shown at seconds: nearest integer (ties to even) of
// seconds x 1000 / msPerFrame, modulo length; 0 without a usable timing.
int frameAt(const VideoSource& video, float seconds);
}  // namespace videosource

class VideoTextureMaterial : public ProceduralTextureMaterial {
public:
    explicit VideoTextureMaterial(const char* name);
    // Closes the video, frees the memory dc, deletes the texture, then the base
    // destructors.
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
