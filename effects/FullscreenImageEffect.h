// The loading screen's background: one picture filling the viewport, opaque.
#pragma once

#include <string>

#include "core/Effect.h"
#include "core/GlApi.h"

class FullscreenImageEffect : public Effect {
public:
    explicit FullscreenImageEffect(std::string image);
    ~FullscreenImageEffect() override;  // gives the texture back

    // Adds the search folder "tex1" for this and every later load, then loads.
    int init() override;
    int render(float t) override;

    GLuint texture = 0;  // set by init; -1 when the load failed
    std::string image;   // picture file name
};
