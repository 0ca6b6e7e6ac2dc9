// Darkens the whole screen with black of rising opacity at the end of the show.
#pragma once

#include "core/Effect.h"

class FadeToBlackEffect : public Effect {
public:
    explicit FadeToBlackEffect(float period);

    int init() override;
    int render(float t) override;

    float period;  // seconds: opacity = sin(t * 3.14 / period)
};
