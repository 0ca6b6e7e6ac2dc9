// One progress dot of the loading screen: a 32-unit square picture in a
// 1024 x 768 space (y up) at a position its owner writes before each draw.
#pragma once

#include <string>

#include "core/Effect.h"
#include "core/GlApi.h"

class LoadingDotEffect : public Effect {
public:
    // The four numbers are accepted and not used.
    LoadingDotEffect(std::string image, float, int, float, float);
    ~LoadingDotEffect() override;  // gives the texture back

    int init() override;
    int render(float t) override;

    GLuint texture = 0;  // set by init; -1 when the load failed
    float x;             // lower left corner, 1024 x 768 space; written by the owner
    float y;
    std::string image;   // picture file name
};
