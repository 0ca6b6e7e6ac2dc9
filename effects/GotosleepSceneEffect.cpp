/*
 * One scene is loaded with camera 5, and render cuts between cameras by local time before drawing
 * frame t * 30 over cleared depth. release deletes the scene and depth state and nulls them.
 */
#include "effects/GotosleepSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Scene.h"

GotosleepSceneEffect::GotosleepSceneEffect() {
    scene = scenepart::loadScene("gotosleep.ksf");
    scene->cameraIndex = 5;
    depthState = new DepthState();
}

GotosleepSceneEffect::~GotosleepSceneEffect() { release(); }

int GotosleepSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int GotosleepSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    // Up to 3 s the camera stays as the constructor set it; 20.3 is compared
    // in double precision.
    if (scene != nullptr && t > 3.0f) {
        // Camera 4 for t in (3, 6]. t = 10 gives camera 3.
        if (t <= 6.0f) {
            scene->cameraIndex = 4;
        } else if (static_cast<double>(t) <= 20.3) {
            scene->cameraIndex = 3;
        } else {
            // t = 20.3f widens to about 20.2999992, which is still ≤ 20.3, so camera 3 holds there
            // and camera 0 starts just after.
            scene->cameraIndex = 0;
        }
    }
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int GotosleepSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
