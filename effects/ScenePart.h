// The steps every scene part shares: loading a scene from the data archive,
// the particle-texture animation and the update-and-draw of one scene frame.
// The depth state the parts draw with is setSceneDepthState's.
#pragma once

#include "core/DrawSetup.h"  // setSceneDepthState, the depth state of every part
#include "core/GlApi.h"
#include "core/RenderStateCache.h"

class Scene;

namespace scenepart {

// A new scene, loaded from the archive member when the archive delivers it;
// otherwise (no archive, a missing or damaged member) the scene stays empty.
// Never null.
Scene* loadScene(const char* member);

// A scene that holds no camera is neither updated nor drawn.
bool hasCamera(const Scene* scene);

// NoiseTexture::update on the shared particle texture at depth localTime x 0.005.
void animateParticleTexture(float localTime);

// Applies depthState, then saves the modelview matrix, updates the scene at
// frame, draws it and restores the matrix. Does nothing for a null scene or
// one without a camera.
void drawFrame(Scene* scene, DepthState* depthState, float frame);

// The render of a part that cuts between scenes: clears the depth buffer, asks
// part.choose for the scene, its scene time in seconds and whether the particle
// texture animates at local time t, and draws that frame. Returns 1.
template <class Part>
int renderChosenScene(Part& part, float t) {
    glClear(GL_DEPTH_BUFFER_BIT);
    float sceneTime = 0.0f;
    bool particles = false;
    Scene* scene = part.choose(t, &sceneTime, &particles);
    if (particles) animateParticleTexture(t);
    drawFrame(scene, part.depthState, sceneTime * 30.0f);
    return 1;
}

}  // namespace scenepart

class FloatTrack;
class VectorTrack;

namespace scenepart {

// A prepared track of keys at (frame, value) with tension 0, continuity -1,
// bias 0 and no easing: straight lines between the keys.
FloatTrack* linearFloatTrack(const float (*keys)[2], int count);
// The same for (frame, r, g, b) keys.
VectorTrack* linearVectorTrack(const float (*keys)[4], int count);
// Hands track to the light node named name in scene (deleting any colour
// track it had); true when attached. Otherwise the track is deleted.
bool attachLightColour(Scene* scene, const char* name, VectorTrack* track);

}  // namespace scenepart
