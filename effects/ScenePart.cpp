// Shared steps of the scene parts.
#include "effects/ScenePart.h"

#include "core/DemoGlobals.h"
#include "core/GlApi.h"
#include "scene/Light.h"
#include "scene/NoiseTexture.h"
#include "scene/Scene.h"
#include "scene/Track.h"

namespace scenepart {

Scene* loadScene(const char* member) {
    Scene* scene = new Scene();
    // A partial load is drawn as far as it got.
    if (loadSceneMember(scene, member)) {
        scene->dropClientGeometry();  // the display lists hold the geometry from now on
    }
    return scene;
}

bool hasCamera(const Scene* scene) { return scene != nullptr && !scene->cameras.empty(); }

void animateParticleTexture(float localTime) {
    if (g_particleTexture == nullptr) return;
    const float depth = localTime * 0.005f;
    g_particleTexture->update(&depth);
}

void drawFrame(Scene* scene, DepthState* depthState, float frame) {
    if (!hasCamera(scene)) return;
    g_renderStateCache.applyDepthState(depthState);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    scene->update(frame);
    scene->draw();
    // The camera leaves GL_MODELVIEW current, so this restores the saved matrix.
    glPopMatrix();
}

FloatTrack* linearFloatTrack(const float (*keys)[2], int count) {
    FloatTrack* track = new FloatTrack();
    for (int i = 0; i < count; ++i) track->addKey(new FloatKey(keys[i][0], keys[i][1], 0.0f, -1.0f, 0.0f, 0.0f, 0.0f));
    track->prepare();
    return track;
}

VectorTrack* linearVectorTrack(const float (*keys)[4], int count) {
    VectorTrack* track = new VectorTrack();
    for (int i = 0; i < count; ++i) {
        track->addKey(new VectorKey(keys[i][0], keys[i][1], keys[i][2], keys[i][3], 0.0f, -1.0f, 0.0f, 0.0f, 0.0f));
    }
    track->prepare();
    return track;
}

bool attachLightColour(Scene* scene, const char* name, VectorTrack* track) {
    LightNode* light = dynamic_cast<LightNode*>(scene->findNode(name));
    if (light == nullptr) {
        delete track;
        return false;
    }
    delete light->colourTrack;
    light->colourTrack = track;
    return true;
}

}  // namespace scenepart
