// The video material: one frame a scene update, decoded, stretched to 256 x 256,
// turned to RGB and uploaded into the material's texture.
#include "scene/VideoTextureMaterial.h"

#include <cmath>
#include <string>

#include "core/ExtensionLoader.h"
#include "resources/TextureManager.h"
#include "scene/Track.h"

namespace {

// The whole frame buffer is 256 x 256 x 3 = 196,608 bytes. A row is 768 bytes, already a multiple
// of 4, so the DIB has no row padding and GL's default unpack alignment reads it as one block.
constexpr int kDibBytes = kVideoTextureSize * kVideoTextureSize * 3;

}  // namespace

namespace videosource {

// The positive height makes the rows run bottom-up, and GL takes its first row as t = 0, so the
// picture lands upright. Selecting the DIB into memoryDC makes drawing into that dc write into
// dibBits.
void createFrameBuffer(VideoSource& video) {
    video.bitmapInfo = BITMAPINFOHEADER{};
    video.bitmapInfo.biSize = sizeof(BITMAPINFOHEADER);
    video.bitmapInfo.biWidth = kVideoTextureSize;
    video.bitmapInfo.biHeight = kVideoTextureSize;
    video.bitmapInfo.biPlanes = 1;
    video.bitmapInfo.biBitCount = 24;
    video.bitmapInfo.biCompression = BI_RGB;
    BITMAPINFO info = {};
    info.bmiHeader = video.bitmapInfo;
    void* bits = nullptr;
    video.bitmap = CreateDIBSection(video.memoryDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    video.dibBits = static_cast<unsigned char*>(bits);
    if (video.bitmap && video.memoryDC) SelectObject(video.memoryDC, video.bitmap);
}

// AVIStreamGetFrame returns a packed DIB: the header, then 4-byte colour-table entries, then the
// pixels. DrawDibDraw stretches the whole source rectangle onto 256 x 256 in memoryDC, that is
// into the DIB section, before the swap.
bool grabIntoBuffer(VideoSource& video, int frame) {
    auto* header = static_cast<LPBITMAPINFOHEADER>(AVIStreamGetFrame(video.frameObject, frame));
    if (!header) return false;
    // Example: a 40-byte header with no colour table puts the pixels at offset 40; with 256
    // entries they start at 40 + 1,024 = 1,064.
    video.frameBits = reinterpret_cast<unsigned char*>(header) + header->biSize + 4 * header->biClrUsed;
    DrawDibDraw(video.drawDib, video.memoryDC, 0, 0, kVideoTextureSize, kVideoTextureSize, header,
                video.frameBits, 0, 0, video.frameWidth, video.frameHeight, 0);
    swapRedBlue(video.dibBits);
    return true;
}

// Exchanges bytes 0 and 2 of each pixel, so two calls restore the input; it always walks
// kDibBytes.
void swapRedBlue(unsigned char* pixels) {
    if (!pixels) return;
    for (int i = 0; i < kDibBytes; i += 3) {
        const unsigned char red = pixels[i + 2];
        pixels[i + 2] = pixels[i];
        pixels[i] = red;
    }
}

// The frame object goes before the stream it came from. Nulling every pointer means a later call
// frees nothing twice.
void close(VideoSource& video) {
    if (video.bitmap) DeleteObject(video.bitmap);
    if (video.drawDib) DrawDibClose(video.drawDib);
    if (video.frameObject) AVIStreamGetFrameClose(video.frameObject);
    if (video.stream) AVIStreamRelease(video.stream);
    video.bitmap = nullptr;
    video.drawDib = nullptr;
    video.frameObject = nullptr;
    video.stream = nullptr;
    video.dibBits = nullptr;
    video.frameBits = nullptr;
}

// Example: msPerFrame 40 and 2.51 s give 2510 / 40 = 62.75, rounded to 63; with length 50 that is
// frame 13. At 0.02 s the quotient 0.5 rounds to 0.
int frameAt(const VideoSource& video, float seconds) {
    if (video.msPerFrame <= 0 || video.length <= 0) return 0;
    const float frame = std::nearbyint(seconds * 1000.0f / static_cast<float>(video.msPerFrame));
    if (!std::isfinite(frame)) return 0;
    // Remainder in double: exact for every float, and no int overflow for long runs.
    return static_cast<int>(std::fmod(static_cast<double>(frame), static_cast<double>(video.length)));
}

}  // namespace videosource

VideoTextureMaterial::VideoTextureMaterial(const char* name) : ProceduralTextureMaterial(name) {}

VideoTextureMaterial::~VideoTextureMaterial() {
    closeVideo();
    // The record's memory dc is ours too; it goes with the video.
    if (video.memoryDC) {
        DeleteDC(video.memoryDC);
        video.memoryDC = nullptr;
    }
    // The texture is the material's own (the texture manager never held it):
    // deleted here, and 0 so that the base destructor hands nothing back.
    if (texture != 0) {
        glDeleteTextures(1, &texture);
        texture = 0;
    }
}

// Each failure sets failed and returns, and grabFrame then does nothing. The time per frame is
// integer milliseconds: 300 frames over 10,010 ms give 33.
void VideoTextureMaterial::openVideo(const char* path) {
    AVIFileInit();
    video.bitmap = nullptr;
    video.frameObject = nullptr;
    if (AVIStreamOpenFromFileA(&video.stream, path, streamtypeVIDEO, 0, OF_READ, nullptr) != AVIERR_OK) {
        video.stream = nullptr;
        failed = 1;
        return;
    }
    AVIStreamInfoA(video.stream, &video.streamInfo, sizeof(AVISTREAMINFOA));
    video.frameWidth = video.streamInfo.rcFrame.right - video.streamInfo.rcFrame.left;
    video.frameHeight = video.streamInfo.rcFrame.bottom - video.streamInfo.rcFrame.top;
    video.length = AVIStreamLength(video.stream);
    if (video.length <= 0) {
        failed = 1;
        return;
    }
    video.msPerFrame = AVIStreamSampleToTime(video.stream, video.length) / video.length;
    // Faster than a frame a millisecond: no frame can be chosen from the time.
    if (video.msPerFrame <= 0) {
        failed = 1;
        return;
    }

    videosource::createFrameBuffer(video);

    video.frameObject = AVIStreamGetFrameOpen(video.stream, nullptr);
    if (!video.frameObject) failed = 1;
}

// A frame the stream cannot hand out leaves the texture showing the earlier frame.
void VideoTextureMaterial::grabFrame(int frame) {
    if (failed || !video.dibBits) return;
    if (!videosource::grabIntoBuffer(video, frame)) return;
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, kVideoTextureSize, kVideoTextureSize, GL_RGB, GL_UNSIGNED_BYTE,
                    video.dibBits);
}

