// Plays any ksf scene of the data archive through its camera 0 at 30 scene
// frames a second, over whatever the layers before it drew.
#pragma once

#include <string>

#include "core/Effect.h"

class Scene;
class DepthState;

class ScenePlayerEffect : public Effect {
public:
    // Loads the scene: the context, the archive and the texture manager must be ready.
    explicit ScenePlayerEffect(std::string sceneFile);
    ~ScenePlayerEffect() override;
    int init() override;
    int render(float t) override;

    Scene* scene = nullptr;
    DepthState* depthState = nullptr;
};
