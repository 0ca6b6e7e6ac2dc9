/*
 * Holds four owned scenes and one depth state. choose maps local time to a scene, its scene time
 * and the particle flag, and writes camera indices into the entertainment scene. render hands the
 * effect to scenepart::renderChosenScene. release deletes everything and nulls the pointers, so
 * the destructor's second release deletes only null pointers.
 */
#include "effects/EntertainmentSceneEffect.h"

#include "effects/ScenePart.h"
#include "scene/Scene.h"

EntertainmentSceneEffect::EntertainmentSceneEffect() {
    entertainment = scenepart::loadScene("entertainment.ksf");
    entertainment->cameraIndex = 5;
    waspswarm = scenepart::loadScene("waspswarm.ksf");
    waspswarm->cameraIndex = 0;
    waspspray = scenepart::loadScene("waspspray.ksf");
    waspspray->cameraIndex = 0;
    waspflight = scenepart::loadScene("waspflight.ksf");
    waspflight->cameraIndex = 0;
    depthState = new DepthState();
}

EntertainmentSceneEffect::~EntertainmentSceneEffect() { release(); }

int EntertainmentSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

Scene* EntertainmentSceneEffect::choose(float t, float* sceneTime, bool* particles) {
    *particles = false;
    Scene* scene = entertainment;
    int camera = -1;  // -1: left as set
    // Nothing is written for t ≤ 3, so after a call in (3, 6] a later t ≤ 3 still shows camera 4,
    // not the constructor's 5.
    if (t <= 3.0f) {
        *sceneTime = t;
    } else if (t <= 6.0f) {
        camera = 4;
        *sceneTime = t;
    } else if (t < 24.0f) {
        // At t = 10 the swarm runs at scene time 4. t = 23.5 still lands here, so the flight
        // starts at t = 24 with scene time 1.
        scene = waspswarm;
        *sceneTime = t - 6.0f;
        *particles = true;
    } else if (t <= 38.0f) {
        // Both bounds belong to the flight.
        scene = waspflight;
        *sceneTime = t - 23.0f;
        *particles = true;
    } else if (t <= 43.0f) {
        // At t = 40 the entertainment scene runs at scene time 11 through camera 5.
        camera = 5;
        *sceneTime = t - 29.0f;
    } else if (t <= 51.0f) {
        scene = waspspray;
        *sceneTime = t - 43.0f;
        *particles = true;
    } else {
        // Resumes one second before where the window ending at 43 s left off.
        camera = 5;
        *sceneTime = t - 38.0f;
    }
    // Every branch that sets a camera keeps the entertainment scene, so only that scene's camera
    // is ever written. The null test covers a call after release.
    if (camera >= 0 && scene != nullptr) scene->cameraIndex = camera;
    return scene;
}

int EntertainmentSceneEffect::render(float t) { return scenepart::renderChosenScene(*this, t); }

int EntertainmentSceneEffect::release() {
    delete entertainment;
    entertainment = nullptr;
    delete waspswarm;
    waspswarm = nullptr;
    delete waspspray;
    waspspray = nullptr;
    delete waspflight;
    waspflight = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
