// A textured sprite in a 0..1 x 0..1 space that fades in and out over a period,
// alone or as a trail of 40 copies that contracts onto one spot as it brightens.
#pragma once

#include <string>

#include "core/Effect.h"
#include "core/GlApi.h"

class DepthState;

class SpriteEffect : public Effect {
public:
    static constexpr int kSingle = 0x1;           // one sprite instead of the trail
    static constexpr int kNoBlend = 0x80;         // single sprite: blending off
    static constexpr int kAdditive = 0x100;       // single sprite: destination GL_ONE
    static constexpr int kTransparent = 0x200;    // single sprite: destination 1 - source alpha

    SpriteEffect(std::string textureIn, float periodIn, int flagsIn, float xIn, float yIn, int widthIn,
                 int heightIn);
    SpriteEffect(const SpriteEffect&) = delete;
    SpriteEffect& operator=(const SpriteEffect&) = delete;
    ~SpriteEffect() override;

    int init() override;
    int render(float t) override;

    GLuint texture = 0;     // 0 until init
    float period;           // seconds
    float amplitude = 1.0f;
    int trailCount = 40;
    int width, height;      // half extents are width / 2048 and height / 2048 (trail: / 1536)
    float x, y;             // centre, 0..1
    DepthState* depthState;
    std::string textureName;
    int flags;

private:
    void setUp();
    void drawSingle(float t);
    void drawTrail(float t);
    void quad(float cx, float cy, float w, float h);
};
