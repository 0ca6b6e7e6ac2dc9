// The sprite and its trail. The trail is additive: its 40 copies of alpha
// amplitude / 40 add up to the single sprite's brightness where they meet.
#include "extras/SpriteEffect.h"

#include <cmath>
#include <utility>

#include "core/DrawSetup.h"
#include "core/RenderStateCache.h"
#include "resources/TextureManager.h"

// The depth state is allocated here and deleted in the destructor; copying is disabled, so it has
// one owner.
SpriteEffect::SpriteEffect(std::string textureIn, float periodIn, int flagsIn, float xIn, float yIn, int widthIn,
                           int heightIn)
    : period(periodIn),
      width(widthIn),
      height(heightIn),
      x(xIn),
      y(yIn),
      depthState(new DepthState),
      textureName(std::move(textureIn)),
      flags(flagsIn) {}

SpriteEffect::~SpriteEffect() {
    // Texture 0 means init never ran or the load gave 0, and nothing is released then.
    if (texture != 0) g_textureManager.release(texture);
    delete depthState;
}

int SpriteEffect::init() {
    setSceneDepthState(depthState);
    g_textureManager.addSearchPath("tex1");
    texture = g_textureManager.load(textureName, false, GL_RGBA);
    return 1;
}

void SpriteEffect::setUp() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Both axes run 0..1, so x, y and the half extents are fractions of the screen.
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glBindTexture(GL_TEXTURE_2D, texture);
}

// Corners around (cx, cy); inside a GL_QUADS block.
void SpriteEffect::quad(float cx, float cy, float w, float h) {
    // The texture's t coordinate is 1 on the bottom edge and 0 on the top.
    glTexCoord2f(0, 1);
    glVertex2f(cx - w, cy - h);
    glTexCoord2f(1, 1);
    glVertex2f(cx + w, cy - h);
    glTexCoord2f(1, 0);
    glVertex2f(cx + w, cy + h);
    glTexCoord2f(0, 0);
    glVertex2f(cx - w, cy + h);
}

void SpriteEffect::drawSingle(float t) {
    // kNoBlend wins over kAdditive; with neither, the destination factor is 1 - source alpha.
    if (flags & kNoBlend) {
        glDisable(GL_BLEND);
    } else {
        glEnable(GL_BLEND);
        const GLenum destination = (flags & kAdditive) ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA;
        glBlendFunc(GL_SRC_ALPHA, destination);
    }
    // Alpha is 0 at t = 0, amplitude at t = period / 2 and 0 again at t = period.
    glColor4f(1, 1, 1, std::sin(t * 3.14159f / period) * amplitude);
    // Width 256 gives a half extent of 0.125, so the sprite covers a quarter of the screen's
    // width.
    const float w = width / 2048.0f;
    const float h = height / 2048.0f;
    glBegin(GL_QUADS);
    quad(x, y, w, h);
    glEnd();
}

void SpriteEffect::drawTrail(float t) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // At t = period / 2, s = 1, so k = 0 and every copy shares one spot with alpha amplitude / 40;
    // at t = 0, s = 0, k = 0.5 and alpha is 0.
    const float s = std::sin(std::sin(t * 3.14159f / period) * 1.570795f);
    const float k = 0.5f - 0.5f * s * s;
    const float step = k / trailCount;
    const float alpha = s * s * s * amplitude / trailCount;
    const float w = width / 2048.0f;
    const float h = height / 1536.0f;
    glColor4f(1, 1, 1, alpha);
    glBegin(GL_QUADS);
    glColor4f(1, 1, 1, alpha);
    // Copy n is centred at (x - w + k/2 - n step, y - h + k/2 - n step); with k = 0 all of them
    // coincide at (x - w, y - h).
    float ox = w - k / 2;
    float oy = h - k / 2;
    for (int n = 0; n < trailCount; ++n) {
        quad(x - ox, y - oy, w, h);
        ox += step;
        oy += step;
    }
    glEnd();
}

int SpriteEffect::render(float t) {
    setUp();
    if (flags & kSingle) drawSingle(t);
    else drawTrail(t);
    // The colour and the depth, cull, lighting and blend state are reset for the next effect;
    // texturing stays enabled.
    glColor4f(1, 1, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    glDisable(GL_BLEND);
    return 1;
}
