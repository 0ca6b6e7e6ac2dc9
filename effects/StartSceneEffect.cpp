/*
 * The opening part's lifetime: the constructor loads the scene and creates the depth state, and
 * init fills that state in. render draws frame t × 30 (t = 2 → 60). release, also run by the
 * destructor, nulls each pointer it deletes, so a second call deletes nothing.
 */
#include "effects/StartSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Scene.h"

StartSceneEffect::StartSceneEffect() {
    scene = scenepart::loadScene("startscene3.ksf");
    scene->cameraIndex = 2;
    depthState = new DepthState();
}

StartSceneEffect::~StartSceneEffect() { release(); }

int StartSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int StartSceneEffect::render(float t) {
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scenepart::animateParticleTexture(t);
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int StartSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
