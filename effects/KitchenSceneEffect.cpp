/*
 * The constructor loads one scene through camera 3 and a depth state, and init registers the depth
 * state. Each render clears depth and draws frame t * 30. release deletes both and nulls them.
 */
#include "effects/KitchenSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Scene.h"

KitchenSceneEffect::KitchenSceneEffect() {
    scene = scenepart::loadScene("kitchen.ksf");
    scene->cameraIndex = 3;
    depthState = new DepthState();
}

KitchenSceneEffect::~KitchenSceneEffect() { release(); }

int KitchenSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int KitchenSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // t = 2 draws scene frame 60.
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int KitchenSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
