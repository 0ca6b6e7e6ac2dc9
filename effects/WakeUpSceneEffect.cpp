/*
 * The constructor loads the scene, replaces Camera07's field-of-view track with its own two-key
 * track and creates the depth state. render picks the camera from local time and draws frame t ×
 * 30. release, also run by the destructor, deletes and nulls both.
 */
#include "effects/WakeUpSceneEffect.h"

#include "core/GlApi.h"
#include "effects/ScenePart.h"
#include "scene/Camera.h"
#include "scene/Scene.h"
#include "scene/Track.h"

WakeUpSceneEffect::WakeUpSceneEffect() {
    scene = scenepart::loadScene("wakeup5.ksf");
    scene->cameraIndex = 1;

    // Starts slowly (easeFrom 1 on the first key), then holds 111 past frame 466.
    FloatTrack* fov = new FloatTrack();
    fov->addKey(new FloatKey(0.0f, 2.3f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f));
    fov->addKey(new FloatKey(466.0f, 111.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f));
    fov->endMode = kTrackEndHold;
    fov->prepare();
    // If the node is missing or is not a camera, the new track is deleted so that it does not
    // leak.
    CameraBase* camera = dynamic_cast<CameraBase*>(scene->findNode("Camera07"));
    if (camera != nullptr) {
        delete camera->fovTrack;
        camera->fovTrack = fov;
    } else {
        delete fov;
    }
    depthState = new DepthState();
}

WakeUpSceneEffect::~WakeUpSceneEffect() { release(); }

int WakeUpSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

int WakeUpSceneEffect::render(float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    if (scene != nullptr) {
        // The later window is checked first: t = 25 → camera 3, t = 40 → camera 2. At or before 17
        // s the index is left as it stands.
        if (t > 30.0f) {
            scene->cameraIndex = 2;
        } else if (t > 17.0f) {
            scene->cameraIndex = 3;
        }
    }
    scenepart::drawFrame(scene, depthState, t * 30.0f);
    return 1;
}

int WakeUpSceneEffect::release() {
    delete scene;
    scene = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
