// The loading screen's picture, opaque over the unit square space.
#include "effects/FullscreenImageEffect.h"

#include <utility>

#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

namespace {
constexpr int kCompressedRgbDxt1 = 0x83F0;
}

FullscreenImageEffect::FullscreenImageEffect(std::string image) : image(std::move(image)) {}

// Releases whatever texture holds, which is 0 if init never ran.
FullscreenImageEffect::~FullscreenImageEffect() { g_textureManager.release(texture); }

int FullscreenImageEffect::init() {
    // The folder is added on every init and stays for the texture manager's later loads.
    g_textureManager.addSearchPath("tex1");
    texture = g_textureManager.load(image, false, kCompressedRgbDxt1);
    return 1;
}

// Time is ignored, so every frame is the same picture.
int FullscreenImageEffect::render(float) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A unit square projection makes the quad from (0, 0) to (1, 1) fill the viewport at any pixel
    // size.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    screensteps::texturedSetup(texture);
    // White at alpha 1 draws the picture at full strength.
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    screensteps::texturedQuad(0.0f, 0.0f, 1.0f, 1.0f);
    screensteps::restore();
    return 1;
}
