// A white screen that fades in and out once over its duration.
#pragma once

#include "core/Effect.h"

class FlashEffect : public Effect {
public:
    explicit FlashEffect(float durationIn) : duration(durationIn) {}

    int init() override { return 1; }
    int render(float t) override;

    float duration;  // seconds
};
