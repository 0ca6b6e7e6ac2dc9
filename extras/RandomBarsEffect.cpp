// Bars of alpha value(t), each 2d + 2 units high (d from 0 to 7) around a centre
// line from 0 to 479.
#include "extras/RandomBarsEffect.h"

#include "core/GlApi.h"
#include "platform/crt/Random.h"

// Draws count bars per call from fresh crt::rand() values, so the bars and the shared
// pseudo-random sequence move on every frame; value(t) is the bars' alpha.
int RandomBarsEffect::render(float t) {
    const float v = value(t);
    glDisable(GL_LIGHTING);
    setOrtho640x480();
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, v);
    glBegin(GL_QUADS);
    for (int n = 0; n < count; ++n) {
        const int c = crt::rand() % 480;
        const int d = crt::rand() % 8;
        const float top = static_cast<float>(c + d + 1);
        const float bottom = static_cast<float>(c - d - 1);
        glVertex2f(0, top);
        glVertex2f(640, top);
        glVertex2f(640, bottom);
        glVertex2f(0, bottom);
    }
    glEnd();
    // Leaves colour white and opaque and turns depth test, culling and lighting on, whatever their
    // state was at entry.
    glColor4f(1, 1, 1, 1);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    return 1;
}
