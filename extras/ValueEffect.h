// Effects whose strength comes from value(t): the random bars and the stripes.
#pragma once

#include "core/Effect.h"

class ValueEffect : public Effect {
public:
    ValueEffect(int countIn, float levelIn) : count(countIn), level(levelIn) {}

    // The effect's strength at local time t; level unless a subclass says otherwise.
    virtual float value(float t);

    int count;    // bars or stripes per frame
    float level;  // strength
};

// Projection 0..640 x 0..480, modelview identity, nothing pushed; GL_MODELVIEW
// is left current.
void setOrtho640x480();
