// The textured stripes added by colour (GL_SRC_COLOR, GL_ONE): the texture's own
// colours, unchanged by the current colour, are added to the screen.
#pragma once

#include <string>

#include "extras/TexturedStripesEffect.h"

class AdditiveStripesEffect : public TexturedStripesEffect {
public:
    AdditiveStripesEffect(std::string textureIn, int countIn, float levelIn);
    ~AdditiveStripesEffect() override;

    int init() override;
    int render(float t) override;
    float value(float) override { return level; }

    GLuint additiveTexture = 0;  // 0 until init
};
