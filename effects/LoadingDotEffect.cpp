// One loading-screen dot: an opaque 32-unit square in the 1024 x 768 space.
#include "effects/LoadingDotEffect.h"

#include <utility>

#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

// x and y are not set here; the owner must write them before the first render.
LoadingDotEffect::LoadingDotEffect(std::string image, float, int, float, float) : image(std::move(image)) {}

LoadingDotEffect::~LoadingDotEffect() { g_textureManager.release(texture); }

int LoadingDotEffect::init() {
    texture = g_textureManager.load(image, false, GL_RGBA);
    return 1;
}

int LoadingDotEffect::render(float) {
    glClear(GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The space is 1024 x 768 with y up, and the dot covers x to x + 32. At x = 992 it touches the
    // right edge.
    glOrtho(0, 1024, 0, 768, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    // Depth writes stay off while the dot draws, so the depth buffer stays as cleared above. They
    // are turned back on after the quad.
    glDepthMask(GL_FALSE);
    screensteps::texturedSetup(texture);
    // Blending is turned off after the shared setup, so the square is opaque whatever the
    // picture's alpha.
    glDisable(GL_BLEND);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    screensteps::texturedQuad(x, y, x + 32.0f, y + 32.0f);

    glDepthMask(GL_TRUE);
    screensteps::restore();
    return 1;
}
