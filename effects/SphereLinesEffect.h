// Additive radial lines on a sphere of radius 40, one per fourth pixel of a
// 256 x 256 picture (a video frame in mode 1, else grey noise), coloured by the
// pixel and as long as its red says; drawn through camera 2 of "scenes/plan.ksf".
#pragma once

#include "effects/VideoTexture.h"
#include "runtime/Effect.h"

class Scene;
class DepthState;

class SphereLinesEffect : public Effect {
public:
    explicit SphereLinesEffect(int mode);
    ~SphereLinesEffect() override;
    int init() override;
    int render(float t) override;

    void drawVideoLines(float t);
    void drawNoiseLines(float t);

    int mode;
    Scene* scene = nullptr;
    DepthState* depthState = nullptr;
    int frameSize = 256;
    int octaves = 4;
    float persistence = 0.9f;
    VideoTexture video;
    int currentFrame = 0;

private:
    void drawSphereLines(bool fromNoise, float t);
};
