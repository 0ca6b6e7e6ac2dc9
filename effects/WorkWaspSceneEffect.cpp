/*
 * The constructor loads both scenes, gives work3's light Omni01 a colour track and its two screen
 * materials opacity tracks, and creates the depth state. Each render goes through
 * renderChosenScene, which asks choose for the scene, its time and the particle flag. release,
 * also run by the destructor, deletes and nulls the scenes and the depth state.
 */
#include "effects/WorkWaspSceneEffect.h"

#include "effects/ScenePart.h"
#include "scene/Material.h"
#include "scene/Scene.h"
#include "scene/Track.h"

namespace {

// Keys are in frames, and drawFrame uses 30 frames per second of scene time: 300 → 10 s and 750 →
// 25 s. Frame 750 comes at local t = 40, because work3's time runs t − 15 after 37 s.
constexpr float kColourKeys[6][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},         {280.0f, 0.0f, 0.0f, 0.0f},
    {300.0f, 0.286f, 0.588f, 0.168f}, {750.0f, 0.286f, 0.588f, 0.168f},
    {770.0f, 0.0f, 0.0f, 0.0f},       {990.0f, 0.0f, 0.0f, 0.0f},
};
constexpr float kOpacityKeys[6][2] = {
    {0.0f, 0.0f}, {280.0f, 0.0f}, {300.0f, 0.5f}, {750.0f, 0.5f}, {770.0f, 0.0f}, {990.0f, 0.0f},
};

// Each material gets a track of its own (it deletes it); none found: deleted.
void attachOpacity(Scene* scene, const char* name) {
    FloatTrack* track = scenepart::linearFloatTrack(kOpacityKeys, 6);
    Material* material = scene->materials.findByName(name);
    if (material == nullptr) {
        delete track;
        return;
    }
    delete material->opacityTrack;
    material->opacityTrack = track;
}

}  // namespace

WorkWaspSceneEffect::WorkWaspSceneEffect() {
    work3 = scenepart::loadScene("work3.ksf");
    work3->cameraIndex = 3;
    waspstart = scenepart::loadScene("waspstart.ksf");
    waspstart->cameraIndex = 0;

    // The return value is ignored; when Omni01 is missing, attachLightColour deletes the track
    // itself.
    scenepart::attachLightColour(work3, "Omni01", scenepart::linearVectorTrack(kColourKeys, 6));
    attachOpacity(work3, "screen");
    attachOpacity(work3, "screen2");
    depthState = new DepthState();
}

WorkWaspSceneEffect::~WorkWaspSceneEffect() { release(); }

int WorkWaspSceneEffect::init() {
    setSceneDepthState(depthState);
    return 1;
}

Scene* WorkWaspSceneEffect::choose(float t, float* sceneTime, bool* particles) {
    *particles = false;
    *sceneTime = t;
    Scene* scene = work3;
    int camera;
    // The windows are t ≤ 4, ≤ 8, ≤ 19 and < 22, so t = 22 exactly already plays waspstart at its
    // time 0.
    if (t <= 4.0f) {
        camera = 3;
    } else if (t <= 8.0f) {
        camera = 4;
    } else if (t <= 19.0f) {
        camera = 5;
    } else if (t < 22.0f) {
        camera = 6;
    } else if (t <= 37.0f) {
        // work3 pauses at 22 s while waspstart plays its 15 s.
        scene = waspstart;
        // -1 leaves waspstart's camera index as it is, which the constructor set to 0.
        camera = -1;
        *sceneTime = t - 22.0f;
        *particles = true;
    } else {
        // work3 picks up again from its 22 s: t = 37.5 → scene time 22.5 → frame 675.
        camera = 5;
        *sceneTime = t - 15.0f;
    }
    // After release both scenes are null, so choose returns null and drawFrame draws nothing.
    if (camera >= 0 && scene != nullptr) scene->cameraIndex = camera;
    return scene;
}

int WorkWaspSceneEffect::render(float t) { return scenepart::renderChosenScene(*this, t); }

int WorkWaspSceneEffect::release() {
    delete work3;
    work3 = nullptr;
    delete waspstart;
    waspstart = nullptr;
    delete depthState;
    depthState = nullptr;
    return 1;
}
