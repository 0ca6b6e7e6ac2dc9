// The opening title: three seconds of fade-in on black, then opaque.
#include "effects/FrontFadeInEffect.h"

#include <cmath>

#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

FrontFadeInEffect::FrontFadeInEffect() = default;

FrontFadeInEffect::~FrontFadeInEffect() {
    if (texture != 0) g_textureManager.release(texture);
}

int FrontFadeInEffect::init() {
    texture = g_textureManager.load("front.jpg", false, GL_RGBA);
    opaqueTexels = false;
    if (texture != static_cast<GLuint>(-1)) {
        GLint alphaBits = -1;
        glBindTexture(GL_TEXTURE_2D, texture);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alphaBits);
        opaqueTexels = alphaBits == 0;
    }
    return 1;
}

int FrontFadeInEffect::render(float t) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, 0, 480, -1, 1);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    if (t < 3.0f) glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    screensteps::texturedSetup(texture);
    const float a =
        t > 3.0f ? 1.0f : static_cast<float>(std::sin(t * static_cast<double>(3.14f) / period) * alpha);
    // At full opacity over texels without alpha, (src alpha, 1 - src alpha)
    // gives the source exactly; blending would only read the frame back.
    if (a >= 1.0f && opaqueTexels)
        glDisable(GL_BLEND);
    else
        glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, a);
    screensteps::texturedQuad(0.0f, 0.0f, 640.0f, 480.0f);
    screensteps::restore();
    return 1;
}
