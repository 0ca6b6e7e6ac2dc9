// The closing scene part: one scene 3.2 seconds ahead of local time, with the
// lights "Omni01" (white from frame 250 to 739) and "Omni03" (0.4 grey from
// frame 800) animated in code, and the particle texture every frame.
#pragma once

#include "core/Effect.h"
#include "core/RenderStateCache.h"

class Scene;

class HighhusslutSceneEffect : public Effect {
public:
    // Loads "highhusslut.ksf" and attaches the two colour tracks; a light that
    // is not in the scene is reported in a box ("Omni01 not found").
    HighhusslutSceneEffect();
    ~HighhusslutSceneEffect() override;

    int init() override;
    int render(float t) override;
    int reserved() override { return 1; }
    int release() override;

    // The scene frame drawn at local time t.
    static float sceneFrame(float t);

    Scene* scene = nullptr;             // owned
    DepthState* depthState = nullptr;   // owned
};
