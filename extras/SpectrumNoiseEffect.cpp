// Noise cells driven by the music spectrum. The cells are drawn one quad each in
// immediate mode; mode 1 skips cells of grey 10 or less.
#include "extras/SpectrumNoiseEffect.h"

#include <cmath>

#include "core/DemoGlobals.h"
#include "core/DrawSetup.h"
#include "core/RenderStateCache.h"
#include "resources/Noise.h"
#include "resources/TextureManager.h"

namespace {
// Number of bins read from g_spectrum; spectrumAt answers 0 outside 0 .. 511.
constexpr int kSpectrumSize = 512;
}

// A null buffer or an index outside 0 .. 511 gives 0, so callers may ask past either end of the
// spectrum.
float spectrumAt(int index) {
    if (!g_spectrum || index < 0 || index >= kSpectrumSize) return 0.0f;
    return g_spectrum[index];
}

// Out-of-range bins add 0, and last < first gives 0. Example: bins 0 .. 39 summing to 0.2 give 10.
float spectrumBand(int first, int last) {
    float sum = 0.0f;
    for (int i = first; i <= last; ++i) sum += spectrumAt(i);
    return 50.0f * sum;
}

// Octave k samples at coordinates scaled by 2^k with weight persistence^k; t is never scaled. With
// 4 octaves and persistence 0.9 the weights are 1, 0.9, 0.81, 0.729.
uint8_t SpectrumNoiseEffect::grey(float x, float y, float t, int octaves, float persistence) {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float scale = 1.0f;
    for (int k = 0; k < octaves; ++k) {
        sum += amplitude * noise3f(x * scale, y * scale, t);
        amplitude *= persistence;
        scale *= 2.0f;
    }
    // The mask wraps rather than clamps: |sum| = 2.6 gives 260, and 260 & 0xFF is 4.
    const float scaled = std::fabs(sum) * 100.0f;
    return static_cast<uint8_t>(static_cast<long>(std::rint(scaled)) & 0xFF);
}

SpectrumNoiseEffect::SpectrumNoiseEffect(int modeIn) : mode(modeIn), depthState(new DepthState) {
    texture = g_textureManager.load("vagg01.jpg", false, GL_RGBA);
}

// Releases the texture the constructor loaded and the owned depth state.
SpectrumNoiseEffect::~SpectrumNoiseEffect() {
    g_textureManager.release(texture);
    delete depthState;
}

int SpectrumNoiseEffect::init() {
    setScreenDepthState(depthState);
    return 1;
}

// Only depth is cleared, so every mode adds (GL_ONE, GL_ONE) onto the colour earlier layers left.
int SpectrumNoiseEffect::render(float t) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    pushScreenSpace(1024, 512);
    if (mode == 1) drawMode1(t);
    else if (mode == 2) drawMode2(t);
    else if (mode == 3) drawMode3();
    popScreenSpace();
    return 1;
}

void SpectrumNoiseEffect::drawMode1(float t) {
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBegin(GL_QUADS);
    const float scale = static_cast<float>(noiseScale);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 256; ++j) {
            // Column j adds bin j / 4 + 4, so bins 4 .. 67 each light four neighbouring columns;
            // sums above 255 saturate, and those rounding to 10 or less draw no quad.
            const float s = grey(i / scale, j / scale, t, octaves, persistence) + spectrumAt(j / 4 + 4) * 4000.0f;
            GLubyte value;
            if (s > 255.0f) {
                value = 255;
            } else {
                const float rounded = std::rint(s);
                if (rounded <= 10.0f) continue;
                value = static_cast<GLubyte>(rounded);
            }
            glColor4ub(value, value, value, value);
            // A 4-unit pitch with 2-unit quads: 256 columns over x 0 .. 1022 and 10 rows over y
            // 236 .. 274.
            const float x = 4.0f * j;
            const float y = 4.0f * i + 236.0f;
            glVertex3f(x, y, 0);
            glVertex3f(x + 2, y, 0);
            glVertex3f(x + 2, y + 2, 0);
            glVertex3f(x, y + 2, 0);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
}

void SpectrumNoiseEffect::drawMode2(float t) {
    // One side for every cell, from bins 0 .. 39; past 8 units (the pitch) cells overlap and their
    // greys add.
    const float side = spectrumBand(0, 39);
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glBegin(GL_QUADS);
    const float scale = static_cast<float>(noiseScale);
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 128; ++j) {
            // No threshold here: the wrapped grey is drawn as it is, including 0.
            const GLubyte g = grey(i / scale, j / scale, t, octaves, persistence);
            glColor4ub(g, g, g, g);
            const float x = 8.0f * j;
            const float y = 8.0f * i + 80.0f;
            glVertex3f(x, y, 0);
            glVertex3f(x + side, y, 0);
            glVertex3f(x + side, y + side, 0);
            glVertex3f(x, y + side, 0);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
}

void SpectrumNoiseEffect::drawMode3() {
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    const float bass = spectrumBand(0, 39);
    const float high = spectrumBand(217, 256);
    glColor4f(1, 1, 1, 0.2f);
    glBegin(GL_QUADS);
    const float step = 1.0f / 256.0f;
    // Each quad samples one texel step plus 1% of its band: silence gives neighbouring texels,
    // loud bass or treble stretches the sample across.
    const float du = bass * 0.01f + step;
    const float dv = high * 0.01f + step;
    // u is never reset, so it grows by 256 steps, one whole texture width, per row; v rises by one
    // step per row.
    float u = 0.0f;
    float v = 0.0f;
    for (int i = 0; i < 128; ++i) {
        v += step;
        const float vTop = v + dv;
        // Row i covers y 4(i + 1) .. 4(i + 2), so the 128 rows span y 4 .. 516.
        const float yBottom = 4.0f * (i + 1);
        const float yTop = yBottom + 4.0f;
        for (int j = 0; j < 256; ++j) {
            u += step;
            const float x = 4.0f * j;
            glTexCoord2f(u, v);
            glVertex2f(x, yBottom);
            glTexCoord2f(u + du, v);
            glVertex2f(x + 4, yBottom);
            glTexCoord2f(u + du, vTop);
            glVertex2f(x + 4, yTop);
            glTexCoord2f(u, vTop);
            glVertex2f(x, yTop);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
}
