// Flash: alpha sin(t * 3.14 / duration) over the 640 x 480 space.
#include "extras/FlashEffect.h"

#include <cmath>

#include "core/GlApi.h"
#include "extras/ValueEffect.h"

int FlashEffect::render(float t) {
    setOrtho640x480();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Alpha is 0 at t = 0, close to 1 at half the duration and close to 0 at its end. For example,
    // with duration 2, t = 1 gives sin(1.57) ≈ 1.
    glColor4f(1, 1, 1, std::sin(t * 3.14f / duration));
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(640, 0);
    glVertex2f(640, 480);
    glVertex2f(0, 480);
    glEnd();
    // Restores white colour, depth test, culling and lighting, but leaves texturing off and both
    // matrices as the ortho setup left them.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    return 1;
}
