// The steps every scene part shares: loading a scene from the data archive,
// the depth state the parts draw with, the particle-texture animation and the
// update-and-draw of one scene frame.
#pragma once

#include "core/RenderStateCache.h"

class Scene;

namespace scenepart {

// A new scene, loaded from the archive member when the archive delivers it;
// otherwise (no archive, a missing or damaged member) the scene stays empty.
// Never null.
Scene* loadScene(const char* member);

// A scene that holds no camera is neither updated nor drawn.
bool hasCamera(const Scene* scene);

// Depth test on with GL_LESS, culling of back faces on, fog off.
void setDepthState(DepthState* depthState);

// NoiseTexture::update on the shared particle texture at depth localTime x 0.005.
void animateParticleTexture(float localTime);

// Applies depthState, then saves the modelview matrix, updates the scene at
// frame, draws it and restores the matrix. Does nothing for a null scene or
// one without a camera.
void drawFrame(Scene* scene, DepthState* depthState, float frame);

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
