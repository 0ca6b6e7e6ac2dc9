// Random textured horizontal stripes added over the screen. The pattern is fixed
// for a tenth of a second: the generator is reseeded with rint(10 t) every frame.
#pragma once

#include <string>

#include "core/GlApi.h"
#include "extras/RandomBarsEffect.h"

class TexturedStripesEffect : public RandomBarsEffect {
public:
    // periodIn: seconds of the value curve sin(t * 3.14 / period) * level.
    TexturedStripesEffect(std::string textureIn, int countIn, float levelIn, float periodIn = 1.0f);
    ~TexturedStripesEffect() override;

    int init() override;
    int render(float t) override;
    float value(float t) override;

    float period;          // seconds
    GLuint texture = 0;    // 0 until init
    std::string textureName;

protected:
    // The stripe quads after srand(rint(10 t)); the current colour applies.
    void drawStripes(float t);
};

// Reseeds the program's generator with rint(10 t).
void reseedForTenths(float t);
