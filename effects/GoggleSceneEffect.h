// The goggle scene part: one scene through camera 2 at local time, drawn over what earlier effects left.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class GoggleSceneEffect : public Effect {
public:
    // Loads "goggle.ksf" from the data archive.
    GoggleSceneEffect();
    ~GoggleSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned; empty when the member was not delivered
    DepthState* depthState = nullptr;   // owned
};
