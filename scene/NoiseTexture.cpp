// Turbulence textures: the luminance form and the particle sprites' RGBA form.
#include "scene/NoiseTexture.h"

#include <cmath>
#include <cstddef>
#include <new>

#include "resources/Noise.h"

namespace {

// Largest side accepted; keeps width x height x 4 far inside the int range.
constexpr int kMaxNoiseSide = 8192;

bool validSize(int width, int height) {
    return width > 0 && height > 0 && width <= kMaxNoiseSide && height <= kMaxNoiseSide;
}

}  // namespace

uint8_t noiseByte(float value) {
    const float r = std::nearbyint(value);  // current rounding mode: to nearest, ties to even
    // Infinities and NaN give 0.
    if (!std::isfinite(r)) return 0;
    // The value wraps rather than clamps: 300 gives 44 and 256 gives 0. -1 keeps its sign through
    // fmod, becomes int -1 and masks to 255. 255.6 rounds to 256 and also wraps to 0.
    const double wrapped = std::fmod(static_cast<double>(r), 256.0);  // exact
    const int low = static_cast<int>(wrapped);
    return static_cast<uint8_t>(low & 0xFF);
}

NoiseTextureMaterial::NoiseTextureMaterial(const char* name, int width, int height, float persistence)
    : ProceduralTextureMaterial(name), width(width), height(height), persistence(persistence) {}

NoiseTextureMaterial::~NoiseTextureMaterial() {
    delete[] pixels;
    pixels = nullptr;
    // The id came from glGenTextures, so it is deleted here. Zeroing it stops the TexturedMaterial
    // destructor, which runs next, from handing it to the texture manager.
    if (texture != 0) {
        glDeleteTextures(1, &texture);
        texture = 0;  // the texture manager never held this id
    }
}

float NoiseTextureMaterial::turbulence(float u, float v, float z) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int l = 0; l < octaves; ++l) {
        // Absolute values are summed, and z is not scaled by frequency. With persistence 0.5 and 3
        // octaves the weights are 1, 0.5 and 0.25.
        sum += amplitude * std::fabs(noise3f(u * frequency, v * frequency, z));
        amplitude *= persistence;
        frequency *= 2.0f;
    }
    return sum;
}

float NoiseTextureMaterial::fbm2(float x, float y) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int l = 0; l < octaves; ++l) {
        sum += amplitude * noise2f(x * frequency, y * frequency);
        amplitude *= persistence;
        frequency *= 2.0f;
    }
    return sum;
}

float NoiseTextureMaterial::fbm3(float x, float y, float z) const {
    float sum = 0.0f;
    float amplitude = 1.0f;
    float frequency = 1.0f;
    for (int l = 0; l < octaves; ++l) {
        sum += amplitude * noise3f(x * frequency, y * frequency, z);
        amplitude *= persistence;
        frequency *= 2.0f;
    }
    return sum;
}

void NoiseTextureMaterial::computeOctaves() {
    // The rounded log2 of the width: 256 gives 8 octaves, and 100 gives 7 (log2 is about 6.64).
    octaves = width >= 1 ? static_cast<int>(std::lrint(std::log2(static_cast<double>(width)))) : 0;
}

void NoiseTextureMaterial::createTexture(GLint components, GLenum format) {
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Rows of 1-byte luminance texels are read tightly packed; with the default alignment of 4, a
    // width of 30 would be read as 32-byte rows.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // No mipmap levels are made, so the minifying filter must not be a mipmap filter or the
    // texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexImage2D(GL_TEXTURE_2D, 0, components, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
}

int NoiseTextureMaterial::load() {
    computeOctaves();
    // For an invalid size nothing is allocated, so update returns at once; load still reports 1.
    if (!validSize(width, height)) return 1;
    delete[] pixels;
    // Zeroed: a texture drawn before its first update shows black.
    pixels = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height]();
    if (!pixels) return 1;
    createTexture(1, GL_LUMINANCE);
    return 1;
}

