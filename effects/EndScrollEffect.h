// Scrolls "endscroll.jpg" upward through the left half of the screen, crossing
// it once over the period. Leaves depth test, culling and lighting off.
#pragma once

#include <memory>

#include "core/Effect.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"

class EndScrollEffect : public Effect {
public:
    // Loads the picture at once (while the loading screen is up).
    explicit EndScrollEffect(float period);
    ~EndScrollEffect() override;  // gives the texture back

    int init() override;
    int render(float t) override;

    std::unique_ptr<DepthState> depthState;  // owned
    GLuint texture = 0;                      // "endscroll.jpg"; -1 when the load failed
    float period;                            // seconds for one crossing
};
