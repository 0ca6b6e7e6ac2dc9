// A 64 x 64 field of vertical additive lines on a plane, their heights and
// colours from animated noise, feet and tips swaying with more noise; drawn
// through camera 2 of "scenes/plan.ksf".
#pragma once

#include "extras/SceneCameraEffect.h"

class NoiseLineFieldEffect : public SceneCameraEffect {
public:
    NoiseLineFieldEffect();

    void drawLineField(float t);

    int originX = -128;
    int originZ = -128;

protected:
    void drawThroughCamera(float t) override { drawLineField(t); }
};
