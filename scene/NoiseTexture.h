// Textures computed from gradient noise: multi-octave turbulence in a luminance
// texture (NoiseTextureMaterial) or grey turbulence over a soft noisy disc in
// alpha (NoiseTexture, the particle sprites' texture). Byte values wrap: the low
// 8 bits of the nearest integer, no clamping.
#pragma once

#include <cstdint>

#include "scene/Material.h"

class NoiseTextureMaterial : public ProceduralTextureMaterial {
public:
    NoiseTextureMaterial(const char* name, int width, int height, float persistence);
    // Frees pixels and deletes the GL texture.
    ~NoiseTextureMaterial() override;

    // Binds the texture on unit 0 with white material colours; pass is ignored.
    int apply(int pass) override;
    // Creates the luminance texture (texels not filled). Returns 1.
    int load() override;
    // Recomputes and uploads every texel at noise depth *z. Returns 1.
    int update(const float* z) override;

    // Signed octave sums with the turbulence's amplitudes; nothing calls them.
    float fbm2(float x, float y) const;
    float fbm3(float x, float y, float z) const;

    // Sum over the octaves of a_l |noise3f(u 2^l, v 2^l, z)|, a_0 = 1,
    // a_{l+1} = a_l persistence; 0 with fewer than one octave.
    float turbulence(float u, float v, float z) const;

    uint8_t* pixels = nullptr;  // owned: width x height (x 4 for NoiseTexture)
    int width = 0;              // texels
    int height = 0;
    int octaves = 0;            // nearest integer to log2(width), set by load
    float persistence = 0.0f;   // amplitude factor between octaves
    int scale = 255;            // turbulence sum to byte

protected:
    // Nearest integer to log2(width); 0 for widths below 1.
    void computeOctaves();
    // Generates, binds and parameterises the texture and gives it its first
    // (unfilled) image.
    void createTexture(GLint components, GLenum format);
};

// RGBA: (g, g, g, alpha) with g the turbulence and alpha a disc computed once.
class NoiseTexture : public NoiseTextureMaterial {
public:
    NoiseTexture(const char* name, int width, int height);
    ~NoiseTexture() override;

    // Computes alpha and creates the RGBA texture. Returns 1.
    int load() override;
    // Recomputes and uploads every texel at noise depth *z. Returns 1.
    int update(const float* z) override;

    uint8_t* alpha = nullptr;  // owned, width x height
};

// Low 8 bits of the nearest integer (ties to even) to value.
uint8_t noiseByte(float value);
