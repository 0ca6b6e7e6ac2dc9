// The going-to-sleep scene part: one scene at local time, cutting between cameras 5, 4, 3 and 0.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class GotosleepSceneEffect : public Effect {
public:
    // Loads "gotosleep.ksf" from the data archive.
    GotosleepSceneEffect();
    ~GotosleepSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned; empty when the member was not delivered
    DepthState* depthState = nullptr;   // owned
};
