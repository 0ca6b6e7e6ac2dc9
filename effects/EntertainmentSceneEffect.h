// The entertainment scene part: four scenes, cutting from the entertainment
// scene to three wasp scenes (which animate the particle texture) and back.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class EntertainmentSceneEffect : public Effect {
public:
    // Loads "entertainment.ksf", "waspswarm.ksf", "waspspray.ksf" and
    // "waspflight.ksf" from the data archive.
    EntertainmentSceneEffect();
    ~EntertainmentSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    // The scene, its scene time in seconds and whether the particle texture
    // is animated, for local time t; writes the camera indices the windows set.
    Scene* choose(float t, float* sceneTime, bool* particles);

    Scene* entertainment = nullptr;     // owned; camera 5 from the constructor
    Scene* waspswarm = nullptr;         // owned
    Scene* waspspray = nullptr;         // owned
    Scene* waspflight = nullptr;        // owned
    DepthState* depthState = nullptr;   // owned
};
