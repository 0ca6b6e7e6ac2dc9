// Random horizontal black bars over the screen; they continue the program's
// pseudo-random sequence, so they change from frame to frame.
#pragma once

#include "extras/ValueEffect.h"

class RandomBarsEffect : public ValueEffect {
public:
    RandomBarsEffect(int countIn, float levelIn) : ValueEffect(countIn, levelIn) {}

    int init() override { return 1; }
    int render(float t) override;
};
