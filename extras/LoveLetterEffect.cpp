// The love-letter scene. A member that cannot be read leaves the scene empty:
// it is then neither updated nor drawn, and only the depth clear remains.
#include "extras/LoveLetterEffect.h"

#include "core/DrawSetup.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "scene/Scene.h"

LoveLetterEffect::LoveLetterEffect() : scene(new Scene), depthState(nullptr) {
    sceneRead = loadSceneMember(scene, "loveletter.ksf");
    scene->cameraIndex = 2;
    depthState = new DepthState;
}

LoveLetterEffect::~LoveLetterEffect() {
    delete scene;
    delete depthState;
}

int LoveLetterEffect::init() {
    if (!depthState) return 1;  // released already
    setSceneDepthState(depthState);
    return 1;
}

int LoveLetterEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    if (depthState) g_renderStateCache.applyDepthState(depthState);
    if (!scene || !sceneRead) return 1;
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    scene->update(t * 30.0f);
    scene->draw();
    glPopMatrix();
    return 1;
}

int LoveLetterEffect::release() {
    delete scene;
    delete depthState;
    scene = nullptr;
    depthState = nullptr;
    return 1;
}
