// A title, text or logo picture over the 640 x 480 screen space whose opacity
// follows a half sine, optionally pulsing, added to the frame or cut out by an
// opacity mask. The flag word picks clears, blending, opacity and texture window.
#pragma once

#include <string>

#include "core/Effect.h"
#include "core/GlApi.h"
#include "resources/AlphaFootprint.h"

// Bits of the image fade's flag word.
struct ImageFadeFlags {
    static constexpr int ClearColor = 0x1;     // clear the colour buffer (to black, alpha 0)
    static constexpr int ClearDepth = 0x2;     // clear the depth buffer
    static constexpr int ClearStencil = 0x4;   // clear the stencil buffer
    static constexpr int SineFade = 0x10;      // opacity = sin(t * 3.14 / period) * alpha
    static constexpr int FullTexture = 0x40;   // whole texture; else the 0.625 x 0.9375 window
    static constexpr int Additive = 0x200;     // destination factor GL_ONE
    static constexpr int ModulateDst = 0x400;  // without Additive: destination factor GL_SRC_COLOR
    static constexpr int Pulse = 0x800;        // opacity * (1 + 0.3 * sin(12.56 * t))
    static constexpr int Simple = -1;          // the whole word: drawn by renderSimple
};

class ImageFadeEffect : public Effect {
public:
    ImageFadeEffect(std::string image, float period, int flags, float alpha);
    ImageFadeEffect(std::string image, std::string mask, float period, int flags, float alpha);
    ~ImageFadeEffect() override;  // gives the texture back

    int init() override;
    int render(float t) override;
    // Flag word -1: the picture's 640 x 480 window, opaque at alpha >= 1, else added.
    int renderSimple(float t);

    GLuint texture = 0;  // 0 until init, -1 when the load failed
    float period;        // seconds: length of the half sine
    std::string image;   // picture file name
    std::string mask;    // opacity map file name, or "none"
    float alpha;         // peak (or constant) opacity
    int flags;           // ImageFadeFlags word
    // Of a picture with a mask: the quad is filled only around its visible part.
    AlphaFootprint footprint;
};
