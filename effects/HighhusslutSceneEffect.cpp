/*
 * The constructor loads one scene and attaches two coded colour tracks to its lights. Each render
 * clears depth, advances the particle texture with local time, and draws the scene at
 * sceneFrame(t). release deletes the scene and depth state and nulls them.
 */
#include "effects/HighhusslutSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "platform/win32/win32.h"
#include "scene/Scene.h"
#include "scene/Track.h"

namespace {

// Rows rise from black at frame 200 to white at 250 and fall back by 787. With linear keys, frame
// 225 would be 0.5 grey.
constexpr float kOmni01Keys[6][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},   {200.0f, 0.0f, 0.0f, 0.0f}, {250.0f, 1.0f, 1.0f, 1.0f},
    {739.0f, 1.0f, 1.0f, 1.0f}, {787.0f, 0.0f, 0.0f, 0.0f}, {990.0f, 0.0f, 0.0f, 0.0f},
};
constexpr float kOmni03Keys[4][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {200.0f, 0.0f, 0.0f, 0.0f},
    {800.0f, 0.4f, 0.4f, 0.4f},
    {1100.0f, 0.4f, 0.4f, 0.4f},
};

}  // namespace

HighhusslutSceneEffect::HighhusslutSceneEffect() {
    scene = scenepart::loadScene("highhusslut.ksf");
    scene->cameraIndex = 1;
    depthState = new DepthState();
    // A missing light only raises a message box. Construction goes on and the scene is kept.
    if (!scenepart::attachLightColour(scene, "Omni01", scenepart::linearVectorTrack(kOmni01Keys, 6))) {
        MessageBoxA(nullptr, "Omni01 not found", "KV_ERR", MB_OK);
    }
    if (!scenepart::attachLightColour(scene, "Omni03", scenepart::linearVectorTrack(kOmni03Keys, 4))) {
        MessageBoxA(nullptr, "Omni03 not found", "KV_ERR", MB_OK);
    }
}

HighhusslutSceneEffect::~HighhusslutSceneEffect() { release(); }

int HighhusslutSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

// t = 0 draws frame 96 and t = 1 draws frame 126.
float HighhusslutSceneEffect::sceneFrame(float t) {
    // The offset is added in double precision; the frame is stored as a float.
    return static_cast<float>((static_cast<double>(t) + 3.2) * 30.0);
}

int HighhusslutSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // Advanced every frame before the scene is drawn.
    scenepart::animateParticleTexture(t);
    scenepart::drawFrame(scene, depthState, sceneFrame(t));
    return 1;
}

int HighhusslutSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
