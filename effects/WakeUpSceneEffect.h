// The wake-up scene part: one scene whose camera "Camera07" widens its field of
// view from 2.3 to 111 degrees over the first 466 frames, cutting between
// cameras 1, 3 and 2.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class WakeUpSceneEffect : public Effect {
public:
    // Loads "wakeup5.ksf" and hands "Camera07" its field-of-view track.
    WakeUpSceneEffect();
    ~WakeUpSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    Scene* scene = nullptr;             // owned
    DepthState* depthState = nullptr;   // owned
};
