// Shared pieces of the line effects.
#include "extras/LineDrawing.h"

#include <cmath>

#include "core/GlApi.h"
#include "resources/Noise.h"

namespace {

// Sampling every fourth pixel of the 256-wide square gives 64 samples per axis, so at most 4096
// lines per call.
constexpr int kStep = 4;             // every fourth pixel
// Greys from 0 to 10 still reach the pixel buffer but draw no line.
constexpr int kGreyThreshold = 10;   // greys up to this draw no line
constexpr float kSway = 15.0f;
constexpr float kSpacing = 0.3f;
constexpr float kHeightPerGrey = 0.8f;

}  // namespace

// Each octave doubles x and y but leaves z alone; with persistence 0.5 and 4 octaves the weights
// are 1, 0.5, 0.25 and 0.125. An octave count of zero or less returns 0.
float lineNoiseSum(float x, float y, float z, int octaves, float persistence) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        sum += amplitude * noise3f(x, y, z);
        amplitude *= persistence;
        x *= 2.0f;
        y *= 2.0f;
    }
    return sum;
}

unsigned char lineNoiseGrey(float x, float y, float z, float persistence) {
    // Values above 255 wrap: a sum of magnitude 2.6 gives 260, whose low byte is 4.
    const float scaled = std::nearbyint(std::fabs(lineNoiseSum(x, y, z, 4, persistence)) * 100.0f);
    return static_cast<unsigned char>(static_cast<long>(scaled) & 0xff);
}

// endAdditiveLines turns blending off and depth testing back on; lighting, texturing, the line
// width and the blend function stay as set here.
void beginAdditiveLines() {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_DEPTH_TEST);
    glLineWidth(4.0f);
}

void endAdditiveLines() {
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

// The pixel pointer, memory dc and DrawDib handle are set before the file is opened.
void openLineVideo(VideoTexture& video) {
    video.video.dibBits = nullptr;
    video.video.memoryDC = CreateCompatibleDC(nullptr);
    video.video.drawDib = DrawDibOpen();
    video.open("textures/test5.avi");
}

void closeLineVideo(VideoTexture& video) {
    video.close();
    if (video.video.memoryDC) {
        DeleteDC(video.video.memoryDC);
        video.video.memoryDC = nullptr;
    }
}

// pixels may be null. Each line rises from the plane y = 0, fading from grey to black. Its base
// sways by the noise at h and its top by the noise at 2h, so the lines lean as time passes.
void drawNoiseLineField(unsigned char* pixels, float t, int frameSize, int originX, int originZ, float persistence) {
    const float h = t / 4.0f;
    const float side = static_cast<float>(frameSize);
    beginAdditiveLines();
    glBegin(GL_LINES);
    for (int i = 0; i < 256; i += kStep) {
        for (int j = 0; j < 256; j += kStep) {
            const float x = static_cast<float>(i) / side;
            const float y = static_cast<float>(j) / side;
            const unsigned char g = lineNoiseGrey(x, y, h, persistence);
            if (pixels) {
                unsigned char* p = pixels + framePixelOffset(i, j);
                p[0] = p[1] = p[2] = g;
            }
            if (g <= kGreyThreshold) continue;
            const float a = lineNoiseSum(x, y, h, 2, persistence);
            const float b = lineNoiseSum(x, y, 2.0f * h, 2, persistence);
            // Columns come from j and rows from i, so the field is transposed against the pixel
            // grid.
            const float x0 = static_cast<float>(j + originX) * kSpacing;
            const float z0 = static_cast<float>(i + originZ) * kSpacing;
            glColor3ub(g, g, g);
            glVertex3f(x0 + kSway * a, 0.0f, z0 + kSway * a);
            glColor3ub(0, 0, 0);
            glVertex3f(x0 + kSway * b, kHeightPerGrey * static_cast<float>(g), z0 + kSway * b);
        }
    }
    glEnd();
    endAdditiveLines();
}
