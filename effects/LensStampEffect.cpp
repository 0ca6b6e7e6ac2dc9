// The lens strip added in the bottom right corner of the 1024 x 512 space.
#include "effects/LensStampEffect.h"

#include "core/DrawSetup.h"
#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

LensStampEffect::LensStampEffect()
    : texture(g_textureManager.load("lens.jpg", false, GL_RGB)), depthState(new DepthState) {}

LensStampEffect::~LensStampEffect() { g_textureManager.release(texture); }

int LensStampEffect::init() {
    setScreenDepthState(depthState.get());
    return 1;
}

int LensStampEffect::render(float) {
    g_renderStateCache.applyDepthState(depthState.get());
    pushScreenSpace(1024, 512);

    screensteps::unitOneOff();
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    screensteps::texturedQuad(768.0f, 0.0f, 1024.0f, 16.0f);

    // Directly: the cache keeps believing what the depth state asked for.
    // Lighting back on too, as every 2D effect leaves it for the 3D parts.
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);

    popScreenSpace();
    return 1;
}
