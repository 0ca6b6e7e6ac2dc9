// The noise line field through the plan scene's camera.
#include "effects/NoiseLineFieldEffect.h"

#include "effects/LineDrawing.h"
#include "runtime/GlApi.h"
#include "runtime/RenderStateCache.h"
#include "scene/Scene.h"

NoiseLineFieldEffect::NoiseLineFieldEffect() {
    scene = new Scene();
    // The scene is only a camera source here; camera 2 is used.
    loadSceneMember(scene, "scenes/plan.ksf");
    scene->cameraIndex = 2;
    depthState = new DepthState();
}

NoiseLineFieldEffect::~NoiseLineFieldEffect() {
    delete scene;
    delete depthState;
    closeLineVideo(video);
}

int NoiseLineFieldEffect::init() {
    // Depth test and back-face culling on, fog off. These settings are applied through the render
    // state cache on every render.
    depthState->depthTest = 1;
    depthState->cullFace = 1;
    depthState->cullMode = GL_BACK;
    depthState->fog = 0;
    openLineVideo(video);
    return 1;
}

int NoiseLineFieldEffect::render(float t) {
    glClearColor(0, 0, 0, 0);
    // Colour and depth are cleared to black, so the field draws over nothing earlier effects left.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    g_renderStateCache.applyDepthState(depthState);
    glMatrixMode(GL_MODELVIEW);
    // The modelview pushed here is restored after the field is drawn, so later effects start from
    // the same matrix.
    glPushMatrix();
    scene->update(t * 30.0f);
    drawLineField(t);
    glPopMatrix();
    return 1;
}

void NoiseLineFieldEffect::drawLineField(float t) {
    // The frame for t is recorded first. The lines then read the video's pixel bits with the grid
    // size, origin and persistence fields.
    currentFrame = video.frameAt(t);
    drawNoiseLineField(video.video.dibBits, t, frameSize, originX, originZ, persistence);
}
