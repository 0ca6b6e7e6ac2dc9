// The triangles of "scenes/sphere.kmf", untextured and unlit, through camera 2
// of "scenes/cam1.ksf".
#pragma once

#include "extras/SceneCameraEffect.h"

class SimpleMesh;

class SphereMeshEffect : public SceneCameraEffect {
public:
    SphereMeshEffect();
    ~SphereMeshEffect() override;

    void drawMesh();
    // The noise line field over this effect's own parameters; render does not use it.
    void drawLineField(float t);

    SimpleMesh* mesh = nullptr;
    int originX = -128;
    int originZ = -128;

protected:
    void drawThroughCamera(float) override { drawMesh(); }
};
