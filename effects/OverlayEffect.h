// Full-screen overlay pictures added over the frame, each at an opacity that
// breathes with time or follows a band of the music spectrum. The type picks
// which of six drawing variants run.
#pragma once

#include <memory>

#include "core/Effect.h"
#include "core/GlApi.h"
#include "core/RenderStateCache.h"

class OverlayEffect : public Effect {
public:
    // Loads the four overlay pictures at once (while the loading screen is up).
    explicit OverlayEffect(int type);
    ~OverlayEffect() override;  // gives the four textures back

    int init() override;
    int render(float t) override;

    int type;                                // 1 to 6; other values draw nothing
    std::unique_ptr<DepthState> depthState;  // owned
    GLuint overlay1 = 0;                     // "overlay1.jpg" ... "overlay4.jpg"
    GLuint overlay2 = 0;
    GLuint overlay3 = 0;
    GLuint overlay4 = 0;

private:
    // Draws variant 1 to 6: three additive quads over the 1024 x 512 space.
    void drawVariant(int variant, float t);
};
