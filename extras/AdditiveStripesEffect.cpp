// Additive stripes: the stripe pattern of the textured stripes, blended by colour.
#include "extras/AdditiveStripesEffect.h"

#include <utility>

#include "resources/TextureManager.h"

AdditiveStripesEffect::AdditiveStripesEffect(std::string textureIn, int countIn, float levelIn)
    : TexturedStripesEffect(std::move(textureIn), countIn, levelIn) {}

AdditiveStripesEffect::~AdditiveStripesEffect() {
    if (additiveTexture != 0) g_textureManager.release(additiveTexture);
}

int AdditiveStripesEffect::init() {
    g_textureManager.addSearchPath("textures");
    additiveTexture = g_textureManager.load(textureName, false, GL_RGBA);
    return 1;
}

int AdditiveStripesEffect::render(float t) {
    const float v = value(t);
    glDisable(GL_LIGHTING);
    setOrtho640x480();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, additiveTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_COLOR, GL_ONE);
    // No colour is set here, so the texels go through as they are; modulation is
    // restored after the stripes.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const GLfloat material[4] = {0.01f, 0.01f, 0.01f, v};
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    drawStripes(t);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);  // what the stripes and materials expect
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    return 1;
}
