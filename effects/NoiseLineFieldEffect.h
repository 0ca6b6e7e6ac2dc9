// A 64 x 64 field of vertical additive lines on a plane, their heights and
// colours from animated noise, feet and tips swaying with more noise; drawn
// through camera 2 of "scenes/plan.ksf".
#pragma once

#include "effects/VideoTexture.h"
#include "runtime/Effect.h"

class Scene;
class DepthState;

class NoiseLineFieldEffect : public Effect {
public:
    NoiseLineFieldEffect();
    ~NoiseLineFieldEffect() override;
    int init() override;
    int render(float t) override;

    void drawLineField(float t);

    Scene* scene = nullptr;
    DepthState* depthState = nullptr;
    int frameSize = 256;
    int originX = -128;
    int originZ = -128;
    int octaves = 4;
    float persistence = 0.9f;
    VideoTexture video;
    int currentFrame = 0;
};
