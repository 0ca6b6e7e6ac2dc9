// Additive radial lines on a sphere of radius 40, one per fourth pixel of a
// 256 x 256 picture (a video frame in mode 1, else grey noise), coloured by the
// pixel and as long as its red says; drawn through camera 2 of "scenes/plan.ksf".
#pragma once

#include "extras/SceneCameraEffect.h"

class SphereLinesEffect : public SceneCameraEffect {
public:
    explicit SphereLinesEffect(int mode);

    void drawVideoLines(float t);
    void drawNoiseLines(float t);

    int mode;

protected:
    void drawThroughCamera(float t) override;

private:
    void drawSphereLines(bool fromNoise, float t);
};
