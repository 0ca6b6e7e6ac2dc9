// The work scene part: the "work3" scene, whose light "Omni01" turns green and
// whose materials "screen" and "screen2" turn half opaque between 10 and 25
// seconds, pausing at 22 seconds while "waspstart" plays for 15 seconds.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class WorkWaspSceneEffect : public Effect {
public:
    // Loads "work3.ksf" and "waspstart.ksf" and attaches the colour and opacity tracks.
    WorkWaspSceneEffect();
    ~WorkWaspSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    // The scene, its scene time in seconds and whether the particle texture
    // is animated, for local time t; writes the camera indices the windows set.
    Scene* choose(float t, float* sceneTime, bool* particles);

    Scene* work3 = nullptr;             // owned
    Scene* waspstart = nullptr;         // owned
    DepthState* depthState = nullptr;   // owned
};
