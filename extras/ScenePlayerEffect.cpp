// The scene player.
#include "extras/ScenePlayerEffect.h"

#include "core/DrawSetup.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "scene/Scene.h"

ScenePlayerEffect::ScenePlayerEffect(std::string sceneFile) {
    scene = new Scene();
    loadSceneMember(scene, sceneFile.c_str());
    scene->cameraIndex = 0;
    depthState = new DepthState();
}

ScenePlayerEffect::~ScenePlayerEffect() {
    delete scene;
    delete depthState;
}

int ScenePlayerEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

// Only depth is cleared, so the scene lands over the colour earlier layers left.
int ScenePlayerEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // The update applies camera 0 before draw; the pop undoes its modelview changes.
    scene->update(t * 30.0f);
    scene->draw();
    glPopMatrix();
    return 1;
}
