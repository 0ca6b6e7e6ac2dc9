// The kitchen scene part: one scene through camera 3 at local time.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class KitchenSceneEffect : public Effect {
public:
    // Loads "kitchen.ksf" from the data archive.
    KitchenSceneEffect();
    ~KitchenSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned; empty when the member was not delivered
    DepthState* depthState = nullptr;   // owned
};
