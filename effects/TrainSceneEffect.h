// The train scene part: one scene from its own camera (index 0) at local time.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class TrainSceneEffect : public Effect {
public:
    // Loads "trainscene.ksf" from the data archive.
    TrainSceneEffect();
    ~TrainSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned; empty when the member was not delivered
    DepthState* depthState = nullptr;   // owned
};
