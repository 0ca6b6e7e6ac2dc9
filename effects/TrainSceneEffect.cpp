/*
 * Same lifetime as the other scene parts. render clears only depth, so the colour already on
 * screen stays under the scene, which is drawn at frame t × 30 (t = 1.5 → 45). release nulls what
 * it deletes.
 */
#include "effects/TrainSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Scene.h"

TrainSceneEffect::TrainSceneEffect() {
    scene = scenepart::loadScene("trainscene.ksf");
    depthState = new DepthState();
}

TrainSceneEffect::~TrainSceneEffect() { release(); }

int TrainSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int TrainSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int TrainSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