void VideoTextureMaterial::swapRedBlue(unsigned char* pixels) { videosource::swapRedBlue(pixels); }

void VideoTextureMaterial::closeVideo() {
    videosource::close(video);
    if (videoOpened) AVIFileExit();
    videoOpened = false;
}

// The dc and DrawDib come first because the frame buffer is built in memoryDC and grabs draw with
// drawDib. videoOpened is set before the open, so even a failed open gets its AVIFileExit. The
// texture is made and 1 returned whatever the outcome.
int VideoTextureMaterial::load() {
    video.dibBits = nullptr;
    video.memoryDC = CreateCompatibleDC(nullptr);
    video.drawDib = DrawDibOpen();
    const std::string path = std::string("textures/") + (colourMapName ? colourMapName : "");
    videoOpened = true;
    openVideo(path.c_str());

    glGenTextures(1, &texture);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    // When the open failed before the frame buffer was made, dibBits is null and GL allocates the
    // level without filling it; later sub-image uploads write into it.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, kVideoTextureSize, kVideoTextureSize, 0, GL_RGB, GL_UNSIGNED_BYTE,
                 video.dibBits);
    return 1;
}

int VideoTextureMaterial::frameAt(float seconds) const { return videosource::frameAt(video, seconds); }

// The opacity track runs even for a failed video. Unit 0 is activated and the texture bound
// because grabFrame uploads into whatever is bound; each update decodes and uploads, even for an
// unchanged frame.
int VideoTextureMaterial::update(const float* seconds) {
    updateOpacity(seconds);
    if (failed) return 1;
    currentFrame = frameAt(*seconds);
    materialActiveTexture(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, texture);
    grabFrame(currentFrame);
    return 1;
}

// White ambient and diffuse leave the video untinted while their alpha carries the opacity; the
// pass is not used.
int VideoTextureMaterial::apply(int /*pass*/) {
    materialBindTexture(texture);
    const GLfloat ambientDiffuse[4] = {1.0f, 1.0f, 1.0f, opacity};
    const GLfloat specularColour[4] = {specular[0], specular[1], specular[2], 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT_AND_DIFFUSE, ambientDiffuse);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specularColour);
    applyEmissionAndShininess();
    return 1;
}
