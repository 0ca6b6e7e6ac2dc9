// The opening title: "front.jpg" fades in from black over three seconds on a
// cleared screen, then stays opaque under whatever later layers draw.
#pragma once

#include "core/Effect.h"
#include "core/GlApi.h"

class FrontFadeInEffect : public Effect {
public:
    FrontFadeInEffect();
    ~FrontFadeInEffect() override;  // gives the texture back

    int init() override;
    int render(float t) override;

    GLuint texture = 0;    // "front.jpg"; -1 when the load failed
    float period = 6.0f;   // seconds: the half sine's length
    float alpha = 1.0f;
    bool opaqueTexels = false;  // set by init: the picture has no alpha channel
};
