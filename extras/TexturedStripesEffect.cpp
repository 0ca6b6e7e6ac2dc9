// Stripes: count quads, each 2d units high (d from 1 to 30) around a centre line
// from 0 to 479, the whole texture stretched over each.
#include "extras/TexturedStripesEffect.h"

#include <cmath>
#include <utility>

#include "platform/crt/Random.h"
#include "resources/TextureManager.h"

// lrint rounds to the nearest integer, so t = 1.24 seeds 12 and t = 1.26 seeds 13; frames within
// one such step draw identical stripes.
void reseedForTenths(float t) {
    const long seed = std::lrint(t * 10.0f);
    crt::srand(static_cast<unsigned int>(seed));
}

TexturedStripesEffect::TexturedStripesEffect(std::string textureIn, int countIn, float levelIn, float periodIn)
    : RandomBarsEffect(countIn, levelIn), period(periodIn), textureName(std::move(textureIn)) {}

TexturedStripesEffect::~TexturedStripesEffect() {
    // Only a texture that init loaded is released.
    if (texture != 0) g_textureManager.release(texture);
}

int TexturedStripesEffect::init() {
    g_textureManager.addSearchPath("textures");
    texture = g_textureManager.load(textureName, false, GL_RGBA);
    return 1;
}

// With period 1 the value peaks at level near t = 0.5 and is back near zero at t = 1.
float TexturedStripesEffect::value(float t) {
    return static_cast<float>(std::sin(t * 3.14 / period) * level);
}

void TexturedStripesEffect::drawStripes(float t) {
    // Reseeding first makes the two rand calls per stripe, centre and then half height, repeat
    // exactly within the same tenth.
    reseedForTenths(t);
    glBegin(GL_QUADS);
    for (int n = 0; n < count; ++n) {
        const int c = crt::rand() % 480;
        const int d = crt::rand() % 30 + 1;
        const float top = static_cast<float>(c + d);
        // A stripe can cross the screen edges: c = 5 and d = 30 span -25 to 35.
        const float bottom = static_cast<float>(c - d);
        glTexCoord2f(0, 0);
        glVertex2f(0, top);
        glTexCoord2f(1, 0);
        glVertex2f(640, top);
        glTexCoord2f(1, 1);
        glVertex2f(640, bottom);
        glTexCoord2f(0, 1);
        glVertex2f(0, bottom);
    }
    glEnd();
}

int TexturedStripesEffect::render(float t) {
    const float v = value(t);
    glDisable(GL_LIGHTING);
    setOrtho640x480();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // GL_MODULATE multiplies the texels by the colour set below, so v scales the texel alpha that
    // the GL_ONE blend adds with.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    const GLfloat material[4] = {0.01f, 0.01f, 0.01f, v};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, material);
    glMaterialfv(GL_FRONT, GL_AMBIENT, material);
    glColor4f(1, 1, 1, v);
    drawStripes(t);
    // Opaque white and the usual depth, lighting and no-blend state go back for later effects.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    return 1;
}
