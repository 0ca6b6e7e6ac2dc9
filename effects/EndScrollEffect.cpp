// The end scroller: half the screen wide, four thirds of it tall, rising
// 2.33333333 screen heights over the period in the unit square space.
#include "effects/EndScrollEffect.h"

#include "core/DrawSetup.h"
#include "effects/ScreenSteps.h"
#include "resources/TextureManager.h"

EndScrollEffect::EndScrollEffect(float period)
    : depthState(new DepthState), texture(g_textureManager.load("endscroll.jpg", false, GL_RGB)), period(period) {}

EndScrollEffect::~EndScrollEffect() { g_textureManager.release(texture); }

int EndScrollEffect::init() {
    setSceneDepthState(depthState.get());
    return 1;
}

int EndScrollEffect::render(float t) {
    screensteps::unitOneOff();
    g_renderStateCache.applyDepthState(depthState.get());
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    screensteps::texturedSetup(texture);

    const float progress = t / period;
    const double top = progress * 2.33333333;
    const double bottom = top - 1.333333333;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(0.0f, static_cast<float>(top), 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(0.5f, static_cast<float>(top), 0.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex3f(0.5f, static_cast<float>(bottom), 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex3f(0.0f, static_cast<float>(bottom), 0.0f);
    glEnd();
    // Nothing restored: depth test, culling and lighting stay off, blending as found.
    return 1;
}
