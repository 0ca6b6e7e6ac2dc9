// A glowing disc that sways from side to side, with a translucent body and two
// wreaths of additive rays. Driven by a frame counter shared by all instances,
// not by local time; the random parts of the rays are the same every frame.
#pragma once

#include "core/Effect.h"

class GlowDiscEffect : public Effect {
public:
    GlowDiscEffect() = default;

    int init() override { return 1; }
    int render(float t) override;  // t is not used
    // Advances the counter (1, 2, ..., 627, 0, ...) and draws; leaves every GL
    // attribute and the matrix as found, the colour white, and the generator
    // 1920 draws after the seed 1.
    void drawDisc();
};
