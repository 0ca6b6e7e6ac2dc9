// Black of rising opacity over the whole 640 x 480 space.
#include "effects/FadeToBlackEffect.h"

#include <cmath>

#include "effects/ScreenSteps.h"

FadeToBlackEffect::FadeToBlackEffect(float period) : period(period) {}

int FadeToBlackEffect::init() { return 1; }

int FadeToBlackEffect::render(float t) {
    // With period 10, a rises from 0 at t = 0 to about 1 at t = 5, then falls back.
    const float a = static_cast<float>(std::sin(t * static_cast<double>(3.14f) / period));
    screensteps::ortho640();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    // Each pixel earlier effects drew keeps 1 − a of its colour, so at a = 0.5 it keeps half.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0.0f, 0.0f, 0.0f, a);
    glBegin(GL_QUADS);
    glVertex3f(0.0f, 0.0f, 0.0f);
    glVertex3f(640.0f, 0.0f, 0.0f);
    glVertex3f(640.0f, 480.0f, 0.0f);
    glVertex3f(0.0f, 480.0f, 0.0f);
    glEnd();
    screensteps::restore();  // texturing stays off
    return 1;
}
