// The opening scene part: clears the whole screen to black, animates the particle texture and plays its scene through camera 2.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class StartSceneEffect : public Effect {
public:
    // Loads "startscene3.ksf" from the data archive.
    StartSceneEffect();
    ~StartSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned; empty when the member was not delivered
    DepthState* depthState = nullptr;   // owned
};
