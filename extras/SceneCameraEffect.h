// The frame of the three line effects: a scene loaded only for its camera 2,
// a depth state, and the video whose frame buffer they read pixels from. Each
// frame clears, applies the depth state, updates the scene (which sets the
// camera's projection and view) and lets the effect draw; the scene's own
// geometry is never drawn.
#pragma once

#include "core/Effect.h"
#include "extras/VideoTexture.h"

class Scene;
class DepthState;

class SceneCameraEffect : public Effect {
public:
    ~SceneCameraEffect() override;
    // Depth test and culling on (GL_BACK), fog off; opens the video.
    int init() override;
    int render(float t) override;

    Scene* scene = nullptr;
    DepthState* depthState = nullptr;
    int frameSize = 256;
    int octaves = 4;
    float persistence = 0.9f;
    VideoTexture video;
    int currentFrame = 0;

protected:
    // member: the archive member of the scene; framesPerSecond: scene frames
    // per second of local time.
    SceneCameraEffect(const char* member, float framesPerSecond);
    // The effect's own drawing, through the camera the update has set.
    virtual void drawThroughCamera(float t) = 0;

private:
    float framesPerSecond_;
};
