// Plays the scene "loveletter.ksf" through its camera 2, at 30 frames a second.
#pragma once

#include "core/Effect.h"

class DepthState;
class Scene;

class LoveLetterEffect : public Effect {
public:
    // Reads and loads the scene from the data archive.
    LoveLetterEffect();
    LoveLetterEffect(const LoveLetterEffect&) = delete;
    LoveLetterEffect& operator=(const LoveLetterEffect&) = delete;
    ~LoveLetterEffect() override;

    int init() override;
    int render(float t) override;
    // Deletes the scene and the state record early; returns 1.
    int release() override;

    Scene* scene;
    DepthState* depthState;

private:
    bool sceneRead = false;  // the member came out of the archive; else the scene stays empty and unplayed
};
