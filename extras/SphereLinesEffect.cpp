// The sphere of lines: each visited pixel gives one line along its direction,
// from radius 40 in the pixel's colour to radius 0.8 r in black.
#include "extras/SphereLinesEffect.h"

#include <cmath>

#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/LineDrawing.h"
#include "scene/Scene.h"

namespace {

// With frameSize 256 and i stepping up to 252, theta reaches 252 * 6.282 / 256 ≈ 6.18, so each
// angle runs almost a full turn.
constexpr float kTurn = 6.282f;  // just short of 2 pi; the sphere is covered twice
constexpr float kRadius = 40.0f;
constexpr float kLengthPerRed = 0.8f;
// A pixel with red of 10 or less is skipped before any vertex is sent, so GL_LINES always receives
// its vertices in pairs.
constexpr int kRedThreshold = 10;

}  // namespace

SphereLinesEffect::SphereLinesEffect(int mode_) : SceneCameraEffect("scenes/plan.ksf", 30.0f), mode(mode_) {}

// Mode 1 reads the video; every other mode value, including 0, draws noise.
void SphereLinesEffect::drawThroughCamera(float t) {
    if (mode == 1)
        drawVideoLines(t);
    else
        drawNoiseLines(t);
}

void SphereLinesEffect::drawVideoLines(float t) {
    currentFrame = video.frameAt(t);
    // Does nothing while the video is not usable, so the buffer keeps whatever it last held.
    video.grabIntoBuffer(currentFrame);
    drawSphereLines(false, t);
}

void SphereLinesEffect::drawNoiseLines(float t) {
    currentFrame = video.frameAt(t);
    drawSphereLines(true, t);
}

void SphereLinesEffect::drawSphereLines(bool fromNoise, float t) {
    // May be null; each sample then goes through the three local bytes of grey instead.
    unsigned char* pixels = video.video.dibBits;
    const float side = static_cast<float>(frameSize);
    beginAdditiveLines();
    glBegin(GL_LINES);
    // Every fourth row and column: 64 x 64 = 4096 samples, each giving at most one line.
    for (int i = 0; i < 256; i += 4) {
        for (int j = 0; j < 256; j += 4) {
            const float theta = static_cast<float>(i) * kTurn / side;
            const float phi = static_cast<float>(j) * kTurn / side;
            const float w[3] = {std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
            unsigned char grey[3];
            unsigned char* pixel = pixels ? pixels + framePixelOffset(i, j) : grey;
            if (fromNoise) {
                const unsigned char g = lineNoiseGrey(static_cast<float>(i) / side, static_cast<float>(j) / side, t,
                                                      persistence);
                // In noise mode the frame buffer's own pixel is overwritten, when there is a
                // buffer.
                pixel[0] = pixel[1] = pixel[2] = g;
            } else if (!pixels) {
                continue;  // no frame buffer: nothing to read
            }
            const int r = pixel[0];
            if (r <= kRedThreshold) continue;
            glColor3ubv(pixel);
            glVertex3f(kRadius * w[0], kRadius * w[1], kRadius * w[2]);
            glColor3ub(0, 0, 0);
            // Red 200 puts the inner end at radius 160, outside the sphere; red 50 gives 40, a
            // line of zero length.
            const float length = kLengthPerRed * static_cast<float>(r);
            glVertex3f(length * w[0], length * w[1], length * w[2]);
        }
    }
    glEnd();
    endAdditiveLines();
}