int NoiseTextureMaterial::update(const float* z) {
    if (!pixels) return 1;
    // u and v advance before use, so the samples run from 1/width up to 1, not from 0.
    const float du = 1.0f / static_cast<float>(width);
    const float dv = 1.0f / static_cast<float>(height);
    const float fscale = static_cast<float>(scale);
    // Texels are written row by row from the bottom of the image. *z is the scene time that the
    // library's update passes, so the pattern drifts along z from frame to frame.
    uint8_t* out = pixels;
    float v = 0.0f;
    for (int j = 0; j < height; ++j) {
        v += dv;
        float u = 0.0f;
        for (int k = 0; k < width; ++k) {
            u += du;
            *out++ = noiseByte(fscale * turbulence(u, v, *z));
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    // Only the contents are replaced; the size and format stay as load created them.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_LUMINANCE, GL_UNSIGNED_BYTE, pixels);
    return 1;
}

int NoiseTextureMaterial::apply(int /*pass*/) {
    materialBindTexture(texture);

    const GLfloat ambientColour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // The alpha values here are fixed at 1, so opacity does not reach this material's colours.
    const GLfloat diffuseColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat specularColour[4] = {specular[0], specular[1], specular[2], 1.0f};
    glMaterialfv(GL_FRONT, GL_AMBIENT, ambientColour);
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuseColour);
    glMaterialfv(GL_FRONT, GL_SPECULAR, specularColour);
    applyEmissionAndShininess();
    return 1;
}

// Persistence 0.5 halves each octave's weight. The mask buffer exists only for a valid size; when
// it is null, load and update do nothing.
NoiseTexture::NoiseTexture(const char* name, int width, int height)
    : NoiseTextureMaterial(name, width, height, 0.5f) {
    if (validSize(width, height))
        alpha = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height]();
}

NoiseTexture::~NoiseTexture() {
    // pixels is freed and nulled here, so the delete[] in the NoiseTextureMaterial destructor,
    // which runs next, sees null.
    delete[] alpha;
    alpha = nullptr;
    delete[] pixels;
    pixels = nullptr;
}

int NoiseTexture::load() {
    // Octaves must be known before the mask loop calls turbulence.
    computeOctaves();
    if (!alpha) return 1;
    const float du = 1.0f / static_cast<float>(width);
    const float dv = 1.0f / static_cast<float>(height);
    const float fwidth = static_cast<float>(width);
    const int cx = width / 2;
    const int cy = height / 2;
    float v = 0.0f;
    for (int j = 0; j < height; ++j) {
        v += dv;
        float u = 0.0f;
        const float dy = static_cast<float>(j - cy);
        for (int k = 0; k < width; ++k) {
            u += du;
            const float dx = static_cast<float>(k - cx);
            // A radial falloff measured in widths on both axes: 0.5 at the centre, 0 at a distance
            // of width/2, and clamped to 0 beyond that, so the corners are fully transparent. At
            // the centre, with zero turbulence, 0.5 x 0.5 x 255 is 63.75, stored as 64.
            const float radial = (fwidth - std::sqrt(dx * dx + dy * dy)) / fwidth - 0.5f;
            const float r = radial >= 0.0f ? radial : 0.0f;
            // The mask is computed once, at z 0.5, and never changes afterwards.
            alpha[static_cast<size_t>(j) * width + k] =
                noiseByte(r * (0.4f * turbulence(u, v, 0.5f) + 0.5f) * 255.0f);
        }
    }
    delete[] pixels;
    // The RGBA buffer starts zeroed, so the sprite is fully transparent until the first update.
    pixels = new (std::nothrow) uint8_t[static_cast<size_t>(width) * height * 4]();
    if (!pixels) return 1;
    createTexture(4, GL_RGBA);
    return 1;
}

int NoiseTexture::update(const float* z) {
    if (!pixels || !alpha) return 1;
    const float du = 1.0f / static_cast<float>(width);
    const float dv = 1.0f / static_cast<float>(height);
    const float fscale = static_cast<float>(scale);
    uint8_t* out = pixels;
    const uint8_t* a = alpha;
    float v = 0.0f;
    for (int j = 0; j < height; ++j) {
        v += dv;
        float u = 0.0f;
        for (int k = 0; k < width; ++k) {
            u += du;
            const uint8_t g = noiseByte(fscale * turbulence(u, v, *z));
            // Grey comes from the animated turbulence and alpha from the fixed mask, four bytes
            // per texel.
            out[0] = g;
            out[1] = g;
            out[2] = g;
            out[3] = *a++;
            out += 4;
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    return 1;
}
