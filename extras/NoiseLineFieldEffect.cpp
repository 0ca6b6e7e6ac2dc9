// The noise line field through the plan scene's camera.
#include "extras/NoiseLineFieldEffect.h"

#include "core/GlApi.h"
#include "core/RenderStateCache.h"
#include "extras/LineDrawing.h"
#include "scene/Scene.h"

NoiseLineFieldEffect::NoiseLineFieldEffect() : SceneCameraEffect("scenes/plan.ksf", 30.0f) {}

void NoiseLineFieldEffect::drawLineField(float t) {
    currentFrame = video.frameAt(t);
    drawNoiseLineField(video.video.dibBits, t, frameSize, originX, originZ, persistence);
}
