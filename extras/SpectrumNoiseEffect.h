// Additive grids of cells from animated gradient noise, brightened or sized by the
// music spectrum (g_spectrum), in a 1024 x 512 orthographic space.
#pragma once

#include <cstdint>

#include "core/Effect.h"
#include "core/GlApi.h"

class DepthState;

class SpectrumNoiseEffect : public Effect {
public:
    // mode 1: narrow band of small cells lit by the spectrum; 2: a band of cells
    // sized by the bass; 3: a full-screen textured grid stretched by two bands.
    // Any other mode draws nothing. Loads "vagg01.jpg": needs the GL context.
    explicit SpectrumNoiseEffect(int mode);
    SpectrumNoiseEffect(const SpectrumNoiseEffect&) = delete;
    SpectrumNoiseEffect& operator=(const SpectrumNoiseEffect&) = delete;
    ~SpectrumNoiseEffect() override;

    int init() override;
    int render(float t) override;

    void drawMode1(float t);
    void drawMode2(float t);
    void drawMode3();

    // The low 8 bits of rint(|N| * 100), N the octave sum of noise3f at (x, y, t).
    static uint8_t grey(float x, float y, float t, int octaves, float persistence);

    int mode;
    DepthState* depthState;
    int noiseScale = 256;    // cell index / noiseScale = noise coordinate
    int octaves = 4;
    float persistence = 0.9f;
    GLuint texture;          // "vagg01.jpg"; -1 when it could not be loaded
};

// One spectrum magnitude, 0 while no spectrum buffer exists.
float spectrumAt(int index);
// 50 times the sum of spectrum bins first..last (inclusive).
float spectrumBand(int first, int last);
