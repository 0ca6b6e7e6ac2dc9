// The shared frame of the line effects.
#include "extras/SceneCameraEffect.h"

#include "core/DrawSetup.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/LineDrawing.h"
#include "scene/Scene.h"

// The scene is loaded here only for camera 2, which its update applies; the video is not opened
// until init.
SceneCameraEffect::SceneCameraEffect(const char* member, float framesPerSecond)
    : framesPerSecond_(framesPerSecond) {
    scene = new Scene();
    loadSceneMember(scene, member);
    scene->cameraIndex = 2;
    depthState = new DepthState();
}

SceneCameraEffect::~SceneCameraEffect() {
    delete scene;
    delete depthState;
    closeLineVideo(video);
}

// Must run before render: render applies the depth state filled here and draws from the video
// opened here.
int SceneCameraEffect::init() {
    setSceneDepthState(depthState);
    openLineVideo(video);
    return 1;
}

int SceneCameraEffect::render(float t) {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // t becomes scene frames; the update sets the camera before drawThroughCamera, and the pop
    // restores only the caller's modelview.
    scene->update(t * framesPerSecond_);
    drawThroughCamera(t);
    glPopMatrix();
    return 1;
}
