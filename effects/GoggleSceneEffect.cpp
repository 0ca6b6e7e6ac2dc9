/*
 * The constructor loads one scene through camera 2, and init registers the depth state. Each
 * render clears only depth and draws over the colour earlier effects left. release deletes both
 * objects and nulls them.
 */
#include "effects/GoggleSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Scene.h"

GoggleSceneEffect::GoggleSceneEffect() {
    scene = scenepart::loadScene("goggle.ksf");
    scene->cameraIndex = 2;
    depthState = new DepthState();
}

GoggleSceneEffect::~GoggleSceneEffect() { release(); }

int GoggleSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int GoggleSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // 30 scene frames per second, so t = 2 draws frame 60.
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int GoggleSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
