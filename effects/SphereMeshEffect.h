// The triangles of "scenes/sphere.kmf", untextured and unlit, through camera 2
// of "scenes/cam1.ksf".
#pragma once

#include "effects/VideoTexture.h"
#include "runtime/Effect.h"

class Scene;
class DepthState;
class SimpleMesh;

class SphereMeshEffect : public Effect {
public:
    SphereMeshEffect();
    ~SphereMeshEffect() override;
    int init() override;
    int render(float t) override;

    void drawMesh();
    // The noise line field over this effect's own parameters; render does not use it.
    void drawLineField(float t);

    SimpleMesh* mesh = nullptr;
    Scene* scene = nullptr;
    DepthState* depthState = nullptr;
    int frameSize = 256;
    int originX = -128;
    int originZ = -128;
    int octaves = 4;
    float persistence = 0.9f;
    VideoTexture video;
    int currentFrame = 0;
};
