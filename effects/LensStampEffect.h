// Adds the strip "lens.jpg" in the bottom right corner of the frame, over the
// scene parts. The same strip at every time.
#pragma once

#include <memory>

#include "core/Effect.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"

class LensStampEffect : public Effect {
public:
    // Loads the picture at once (while the loading screen is up).
    LensStampEffect();
    ~LensStampEffect() override;  // gives the texture back

    int init() override;
    int render(float t) override;

    GLuint texture = 0;                      // "lens.jpg"; -1 when the load failed
    std::unique_ptr<DepthState> depthState;  // owned
};
